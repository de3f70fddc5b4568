#include "platform/files/preferences.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_error.h"
#include "platform/files/file_reader.h"
#include "platform/files/set_aside.h"
#include "platform/json/errors.h"
#include "platform/json/parser.h"
#include "platform/json/writer.h"
#include "platform/text/utf.h"

namespace qm::files {

namespace fs = std::filesystem;
using json::Value;

// The file is an object from key to a one-member object that names the kind:
//   {"volume": {"float": 0.5}, "runs": {"int": 3}, "name": {"string": "x"}}
// JSON has no NaN or infinity, so those floats are written as the texts "NaN", "Infinity" and
// "-Infinity".

namespace {

Value FloatToJson(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The shortest text that reads back as the same float: 0.1f is written "0.1".
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return Value::Number(static_cast<double>(value), std::string(text, end));
}

bool FloatFromJson(const Value& json, float* value) {
  if (json.IsNumber()) {
    // Read as a float directly: through a double, a rare text would round twice.
    const std::string text = json.NumberText();
    const auto read = std::from_chars(text.data(), text.data() + text.size(), *value);
    if (read.ec == std::errc() && read.ptr == text.data() + text.size()) return true;
    *value = static_cast<float>(json.AsDouble());
    return std::isfinite(*value);
  }
  if (!json.IsString()) return false;
  const auto& text = json.AsString();
  if (text == "NaN")
    *value = std::numeric_limits<float>::quiet_NaN();
  else if (text == "Infinity")
    *value = std::numeric_limits<float>::infinity();
  else if (text == "-Infinity")
    *value = -std::numeric_limits<float>::infinity();
  else
    return false;
  return true;
}

bool FitsInt32(const Value& value) {
  if (value.GetKind() != json::Kind::Int) return false;
  const std::int64_t number = value.AsInt64();
  return number >= std::numeric_limits<std::int32_t>::min() &&
         number <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

Preferences::Preferences(Runtime& runtime)
    : Preferences(runtime.DeviceFolder() / std::string(kFileName)) {}

Preferences::Preferences(fs::path file) : file_(std::move(file)) {
  Load();
}

Preferences& Preferences::Current() {
  return Runtime::Current().Get<Preferences>();
}

void Preferences::Load() {
  // What a save that was killed half-way left beside the file.
  RemoveStaleTemporaries(file_);
  std::error_code error;
  if (!fs::exists(file_, error)) return;
  std::string text;
  try {
    const auto bytes = ReadFileBytes(file_);
    text.assign(bytes.begin(), bytes.end());
  } catch (const FileError& failure) {
    SetAside(failure.what());
    return;
  }
  // A file that is not UTF-8 is set aside whole, not read with its bad bytes replaced, which the
  // next save would make for good.
  if (!text::IsValidUtf8(text)) return SetAside("it is not UTF-8 text");
  Value document;
  try {
    document = json::Parse(text, file_.string());
  } catch (const json::Error& failure) {
    return SetAside(failure.what());
  }
  if (!document.IsObject()) return SetAside("it is not a JSON object");
  std::map<std::string, Stored, std::less<>> loaded;
  for (const auto& [key, entry] : document.AsObject()) {
    if (!entry.IsObject() || entry.AsObject().Size() != 1) {
      return SetAside("the entry \"" + key + "\" is not a one-member object");
    }
    const auto& [kind, value] = *entry.AsObject().begin();
    float number = 0;
    if (kind == "int" && value.IsInteger() && FitsInt32(value)) {
      loaded.emplace(key, static_cast<std::int32_t>(value.AsInt64()));
    } else if (kind == "float" && FloatFromJson(value, &number)) {
      loaded.emplace(key, number);
    } else if (kind == "string" && value.IsString()) {
      loaded.emplace(key, value.AsString());
    } else {
      return SetAside("the entry \"" + key + "\" has no valid int, float or string");
    }
  }
  values_ = std::move(loaded);
}

void Preferences::SetAside(const std::string& reason) {
  // The damaged file keeps whatever the user had.
  std::error_code error;
  const auto aside = files::SetAside(file_, error);
  if (error) {
    Log::Warning("Preferences file " + file_.string() + " is damaged (" + reason +
                 ") and could not be set aside (" + error.message() +
                 "); starting empty without saving over it");
    return;
  }
  Log::Warning("Preferences file " + file_.string() + " is damaged (" + reason +
               "); it was set aside as " + aside.string() + " and the preferences start empty");
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t fallback) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  const auto* value = std::get_if<std::int32_t>(&found->second);
  return value ? *value : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  const auto* value = std::get_if<float>(&found->second);
  return value ? *value : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  if (found == values_.end()) return std::string(fallback);
  const auto* value = std::get_if<std::string>(&found->second);
  return value ? *value : std::string(fallback);
}

void Preferences::Put(std::string_view key, Stored value) {
  // The file is UTF-8 JSON: text that is not UTF-8 is stored with replacement characters, so
  // that one bad preference can never stop the store from saving.
  std::string cleanKey = text::DecodeUtf8Lossy(key);
  std::lock_guard lock(mutex_);
  const auto found = values_.find(cleanKey);
  if (found == values_.end()) {
    values_.emplace(std::move(cleanKey), std::move(value));
  } else if (found->second == value) {
    // The same value again: nothing for the next save to write (start-up writes overrides back).
    return;
  } else {
    found->second = std::move(value);
  }
  dirty_ = true;
}

void Preferences::SetInt(std::string_view key, std::int32_t value) {
  Put(key, value);
}

void Preferences::SetFloat(std::string_view key, float value) {
  Put(key, value);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  Put(key, text::DecodeUtf8Lossy(value));
}

bool Preferences::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

void Preferences::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  if (found == values_.end()) return;
  values_.erase(found);
  dirty_ = true;
}

void Preferences::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool Preferences::Save() {
  // One save at a time, so that an older snapshot never lands after a newer one; the values stay
  // free for other threads while the file is written.
  std::lock_guard saving(saveMutex_);
  std::unique_lock lock(mutex_);
  if (!dirty_) return true;
  dirty_ = false;
  json::Object document;
  for (const auto& [key, value] : values_) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
      document.Set(key, json::Object{{"int", *number}});
    } else if (const auto* real = std::get_if<float>(&value)) {
      document.Set(key, json::Object{{"float", FloatToJson(*real)}});
    } else {
      document.Set(key, json::Object{{"string", std::get<std::string>(value)}});
    }
  }
  lock.unlock();
  try {
    ReplaceFile(file_, json::Write(Value(std::move(document)), json::Format::Indented) + "\n");
  } catch (const std::exception& failure) {
    lock.lock();
    dirty_ = true;
    lock.unlock();
    Log::Error(std::string("Preferences not saved: ") + failure.what());
    return false;
  }
  return true;
}

void Preferences::Stop() {
  Save();
}

}  // namespace qm::files

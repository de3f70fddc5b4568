/*
 * Stores a JSON value in one variant whose index doubles as its Kind, so the order of the
 * alternatives must match the enum. Typed reads hand out the stored alternative or end in an
 * exception, while Find and FindPath answer a mismatch with null. Objects are plain vectors
 * searched from the front, which keeps insertion order at the cost of linear lookups. Pointers and
 * references into an object or array last only until its storage changes.
 */
#include "platform/json/value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/base/ascii_case.h"
#include "platform/base/errors.h"
#include "platform/json/errors.h"
#include "platform/json/writer.h"

namespace qm::json {

namespace {

// The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view text) {
  std::size_t i = 0;
  // Consumes a run of digits and tells whether there was at least one, which is what rejects "-",
  // "1." and "1e".
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0') {
    // A leading zero stands alone: for "01" the scan stops at the 1, and the final length test
    // refuses the text.
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

}  // namespace

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "Boolean";
    case Kind::Int:
    case Kind::UInt:
      return "integer";
    case Kind::Double:
      return "number";
    case Kind::String:
      return "string";
    case Kind::Array:
      return "array";
    case Kind::Object:
      return "object";
  }
  return "value";
}

// Object

Object::Object() = default;
// Goes through Set, so a key listed twice keeps its first place and takes the later value.
Object::Object(std::initializer_list<Member> members) {
  for (const auto& member : members)
    Set(member.key, member.value);
}
// Object is declared while Member is still incomplete, so copying, moving and destroying the
// members are defined here, where its full type is known.
Object::Object(const Object&) = default;
Object::Object(Object&&) noexcept = default;
Object& Object::operator=(const Object&) = default;
Object& Object::operator=(Object&&) noexcept = default;
Object::~Object() = default;

// With keys repeated through Append this finds the first one, whose value is the oldest until
// RemoveRepeatedKeys has run.
const Value* Object::Find(std::string_view key) const {
  for (const auto& member : members_) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

Value* Object::Find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Object*>(this)->Find(key));
}

const Value* Object::FindIgnoreCase(std::string_view key) const {
  // The exact pass comes first, so in {"ID":1,"id":2} the key "id" gives 2, although "ID" stands
  // earlier; "Id" gives 1.
  if (const Value* exact = Find(key)) return exact;
  for (const auto& member : members_) {
    if (EqualsIgnoreAsciiCase(member.key, key)) return &member.value;
  }
  return nullptr;
}

const Value& Object::At(std::string_view key) const {
  if (const Value* found = Find(key)) return *found;
  throw MissingObjectError("JSON object has no member \"" + std::string(key) + "\"");
}

Value& Object::Set(std::string key, Value value) {
  if (Value* found = Find(key)) {
    *found = std::move(value);
    return *found;
  }
  // The returned reference dies when a later append makes the vector grow, so use it before adding
  // more members.
  members_.push_back({std::move(key), std::move(value)});
  return members_.back().value;
}

Value& Object::operator[](std::string_view key) {
  if (Value* found = Find(key)) return *found;
  members_.push_back({std::string(key), Value()});
  return members_.back().value;
}

bool Object::Remove(std::string_view key) {
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    if (it->key == key) {
      // Erasing shifts the later members down and keeps their order. Only the first match goes,
      // and the iterator is invalid afterwards, hence the immediate return.
      members_.erase(it);
      return true;
    }
  }
  return false;
}

void Object::Reserve(std::size_t count) {
  members_.reserve(count);
}

void Object::Append(std::string key, Value value) {
  members_.push_back({std::move(key), std::move(value)});
}

// Works in two passes: first each later value is moved into the first member of its key, then the
// emptied members are squeezed out. {a:1, b:2, a:3} becomes {a:3, b:2}.
void Object::RemoveRepeatedKeys() {
  if (members_.size() < 2) return;
  std::vector<bool> repeated(members_.size(), false);
  bool any = false;
  const auto merge = [&](std::size_t first, std::size_t later) {
    members_[first].value = std::move(members_[later].value);
    repeated[later] = true;
    any = true;
  };
  // Up to 8 members need at most 28 key comparisons, so they are compared pairwise without
  // building a hash table.
  if (members_.size() <= 8) {
    for (std::size_t i = 1; i < members_.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (!repeated[j] && members_[j].key == members_[i].key) {
          merge(j, i);
          break;
        }
      }
    }
  } else {
    // The map's keys are views into the members' own strings. That holds because merge moves
    // values only, and the map is gone before the members themselves are moved below.
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(members_.size());
    for (std::size_t i = 0; i < members_.size(); ++i) {
      auto [at, inserted] = first.emplace(members_[i].key, i);
      if (!inserted) merge(at->second, i);
    }
  }
  if (!any) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (repeated[i]) continue;
    // Skipping kept == i avoids moving a member onto itself, which could lose its contents.
    if (kept != i) members_[kept] = std::move(members_[i]);
    ++kept;
  }
  members_.resize(kept);
}

Object::iterator Object::begin() {
  return members_.begin();
}
Object::iterator Object::end() {
  return members_.end();
}
Object::const_iterator Object::begin() const {
  return members_.begin();
}
Object::const_iterator Object::end() const {
  return members_.end();
}

// Order counts: {a:1, b:2} and {b:2, a:1} are not equal.
bool operator==(const Object& a, const Object& b) {
  return a.members_ == b.members_;
}

// Value

Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

Value::Value(bool value) : data_(value) {}
// Signed integers and plain unsigned ones are widened to signed 64 bits, so 5, 5L and 5u all
// become Kind::Int and compare equal.
Value::Value(int value) : data_(std::int64_t{value}) {}
Value::Value(long value) : data_(std::int64_t{value}) {}
Value::Value(long long value) : data_(std::int64_t{value}) {}
Value::Value(unsigned value) : data_(std::int64_t{value}) {}
Value::Value(unsigned long value) {
  SetUnsigned(value);
}
Value::Value(unsigned long long value) {
  SetUnsigned(value);
}
Value::Value(double value) : data_(Real{value, {}}) {}
// The pointer must not be null; a JSON null is made from nullptr or the default constructor.
Value::Value(const char* value) : data_(std::string(value)) {}
Value::Value(std::string value) : data_(std::move(value)) {}
Value::Value(std::string_view value) : data_(std::string(value)) {}
Value::Value(Array value) : data_(std::move(value)) {}
Value::Value(Object value) : data_(std::move(value)) {}

// Value and text are not checked against each other, so the caller must pass a matching pair:
// AsDouble and equality use the double, NumberText uses the text.
Value Value::Number(double value, std::string text) {
  Value made;
  // The text is written as it stands, so only a JSON number may stand there.
  if (!IsJsonNumber(text)) text.clear();
  made.data_ = Real{value, std::move(text)};
  return made;
}

void Value::SetUnsigned(std::uint64_t value) {
  // Integers that fit a signed 64-bit value are always kept signed, so equal numbers compare equal.
  if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    data_ = static_cast<std::int64_t>(value);
  } else {
    data_ = value;
  }
}

void Value::ThrowKind(std::string_view wanted) const {
  throw ShapeError(
      "expected " + std::string(wanted) + ", found " + std::string(KindName(GetKind())), "");
}

bool Value::AsBool() const {
  if (const bool* value = std::get_if<bool>(&data_)) return *value;
  ThrowKind("a Boolean");
}

std::int64_t Value::AsInt64() const {
  if (const auto* value = std::get_if<std::int64_t>(&data_)) return *value;
  // SetUnsigned keeps Kind::UInt for values above 9223372036854775807, so none of them can fit
  // here.
  if (GetKind() == Kind::UInt) throw ShapeError("integer out of range", "");
  ThrowKind("an integer");
}

std::uint64_t Value::AsUInt64() const {
  if (const auto* value = std::get_if<std::uint64_t>(&data_)) return *value;
  // Most unsigned values are stored signed, so 7 arrives by this branch; only a negative one is
  // out of range.
  if (const auto* value = std::get_if<std::int64_t>(&data_)) {
    if (*value >= 0) return static_cast<std::uint64_t>(*value);
    throw ShapeError("integer out of range", "");
  }
  ThrowKind("an integer");
}

double Value::AsDouble() const {
  switch (GetKind()) {
    case Kind::Int:
      // Integers beyond 2^53 may be rounded here; AsInt64 and AsUInt64 stay exact.
      return static_cast<double>(std::get<std::int64_t>(data_));
    case Kind::UInt:
      return static_cast<double>(std::get<std::uint64_t>(data_));
    case Kind::Double:
      return std::get<Real>(data_).value;
    default:
      ThrowKind("a number");
  }
}

const std::string& Value::AsString() const {
  if (const auto* value = std::get_if<std::string>(&data_)) return *value;
  ThrowKind("a string");
}

const Array& Value::AsArray() const {
  if (const auto* value = std::get_if<Array>(&data_)) return *value;
  ThrowKind("an array");
}

Array& Value::AsArray() {
  if (auto* value = std::get_if<Array>(&data_)) return *value;
  ThrowKind("an array");
}

const Object& Value::AsObject() const {
  if (const auto* value = std::get_if<Object>(&data_)) return *value;
  ThrowKind("an object");
}

Object& Value::AsObject() {
  if (auto* value = std::get_if<Object>(&data_)) return *value;
  ThrowKind("an object");
}

std::string Value::NumberText() const {
  // Large enough for the longest results: 20 characters for a 64-bit integer and 24 for a double's
  // shortest form, such as -2.2250738585072014e-308.
  char buffer[32];
  switch (GetKind()) {
    case Kind::Int: {
      auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<std::int64_t>(data_));
      return std::string(buffer, result.ptr);
    }
    case Kind::UInt: {
      auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<std::uint64_t>(data_));
      return std::string(buffer, result.ptr);
    }
    case Kind::Double: {
      const Real& real = std::get<Real>(data_);
      if (!real.text.empty()) return real.text;
      // These spellings are not JSON; the writer refuses such numbers before it asks for their
      // text.
      if (std::isnan(real.value)) return "NaN";
      if (std::isinf(real.value)) return real.value < 0 ? "-Infinity" : "Infinity";
      auto result = std::to_chars(buffer, buffer + sizeof buffer, real.value);
      std::string text(buffer, result.ptr);
      // Keep a whole double recognisable as one, so that it reads back as a double.
      if (text.find_first_of(".e") == std::string::npos) text += ".0";
      return text;
    }
    default:
      ThrowKind("a number");
  }
}

std::string Value::Text() const {
  auto text = TextOrNull();
  return text ? std::move(*text) : std::string();
}

std::optional<std::string> Value::TextOrNull() const {
  switch (GetKind()) {
    case Kind::Null:
      return std::nullopt;
    case Kind::String:
      return std::get<std::string>(data_);
    case Kind::Array:
    case Kind::Object:
      return Write(*this, Format::Indented);
    default:
      // Booleans and numbers come here. A double that is not finite makes Write throw, although
      // NumberText has a spelling for it.
      return Write(*this, Format::Compact);
  }
}

const Value* Value::Find(std::string_view key) const {
  if (const auto* object = std::get_if<Object>(&data_)) return object->Find(key);
  return nullptr;
}

// Walks one step per turn. "items[0].id" looks up items, takes element 0, skips the dot, then
// looks up id. An empty path gives this value, and extra dots are ignored. A key that itself
// contains '.' or '[' cannot be reached.
const Value* Value::FindPath(std::string_view path) const {
  const Value* at = this;
  std::size_t i = 0;
  while (at && i < path.size()) {
    if (path[i] == '.') {
      ++i;
      continue;
    }
    if (path[i] == '[') {
      const std::size_t close = path.find(']', i);
      if (close == std::string_view::npos || !at->IsArray()) return nullptr;
      std::size_t index = 0;
      auto [end, error] = std::from_chars(path.data() + i + 1, path.data() + close, index);
      // The whole text between the brackets must be a number that fits, so "[]", "[-1]" and "[1x]"
      // all give null.
      if (error != std::errc{} || end != path.data() + close) return nullptr;
      const Array& array = at->AsArray();
      if (index >= array.size()) return nullptr;
      at = &array[index];
      i = close + 1;
      continue;
    }
    std::size_t end = path.find_first_of(".[", i);
    if (end == std::string_view::npos) end = path.size();
    // Find gives null on a value that is no object, and the loop then ends with that null.
    at = at->Find(path.substr(i, end - i));
    i = end;
  }
  return at;
}

Value& Value::operator[](std::string_view key) {
  // Only null turns into an object; any other kind is left alone and AsObject throws.
  if (IsNull()) data_ = Object();
  return AsObject()[key];
}

const Value& Value::operator[](std::string_view key) const {
  return AsObject().At(key);
}

// Kinds must match first, so integer 1 and double 1.0 differ. Doubles compare by value without
// their text, so 2.5 equals 2.50.
bool operator==(const Value& a, const Value& b) {
  return a.data_ == b.data_;
}

}  // namespace qm::json

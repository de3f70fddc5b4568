#include "platform/json/binder.h"

#include <charconv>
#include <cmath>

#include "platform/base/ascii_case.h"

namespace qm::json::detail {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// Messages name the kind of what was found, never its text: a damaged file must not write a
// token into the log.
std::string Found(const Value& value) {
  return std::string(KindName(value.GetKind()));
}

[[noreturn]] void FailRange(Context& context, std::int64_t min, std::uint64_t max) {
  context.Fail("is out of range [" + std::to_string(min) + ", " + std::to_string(max) + "]");
}

// A whole number from JSON number text such as "12", "1.0" or "1e3", exactly, or none.
std::optional<long double> WholeNumber(const Value& value) {
  const double number = value.AsDouble();
  if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
  return static_cast<long double>(number);
}

// Sign and digits, blanks around them allowed: the form that numeric strings take.
template <class N>
std::optional<N> ParseIntegerText(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  N number{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

bool LooksNumeric(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool IsNullOrEmptyString(const Value& value) {
  return value.IsNull() || (value.IsString() && value.AsString().empty());
}

bool ReadBool(const Value& value, Context& context) {
  if (value.IsBool()) return value.AsBool();
  if (value.IsString()) {
    const std::string_view text = Trim(value.AsString());
    if (EqualsIgnoreAsciiCase(text, "true")) return true;
    if (EqualsIgnoreAsciiCase(text, "false")) return false;
  }
  if (value.IsInteger()) return value.NumberText() != "0";
  context.Fail("expected a Boolean, found " + Found(value));
}

std::int64_t ReadSignedText(std::string_view text, Context& context, std::int64_t min,
                            std::int64_t max) {
  if (auto number = ParseIntegerText<std::int64_t>(text)) {
    if (*number < min || *number > max) FailRange(context, min, max);
    return *number;
  }
  if (LooksNumeric(text)) FailRange(context, min, static_cast<std::uint64_t>(max));
  context.Fail("expected an integer, found a string that is not one");
}

std::uint64_t ReadUnsignedText(std::string_view text, Context& context, std::uint64_t max) {
  if (auto number = ParseIntegerText<std::uint64_t>(text)) {
    if (*number > max) FailRange(context, 0, max);
    return *number;
  }
  if (LooksNumeric(text)) FailRange(context, 0, max);
  context.Fail("expected an integer, found a string that is not one");
}

std::int64_t ReadSigned(const Value& value, Context& context, std::int64_t min, std::int64_t max) {
  switch (value.GetKind()) {
    case Kind::Int: {
      const std::int64_t number = value.AsInt64();
      if (number < min || number > max) FailRange(context, min, max);
      return number;
    }
    case Kind::UInt:
      FailRange(context, min, static_cast<std::uint64_t>(max));
    case Kind::Double: {
      const auto whole = WholeNumber(value);
      if (!whole) context.Fail("expected an integer, found a fraction");
      if (*whole < static_cast<long double>(min) || *whole > static_cast<long double>(max)) {
        FailRange(context, min, static_cast<std::uint64_t>(max));
      }
      return static_cast<std::int64_t>(*whole);
    }
    case Kind::String:
      return ReadSignedText(value.AsString(), context, min, max);
    default:
      context.Fail("expected an integer, found " + Found(value));
  }
}

std::uint64_t ReadUnsigned(const Value& value, Context& context, std::uint64_t max) {
  switch (value.GetKind()) {
    case Kind::Int:
    case Kind::UInt: {
      if (value.GetKind() == Kind::Int && value.AsInt64() < 0) {
        FailRange(context, 0, max);
      }
      const std::uint64_t number = value.AsUInt64();
      if (number > max) FailRange(context, 0, max);
      return number;
    }
    case Kind::Double: {
      const auto whole = WholeNumber(value);
      if (!whole) context.Fail("expected an integer, found a fraction");
      if (*whole < 0 || *whole > static_cast<long double>(max)) {
        FailRange(context, 0, max);
      }
      return static_cast<std::uint64_t>(*whole);
    }
    case Kind::String:
      return ReadUnsignedText(value.AsString(), context, max);
    default:
      context.Fail("expected an integer, found " + Found(value));
  }
}

double ReadDouble(const Value& value, Context& context) {
  if (value.IsNumber()) return value.AsDouble();
  if (value.IsString()) {
    const std::string_view text = Trim(value.AsString());
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!text.empty() && error == std::errc{} && end == text.data() + text.size()) return number;
  }
  context.Fail("expected a number, found " + Found(value));
}

float ReadFloat(const Value& value, Context& context) {
  const double number = ReadDouble(value, context);
  if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
    context.Fail("is out of range for a 32-bit float");
  }
  return static_cast<float>(number);
}

std::string ReadString(const Value& value, Context& context) {
  switch (value.GetKind()) {
    case Kind::String:
      return value.AsString();
    case Kind::Null:
      return {};
    case Kind::Bool:
      return value.AsBool() ? "true" : "false";
    case Kind::Int:
    case Kind::UInt:
    case Kind::Double:
      return value.NumberText();
    default:
      context.Fail("expected a string, found " + Found(value));
  }
}

std::int64_t ReadEnumText(std::string_view text, Context& context, std::span<const EnumName> names,
                          bool exactNames, std::int64_t min, std::int64_t max) {
  const std::string_view trimmed = Trim(text);
  for (const auto& entry : names) {
    if (entry.name == trimmed) return entry.value;
  }
  if (!exactNames) {
    for (const auto& entry : names) {
      if (EqualsIgnoreAsciiCase(entry.name, trimmed)) return entry.value;
    }
  }
  if (auto number = ParseIntegerText<std::int64_t>(trimmed)) {
    if (*number < min || *number > max) FailRange(context, min, max);
    return *number;
  }
  context.Fail("is not a known name");
}

std::int64_t ReadEnum(const Value& value, Context& context, std::span<const EnumName> names,
                      bool exactNames, std::int64_t min, std::int64_t max) {
  if (value.IsString()) return ReadEnumText(value.AsString(), context, names, exactNames, min, max);
  if (value.IsNumber()) return ReadSigned(value, context, min, max);
  context.Fail("expected a name or number, found " + Found(value));
}

Value WriteDouble(double value, Context& context) {
  if (!std::isfinite(value)) context.FailWrite("JSON has no form for a number that is not finite");
  return Value(value);
}

Value WriteFloat(float value, Context& context) {
  if (!std::isfinite(value)) context.FailWrite("JSON has no form for a number that is not finite");
  // The float's own shortest text: 0.1f reads back as 0.1f, not as 0.100000001.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return Value::Number(static_cast<double>(value), std::move(text));
}

const Value* MatchMember(const Object& object, std::string_view key, bool exact,
                         std::size_t& index) {
  index = 0;
  for (const Member& member : object) {
    if (member.key == key) return &member.value;
    ++index;
  }
  if (exact) return nullptr;
  index = 0;
  for (const Member& member : object) {
    if (EqualsIgnoreAsciiCase(member.key, key)) return &member.value;
    ++index;
  }
  return nullptr;
}

std::string_view TypeNamePart(std::string_view text) {
  const std::size_t comma = text.find(',');
  return Trim(comma == std::string_view::npos ? text : text.substr(0, comma));
}

void FailUnknownType(Context& context, std::string_view name,
                     const std::vector<Options::TypeEntry>* entries) {
  std::string allowed;
  if (entries != nullptr) {
    for (const auto& entry : *entries) {
      if (!allowed.empty()) allowed += ", ";
      allowed += entry.name;
    }
  }
  if (allowed.empty()) allowed = "none is registered";
  if (name.empty()) {
    context.Fail("needs a \"$type\" member naming one of: " + allowed);
  }
  context.Fail("\"$type\" names a type that is not one of: " + allowed);
}

}  // namespace qm::json::detail

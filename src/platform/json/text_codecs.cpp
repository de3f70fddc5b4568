/*
 * Converts GUIDs and decimals to and from JSON values, taking a number by its spelling and not
 * through a binary double. A read that meets the wrong kind or text that does not parse ends in
 * Context::Fail, after which no value is returned. DecimalText reads through the decimal codec, so
 * the two differ only in what they write.
 */
#include "platform/json/text_codecs.h"

#include <cstdlib>

#include "platform/json/context.h"
#include "platform/json/value.h"
#include "platform/text/decimal.h"
#include "platform/text/guid.h"

namespace qm::json {

Guid Codec<Guid>::Read(const Value& value, Context& context) {
  if (value.IsString()) {
    if (auto guid = Guid::Parse(value.AsString())) return *guid;
    context.Fail("is not a GUID");
  }
  context.Fail("expected a GUID string, found " + std::string(KindName(value.GetKind())));
}

Value Codec<Guid>::Write(const Guid& in, Context&) {
  return Value(in.ToString('D'));
}

Decimal Codec<Decimal>::Read(const Value& value, Context& context) {
  if (value.IsNumber() || value.IsString()) {
    // The number's own spelling: a binary float would turn 19.99 into 19.989999...
    const std::string text = value.IsString() ? value.AsString() : value.NumberText();
    if (auto number = Decimal::Parse(text)) return *number;
    context.Fail("is not a decimal number that fits");
  }
  context.Fail("expected a decimal number, found " + std::string(KindName(value.GetKind())));
}

Value Codec<Decimal>::Write(const Decimal& in, Context&) {
  std::string text = in.ToString();
  // This double only approximates the decimal. The text beside it is what gets written, so 2.50
  // keeps its scale, but comparing two Values looks at the double alone.
  const double approximate = std::strtod(text.c_str(), nullptr);
  return Value::Number(approximate, std::move(text));
}

Decimal DecimalText::Read(const Value& value, Context& context) {
  return Codec<Decimal>::Read(value, context);
}

Value DecimalText::Write(const Decimal& in, Context&) {
  return Value(in.ToString());
}

}  // namespace qm::json

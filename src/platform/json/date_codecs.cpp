/*
 * Reads and writes dates as ISO 8601 strings. Each `Read` gets its text through `DateText`, so a
 * wrong JSON kind and a malformed date give different errors.
 */
#include "platform/json/context.h"
#include "platform/json/text_codecs.h"
#include "platform/json/value.h"
#include "platform/time/date_time.h"

namespace qm::json {

namespace {

// The reference points into `value` and is valid only as long as that lives.
const std::string& DateText(const Value& value, Context& context) {
  if (!value.IsString()) {
    context.Fail("expected an ISO 8601 date string, found " +
                 std::string(KindName(value.GetKind())));
  }
  return value.AsString();
}

}  // namespace

DateTimeOffset Codec<DateTimeOffset>::Read(const Value& value, Context& context) {
  const std::string& text = DateText(value, context);
  if (auto date = DateTimeOffset::ParseIso(text)) return *date;
  // `Fail` does not return, so no result is needed on this path.
  context.Fail("is not an ISO 8601 date");
}

Value Codec<DateTimeOffset>::Write(const DateTimeOffset& in, Context&) {
  return Value(in.ToIsoString());
}

DateTime Codec<DateTime>::Read(const Value& value, Context& context) {
  const std::string& text = DateText(value, context);
  if (auto date = DateTime::ParseIso(text)) return *date;
  context.Fail("is not an ISO 8601 date");
}

Value Codec<DateTime>::Write(const DateTime& in, Context&) {
  return Value(in.ToIsoString());
}

DateTimeOffset ZuluDate::Read(const Value& value, Context& context) {
  // Reading is the same as for a plain `DateTimeOffset`; only the written form differs.
  return Codec<DateTimeOffset>::Read(value, context);
}

Value ZuluDate::Write(const DateTimeOffset& in, Context&) {
  return Value(in.ToIsoString(DateTimeOffset::Fraction::Trimmed, /*zuluForZero=*/true));
}

}  // namespace qm::json

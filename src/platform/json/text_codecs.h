#pragma once

// JSON forms of the text and time value types, so that records may hold them directly:
// - `Guid`: a string in either case and any of the usual forms; written "D", lower case.
// - `Decimal`: a number or a numeric string, read from its exact spelling; written as a number
//   with its scale ("2.50"). Use `DecimalText` for peers that want it as a string.
// - `DateTimeOffset`, `DateTime`: ISO 8601 strings; an offset is written as "+08:00", and as
//   "+00:00" for zero unless the field uses `ZuluDate`. Any thread.

// The value types are only declared here: a record that holds one includes its header already,
// and the binder stays light for records that hold none.

namespace qm {
class Guid;
class Decimal;
class DateTime;
class DateTimeOffset;
}  // namespace qm

namespace qm::json {

class Context;
class Value;

template <class T>
struct Codec;

template <>
struct Codec<Guid> {
  static Guid Read(const Value& value, Context& context);
  static Value Write(const Guid& in, Context& context);
};

template <>
struct Codec<Decimal> {
  static Decimal Read(const Value& value, Context& context);
  static Value Write(const Decimal& in, Context& context);
};

template <>
struct Codec<DateTimeOffset> {
  static DateTimeOffset Read(const Value& value, Context& context);
  static Value Write(const DateTimeOffset& in, Context& context);
};

template <>
struct Codec<DateTime> {
  static DateTime Read(const Value& value, Context& context);
  static Value Write(const DateTime& in, Context& context);
};

// Field codecs: `json::Optional("price", &T::Price).Using<json::DecimalText>()`.
struct DecimalText {
  static Decimal Read(const Value& value, Context& context);
  static Value Write(const Decimal& in, Context& context);
};

// Writes "Z" for a zero offset; reads as the default form.
struct ZuluDate {
  static DateTimeOffset Read(const Value& value, Context& context);
  static Value Write(const DateTimeOffset& in, Context& context);
};

}  // namespace qm::json

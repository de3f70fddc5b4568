#pragma once

// The field table of a record: the one place that says how a C++ record meets its JSON. A record
// header includes only this file; the machinery that reads and writes lives in binder.h.
// Constant tables: any thread.
//
//   struct ClaimRequest {
//     std::int64_t Order_id = 0;
//     std::optional<std::string> Claim_extra;
//
//     static constexpr auto kFields = json::Fields(
//         json::Required("order_id", &ClaimRequest::Order_id).AsString(),
//         json::Optional("claim_extra", &ClaimRequest::Claim_extra).OmitNull())
//         .Named("Quillmarsh.Payment.V1.ClaimRequest");
//   };
//
// Presence, when reading: `Required` must be there and not null; `Optional` may be missing or
// null; `NotNull` may be missing but not null. When writing, a null `Required` or `NotNull` member
// is a `WriteError`, unless it is left out by `OmitNull`.

#include <cstdint>
#include <string_view>
#include <tuple>

namespace qm::json {

class Object;

enum class Presence : std::uint8_t { Optional, Required, NotNull };
// Whether a null member is written; `Default` follows the options of the write.
enum class NullWrite : std::uint8_t { Default, Write, Omit };
// How an enumeration is written; `Default` follows the options of the write (numbers unless
// `enumsByName`). Reading always takes a name or a number.
enum class EnumForm : std::uint8_t { Default, Name, Number };

struct FieldOptions {
  Presence presence = Presence::Optional;
  NullWrite nulls = NullWrite::Default;
  EnumForm enums = EnumForm::Default;
  // Integers written as JSON strings ("123"), for peers that lose precision past 2^53.
  bool numberAsString = false;
  // Enumeration names must match with case; by default an exact match is tried first, then one
  // that ignores case.
  bool exactEnumNames = false;
};

// Marks a field that uses the binder's own conversion.
struct NoCodec {};

template <class T, class M, class C = NoCodec>
struct Field {
  using Record = T;
  using MemberType = M;
  using Codec = C;

  std::string_view key;
  M T::* member;
  FieldOptions options;

  constexpr Field OmitNull() const { return With(&FieldOptions::nulls, NullWrite::Omit); }
  constexpr Field WriteNull() const { return With(&FieldOptions::nulls, NullWrite::Write); }
  constexpr Field AsString() const { return With(&FieldOptions::numberAsString, true); }
  constexpr Field ByName() const { return With(&FieldOptions::enums, EnumForm::Name); }
  constexpr Field ByNumber() const { return With(&FieldOptions::enums, EnumForm::Number); }
  constexpr Field ExactNames() const { return With(&FieldOptions::exactEnumNames, true); }

  // The member is read and written by `Codec2::Read(const Value&, Context&)` and
  // `Codec2::Write(const V&, Context&)` in place of the binder's own conversion, where V is the
  // member's type, or the value type of an optional or sequence member.
  template <class Codec2>
  constexpr Field<T, M, Codec2> Using() const {
    return {key, member, options};
  }

 private:
  template <class O>
  constexpr Field With(O FieldOptions::* option, O value) const {
    Field changed = *this;
    changed.options.*option = value;
    return changed;
  }
};

// Members that no field claims: kept on reading, written back after the fields.
template <class T>
struct UnknownMembers {
  Object T::* member;
};

template <class T, class M>
constexpr Field<T, M> Required(std::string_view key, M T::* member) {
  return {key, member, {.presence = Presence::Required}};
}

template <class T, class M>
constexpr Field<T, M> Optional(std::string_view key, M T::* member) {
  return {key, member, {.presence = Presence::Optional}};
}

template <class T, class M>
constexpr Field<T, M> NotNull(std::string_view key, M T::* member) {
  return {key, member, {.presence = Presence::NotNull}};
}

template <class T>
constexpr UnknownMembers<T> KeepUnknown(Object T::* member) {
  return {member};
}

template <class... F>
struct FieldList {
  std::tuple<F...> fields;
  // The record's full dotted name, for messages and the "$type" registry.
  std::string_view name{};
  // A member that no field claims is a `ShapeError` naming it.
  bool rejectUnknown = false;
  // Keys match only with case; by default a key that differs in case is taken when no key
  // matches exactly.
  bool exactKeys = false;

  constexpr FieldList Named(std::string_view fullName) const {
    FieldList changed = *this;
    changed.name = fullName;
    return changed;
  }
  constexpr FieldList RejectUnknown() const {
    FieldList changed = *this;
    changed.rejectUnknown = true;
    return changed;
  }
  constexpr FieldList ExactKeys() const {
    FieldList changed = *this;
    changed.exactKeys = true;
    return changed;
  }
};

template <class... F>
constexpr FieldList<F...> Fields(F... fields) {
  return {std::tuple<F...>(fields...)};
}

// A derived record's table: the base's fields first, then its own. The name is not inherited.
template <class... B, class... F>
constexpr FieldList<B..., F...> Extend(const FieldList<B...>& base, F... fields) {
  return {std::tuple_cat(base.fields, std::tuple<F...>(fields...)),
          {},
          base.rejectUnknown,
          base.exactKeys};
}

// A type with a field table: the binder reads and writes it.
template <class T>
concept Record = requires { T::kFields.fields; };

// The record's full dotted name: its table's `Named`, else a `kTypeName` constant, else empty.
template <class T>
constexpr std::string_view RecordName() {
  if constexpr (Record<T>) {
    if (!T::kFields.name.empty()) return T::kFields.name;
  }
  if constexpr (requires { std::string_view(T::kTypeName); }) return T::kTypeName;
  return {};
}

// The last part of the full name: "ListSKUReply" for "Quillmarsh.Payment.V1.ListSKUReply".
template <class T>
constexpr std::string_view RecordShortName() {
  constexpr std::string_view full = RecordName<T>();
  return full.substr(full.rfind('.') + 1);
}

// Calls `visit(key, member)` for each field of the record, in table order; kept unknown members
// are not fields. For record-wide work such as trimming every text member.
template <Record T, class Visit>
void ForEachField(T& record, Visit&& visit) {
  const auto one = [&](const auto& field) {
    if constexpr (requires { field.key; }) visit(field.key, record.*field.member);
  };
  std::apply([&](const auto&... fields) { (one(fields), ...); }, T::kFields.fields);
}

}  // namespace qm::json

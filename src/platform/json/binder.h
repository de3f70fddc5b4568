/*
 * Turns a parsed `Value` into typed C++ objects and back, choosing the JSON form of each type at
 * compile time. Reading runs from `Read` through `Parse` and `FromValue` to `DecodeInto`, which
 * calls itself for nested types; writing runs from `Write` through `ToValue` to `Encode`. Records
 * are walked through their `kFields` table by `DecodeRecord` and `EncodeRecord`. One `Context` per
 * call carries the options and the current path down the recursion, so that a failure deep inside
 * can say where it happened. Converters registered in the options are looked up at run time,
 * before the compile-time choice.
 */
#pragma once

// Reads and writes records through their field tables (fields.h), and every type that records are
// made of: Booleans, integers of every width (exact, also from numeric strings), floats,
// strings, enumerations (by name or number), `std::optional`, `std::shared_ptr` (null, or an
// interface picked through the "$type" registry), vectors and other sequences, maps keyed by
// strings, enumerations or integers (also `std::vector<std::pair<std::string, V>>`, which keeps
// insertion order), nested records, free values, and types with a `Codec<T>` specialisation.
//
// Any thread; a call touches only its arguments. Bad input throws `SyntaxError` or `ShapeError`;
// an unwritable record throws `WriteError`. Messages name the source, the record's full name and
// the member's path.
//
//   auto reply = json::Read<ClaimReply>(text);               // throws on empty text and on null
//   auto maybe = json::ReadOrAbsent<ClaimReply>(text);       // none for empty text or null
//   std::string body = json::Write(request, {.nulls = json::Nulls::Omit});

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/json/context.h"
#include "platform/json/errors.h"
#include "platform/json/fields.h"
#include "platform/json/options.h"
#include "platform/json/parser.h"
#include "platform/json/text_codecs.h"
#include "platform/json/value.h"
#include "platform/json/writer.h"
#include "platform/text/enum_names.h"

namespace qm::json {

// Specialise for a type that is not a record: `static T Read(const Value&, Context&)` and
// `static Value Write(const T&, Context&)`. Null reaches `Read` only for non-nullable members.
template <class T>
struct Codec;

// Both functions must exist with fitting results. A type without a specialisation fails the test
// quietly, because `Codec<T>` is then incomplete, and the binder goes on to its next branch.
template <class T>
concept HasCodec = requires(const Value& value, Context& context, const T& in) {
  { Codec<T>::Read(value, context) } -> std::convertible_to<T>;
  { Codec<T>::Write(in, context) } -> std::convertible_to<Value>;
};

// Declared ahead of the helpers because they and the binder call each other recursively. The
// default argument for `field` may stand only here, not at the definition below.
template <class T>
void DecodeInto(const Value& value, T& out, Context& context, const FieldOptions& field = {});
template <class T>
Value Encode(const T& in, Context& context, const FieldOptions& field = {});

// Starts from `T{}`, so `T` must be default constructible, and members that the text lacks keep
// the defaults of the type.
template <class T>
T Decode(const Value& value, Context& context, const FieldOptions& field = {}) {
  T out{};
  DecodeInto(value, out, context, field);
  return out;
}

namespace detail {

// An enumeration entry without its C++ type, so that the non-template `ReadEnum` can serve every
// enumeration.
struct EnumName {
  std::string_view name;
  std::int64_t value;
};

bool ReadBool(const Value& value, Context& context);
// The bounds come in as arguments, so one function serves each signed width: for `std::int8_t` the
// caller passes -128 and 127, then narrows the result.
std::int64_t ReadSigned(const Value& value, Context& context, std::int64_t min, std::int64_t max);
std::uint64_t ReadUnsigned(const Value& value, Context& context, std::uint64_t max);
double ReadDouble(const Value& value, Context& context);
float ReadFloat(const Value& value, Context& context);
std::string ReadString(const Value& value, Context& context);
std::int64_t ReadEnum(const Value& value, Context& context, std::span<const EnumName> names,
                      bool exactNames, std::int64_t min, std::int64_t max);
std::int64_t ReadEnumText(std::string_view text, Context& context, std::span<const EnumName> names,
                          bool exactNames, std::int64_t min, std::int64_t max);
std::int64_t ReadSignedText(std::string_view text, Context& context, std::int64_t min,
                            std::int64_t max);
std::uint64_t ReadUnsignedText(std::string_view text, Context& context, std::uint64_t max);
Value WriteDouble(double value, Context& context);
Value WriteFloat(float value, Context& context);
// The member of `key`, exactly, else (unless `exact`) ignoring ASCII case; `index` is its
// position.
const Value* MatchMember(const Object& object, std::string_view key, bool exact,
                         std::size_t& index);
// The part of a "$type" text before any ", Assembly" suffix.
std::string_view TypeNamePart(std::string_view text);
[[noreturn]] void FailUnknownType(Context& context, std::string_view name,
                                  const std::vector<Options::TypeEntry>* entries);
bool IsNullOrEmptyString(const Value& value);

template <class F>
struct IsUnknownMembers : std::false_type {};
template <class T>
struct IsUnknownMembers<UnknownMembers<T>> : std::true_type {};

// True when at least one field of the table is an `UnknownMembers` field. The fold over an empty
// tuple gives false.
template <class Tuple>
struct KeepsUnknown;
template <class... F>
struct KeepsUnknown<std::tuple<F...>> : std::bool_constant<(IsUnknownMembers<F>::value || ...)> {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
struct IsPair : std::false_type {};
template <class K, class V>
struct IsPair<std::pair<K, V>> : std::true_type {};

// `bool` has to be excluded by name, because the language counts it as an integral type.
template <class T>
concept MapKey = std::is_same_v<T, std::string> || std::is_enum_v<T> ||
                 (std::is_integral_v<T> && !std::is_same_v<T, bool>);

template <class T>
concept MapLike = requires {
  typename T::key_type;
  typename T::mapped_type;
} && MapKey<typename T::key_type>;

// A sequence of (key, value) pairs read and written as an object, in order.
template <class T>
concept PairSequence =
    requires { typename T::value_type; } && IsPair<typename T::value_type>::value &&
    MapKey<typename T::value_type::first_type> && !MapLike<T>;

// Insertion at `end()` is the one way items are added, so sets qualify as well as vectors, while
// `std::array` does not. `std::string` would pass the same test and be treated as a list of
// characters, hence the exclusion.
template <class T>
concept Sequence = requires(T& sequence) {
  typename T::value_type;
  sequence.begin();
  sequence.end();
  sequence.insert(sequence.end(), std::declval<typename T::value_type>());
  sequence.clear();
} && !std::is_same_v<T, std::string> && !MapLike<T> && !PairSequence<T>;

// Copies the typed entries into `EnumName` form at compile time. An enumeration without names gets
// an empty table, so callers can pass `kEnumNames` without asking first.
template <class E>
constexpr auto MakeEnumNames() {
  if constexpr (NamedEnum<E>) {
    constexpr auto entries = EnumNames<E>::kEntries;
    std::array<EnumName, entries.size()> names{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
      names[i] = {entries[i].name, static_cast<std::int64_t>(entries[i].value)};
    }
    return names;
  } else {
    return std::array<EnumName, 0>{};
  }
}

// One table per enumeration with static storage, so a span over it stays valid for the whole run.
template <class E>
inline constexpr auto kEnumNames = MakeEnumNames<E>();

// Passes the limits of the underlying type as bounds: an enumeration over `std::uint8_t` gives 0
// and 255. The narrowing cast at the end relies on the result lying within them.
template <class E>
E ReadEnumValue(const Value& value, Context& context, const FieldOptions& field) {
  using U = std::underlying_type_t<E>;
  // The limits travel as `std::int64_t`. The largest 64-bit unsigned value would turn into -1
  // there, an upper bound below the lower bound of 0.
  static_assert(sizeof(U) < 8 || std::is_signed_v<U>, "64-bit unsigned enumerations are not read");
  const auto number = ReadEnum(value, context, kEnumNames<E>, field.exactEnumNames,
                               static_cast<std::int64_t>(std::numeric_limits<U>::min()),
                               static_cast<std::int64_t>(std::numeric_limits<U>::max()));
  return static_cast<E>(static_cast<U>(number));
}

// The field's own choice of form goes first, and the option applies only when the field says
// `Default`.
template <class E>
Value WriteEnumValue(E value, Context& context, const FieldOptions& field) {
  const bool byName = field.enums == EnumForm::Name ||
                      (field.enums == EnumForm::Default && context.GetOptions().enumsByName);
  if constexpr (NamedEnum<E>) {
    if (byName) {
      // A value without a name, such as a combination of flags, falls through and is written as
      // its number, even where names are asked for.
      if (auto name = FindEnumName(value)) return Value(std::string(*name));
    }
  }
  return Value(static_cast<long long>(static_cast<std::underlying_type_t<E>>(value)));
}

// Member names are always text, so each key type is parsed from a string here, where
// `ReadEnumValue` and the integer branches of `DecodeInto` start from a `Value`.
template <class K>
K ReadKey(std::string_view text, Context& context) {
  if constexpr (std::is_same_v<K, std::string>) {
    return std::string(text);
  } else if constexpr (std::is_enum_v<K>) {
    using U = std::underlying_type_t<K>;
    // No field options reach a key, so names are matched with `exactNames` false, whatever the
    // field says about its values.
    return static_cast<K>(
        static_cast<U>(ReadEnumText(text, context, kEnumNames<K>, false,
                                    static_cast<std::int64_t>(std::numeric_limits<U>::min()),
                                    static_cast<std::int64_t>(std::numeric_limits<U>::max()))));
  } else if constexpr (std::is_signed_v<K>) {
    return static_cast<K>(ReadSignedText(text, context, std::numeric_limits<K>::min(),
                                         std::numeric_limits<K>::max()));
  } else {
    return static_cast<K>(ReadUnsignedText(text, context, std::numeric_limits<K>::max()));
  }
}

// Named enumeration keys are written by name regardless of `enumsByName` and the field's `enums`,
// which govern values only.
template <class K>
std::string WriteKey(const K& key) {
  if constexpr (std::is_same_v<K, std::string>) {
    return key;
  } else if constexpr (std::is_enum_v<K>) {
    if constexpr (NamedEnum<K>) {
      if (auto name = FindEnumName(key)) return std::string(*name);
    }
    // Adding 0 promotes a byte-sized underlying type to `int`, so that the key comes out as
    // digits: 7 gives "7".
    return std::to_string(static_cast<std::underlying_type_t<K>>(key) + 0);
  } else {
    return std::to_string(key);
  }
}

// Tells `EncodeRecord` whether a member would be written as null. Types that cannot hold null
// answer false, so an empty string or an empty list is never left out as null.
template <class T>
bool IsNullish(const T& in) {
  if constexpr (IsOptional<T>::value) {
    return !in.has_value();
  } else if constexpr (IsSharedPtr<T>::value) {
    return in == nullptr;
  } else if constexpr (std::is_same_v<T, Value>) {
    return in.IsNull();
  } else {
    return false;
  }
}

// A list item that is JSON null is taken only by an item type that holds null (an optional, a
// pointer, a free value) or that reads itself (a codec, a converter): a record, a text or a list
// would read as a blank item that the list never held.
template <class E>
void RefuseNullItem(const Value& item, Context& context) {
  if constexpr (!IsOptional<E>::value && !IsSharedPtr<E>::value && !std::is_same_v<E, Value> &&
                !HasCodec<E>) {
    if (!item.IsNull()) return;
    const auto& options = context.GetOptions();
    // A converter for the item type sees the null itself and decides what it means, so the refusal
    // must not come first.
    if (options.HasConverters() && options.FindConverter(typeid(E))) return;
    context.Fail("must not be null");
  }
}

// A field codec reads and writes its own type; for an optional or a sequence of that type the
// binder handles null and the elements, and the codec each value.
template <class C, class M>
concept CodecOf = requires(const Value& value, Context& context, const M& in) {
  { C::Read(value, context) } -> std::same_as<M>;
  { C::Write(in, context) } -> std::convertible_to<Value>;
};

// Applies a field's codec at the level where its type fits, unwrapping optionals and sequences
// until it does. Values read this way do not pass through `DecodeInto`, so converters from the
// options are not consulted for them.
template <class C, class M>
void DecodeWith(const Value& value, M& out, Context& context) {
  // The match is on the exact type. If a convertible type were enough, a codec for `T` would also
  // match `std::optional<T>`, and null would reach the codec instead of being handled below.
  if constexpr (CodecOf<C, M>) {
    out = C::Read(value, context);
  } else if constexpr (IsOptional<M>::value) {
    // An empty string counts as null for every codec here, while `DecodeInto` allows that only for
    // numbers, enumerations, decimals and dates.
    if (IsNullOrEmptyString(value)) {
      out.reset();
    } else {
      DecodeWith<C>(value, out.emplace(), context);
    }
  } else if constexpr (Sequence<M>) {
    out.clear();
    // Null for a list reads as an empty list; an item that was there before is gone by this point.
    if (value.IsNull()) return;
    if (!value.IsArray()) {
      context.Fail("expected an array, found " + std::string(KindName(value.GetKind())));
    }
    std::size_t index = 0;
    for (const Value& element : value.AsArray()) {
      Context::Step step(context, index++);
      typename M::value_type decoded{};
      DecodeWith<C>(element, decoded, context);
      out.insert(out.end(), std::move(decoded));
    }
  } else {
    // The condition depends on `M`, so the assertion fires only when this branch is instantiated
    // for a type that fits nothing above.
    static_assert(sizeof(M) == 0, "the field's codec does not read this member's type");
  }
}

// Mirrors `DecodeWith`: an empty optional inside a sequence becomes null and keeps its position in
// the array.
template <class C, class M>
Value EncodeWith(const M& in, Context& context) {
  if constexpr (CodecOf<C, M>) {
    return C::Write(in, context);
  } else if constexpr (IsOptional<M>::value) {
    return in ? EncodeWith<C>(*in, context) : Value();
  } else if constexpr (Sequence<M>) {
    Array array;
    std::size_t index = 0;
    for (const auto& element : in) {
      Context::Step step(context, index++);
      array.push_back(EncodeWith<C>(element, context));
    }
    return Value(std::move(array));
  } else {
    static_assert(sizeof(M) == 0, "the field's codec does not write this member's type");
  }
}

// Looks up each field of the table in the object, then deals with the members that no field
// claimed. Fields are read in table order, so with several bad members the error names the first
// one in the table, not in the text.
template <class T>
void DecodeRecord(const Value& value, T& out, Context& context) {
  if (!value.IsObject()) {
    context.Fail("expected an object, found " + std::string(KindName(value.GetKind())));
  }
  const Object& object = value.AsObject();
  constexpr const auto& table = T::kFields;
  constexpr bool keepsUnknown = KeepsUnknown<std::remove_cvref_t<decltype(table.fields)>>::value;
  // Taken before any field is read, because taking also clears the mark. Left standing, it would
  // pass to the first nested record, whose own "$type" would then be skipped instead of being
  // treated as unknown.
  const bool skipTypeMember = context.TakeTypeMember();
  const bool tracks = keepsUnknown || table.rejectUnknown;
  // Holds one flag per member position, filled only when unknown members matter. For {"id": 1,
  // "extra": 2} and a table with just `id`, the flags end as true, false, and "extra" is handled
  // as unknown.
  std::vector<bool> claimed;
  if (tracks) claimed.assign(object.Size(), false);

  const auto readField = [&](const auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (!IsUnknownMembers<F>::value) {
      std::size_t index = 0;
      const Value* member = MatchMember(object, field.key, table.exactKeys, index);
      if (member == nullptr) {
        if (field.options.presence == Presence::Required) {
          Context::Step step(context, field.key);
          context.Fail("is required but missing");
        }
        // An absent member that is not required leaves its target alone: the default after
        // `Decode`, the earlier value after `ReadInto`.
        return;
      }
      if (tracks) claimed[index] = true;
      Context::Step step(context, field.key);
      // This looks at the field's presence and not at its C++ type, so even a `std::optional`
      // member refuses null unless the field is marked `Optional`.
      if (member->IsNull() && field.options.presence != Presence::Optional) {
        context.Fail("must not be null");
      }
      auto& target = out.*field.member;
      if constexpr (std::is_same_v<typename F::Codec, NoCodec>) {
        DecodeInto(*member, target, context, field.options);
      } else {
        DecodeWith<typename F::Codec>(*member, target, context);
      }
    }
  };
  std::apply([&](const auto&... fields) { (readField(fields), ...); }, table.fields);

  if (!tracks) return;
  std::size_t index = 0;
  for (const Member& member : object) {
    const bool isClaimed = claimed[index++];
    // "$type" is passed over only if it picked this record. In a record read directly it is an
    // ordinary unknown member, refused or kept like the others.
    if (isClaimed || (skipTypeMember && member.key == "$type")) continue;
    if (table.rejectUnknown) {
      context.Fail("unknown key \"" + std::string(Context::ShownKey(member.key)) + "\"");
    }
    std::apply(
        [&](const auto&... fields) {
          // The table is a tuple of different types, so finding the `UnknownMembers` field means
          // visiting each field and letting the others compile to nothing.
          const auto keep = [&](const auto& field) {
            using F = std::remove_cvref_t<decltype(field)>;
            if constexpr (IsUnknownMembers<F>::value) {
              (out.*field.member).Set(member.key, member.value);
            }
          };
          (keep(fields), ...);
        },
        table.fields);
  }
}

// Writes the declared fields in table order, then the unknown members kept from an earlier read.
template <class T>
Value EncodeRecord(const T& in, Context& context) {
  Object object;
  constexpr const auto& table = T::kFields;
  object.Reserve(std::tuple_size_v<std::remove_cvref_t<decltype(table.fields)>>);
  const auto writeField = [&](const auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (!IsUnknownMembers<F>::value) {
      const auto& member = in.*field.member;
      Context::Step step(context, field.key);
      if (IsNullish(member)) {
        // Omission is decided before presence is checked, so a null member that is left out raises
        // no error, even if it is required. With the field at `Default` and the option at `Omit`
        // the key disappears; otherwise null is written if the field is `Optional`, and fails if
        // not.
        const bool omit =
            field.options.nulls == NullWrite::Omit || (field.options.nulls == NullWrite::Default &&
                                                       context.GetOptions().nulls == Nulls::Omit);
        if (omit) return;
        if (field.options.presence != Presence::Optional) {
          context.FailWrite("is required but null");
        }
        object.Set(std::string(field.key), Value());
        return;
      }
      if constexpr (std::is_same_v<typename F::Codec, NoCodec>) {
        object.Set(std::string(field.key), Encode(member, context, field.options));
      } else {
        object.Set(std::string(field.key), EncodeWith<typename F::Codec>(member, context));
      }
    }
  };
  std::apply([&](const auto&... fields) { (writeField(fields), ...); }, table.fields);
  const auto writeUnknown = [&](const auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (IsUnknownMembers<F>::value) {
      for (const Member& member : in.*field.member) {
        // Declared fields have been written by now and win: a kept member "id" is dropped if the
        // record has just written its own "id".
        if (!object.Contains(member.key)) object.Set(member.key, member.value);
      }
    }
  };
  std::apply([&](const auto&... fields) { (writeUnknown(fields), ...); }, table.fields);
  return Value(std::move(object));
}

// Without registered types, or without a "$type" member, the value is read as `I` itself, which is
// possible only if `I` is not abstract. A "$type" that matches no entry fails instead of falling
// back to `I`.
template <class I>
void DecodePointer(const Value& value, std::shared_ptr<I>& out, Context& context) {
  const auto* entries = context.GetOptions().FindTypes(typeid(I));
  if (entries != nullptr && value.IsObject()) {
    if (const Value* typeName = value.AsObject().Find("$type"); typeName != nullptr) {
      // `ReadString` returns a temporary and `TypeNamePart` a view, so the name is copied into a
      // string before the temporary dies.
      const std::string name(TypeNamePart(ReadString(*typeName, context)));
      for (const auto& entry : *entries) {
        if (entry.name == name) {
          // Must come right before `entry.read`, since the next record to be read takes the mark.
          context.MarkTypeMember();
          out = std::static_pointer_cast<I>(entry.read(value, context));
          return;
        }
      }
      FailUnknownType(context, name, entries);
    }
  }
  if constexpr (std::is_abstract_v<I>) {
    FailUnknownType(context, {}, entries);
  } else {
    // The new object is filled before it is assigned, so a failure leaves `out` as it was, and
    // other holders of the old pointer see no change.
    auto made = std::make_shared<I>();
    DecodeInto(value, *made, context);
    out = std::move(made);
  }
}

// Needs a non-null pointer, which `Encode` checks. An object whose class is not registered is
// written as `I`, so members that only the derived class has do not appear.
template <class I>
Value EncodePointer(const std::shared_ptr<I>& in, Context& context) {
  if (const auto* entries = context.GetOptions().FindTypes(typeid(I))) {
    // For a polymorphic `I` this is the class of the object itself; for other types it is just
    // `I`.
    const std::type_info& actual = typeid(*in);
    for (const auto& entry : *entries) {
      if (!SameType(*entry.type, actual)) continue;
      Value written = entry.write(static_cast<const void*>(in.get()), context);
      if (context.GetOptions().writeTypeNames && written.IsObject()) {
        // The object is rebuilt so that "$type" is set ahead of the members, which are moved out
        // of `written`.
        Object typed;
        typed.Set("$type", Value(entry.name));
        for (Member& member : written.AsObject())
          typed.Set(std::move(member.key), std::move(member.value));
        return Value(std::move(typed));
      }
      return written;
    }
  }
  if constexpr (std::is_abstract_v<I>) {
    context.FailWrite("has a type that no converter or registered type writes");
  } else {
    return Encode(*in, context);
  }
}

}  // namespace detail

// The order of the branches matters. Converters go first, so they can replace the form of any
// type, nulls included; a codec goes before `Record`, so a type with both is read by its codec. A
// throw midway leaves `out` partly filled.
template <class T>
void DecodeInto(const Value& value, T& out, Context& context, const FieldOptions& field) {
  if (context.GetOptions().HasConverters()) {
    if (const auto* converter = context.GetOptions().FindConverter(typeid(T))) {
      converter->read(value, &out, context);
      return;
    }
  }
  if constexpr (std::is_same_v<T, Value>) {
    out = value;
  } else if constexpr (std::is_same_v<T, Object>) {
    if (value.IsNull()) {
      // Null reads as an object without members; a target that must tell the two apart has to be a
      // `Value` or an optional.
      out = Object();
    } else if (value.IsObject()) {
      out = value.AsObject();
    } else {
      context.Fail("expected an object, found " + std::string(KindName(value.GetKind())));
    }
  } else if constexpr (detail::IsOptional<T>::value) {
    using V = typename T::value_type;
    // An empty string stands for null where a number, enumeration or date may be absent.
    constexpr bool kEmptyIsNull = std::is_arithmetic_v<V> || std::is_enum_v<V> ||
                                  std::is_same_v<V, Decimal> || std::is_same_v<V, DateTime> ||
                                  std::is_same_v<V, DateTimeOffset>;
    if (value.IsNull() || (kEmptyIsNull && detail::IsNullOrEmptyString(value))) {
      out.reset();
    } else {
      // `emplace` builds a fresh value, so an optional record does not keep old members under
      // `ReadInto`, whereas a plain nested record is updated in place.
      DecodeInto(value, out.emplace(), context, field);
    }
  } else if constexpr (detail::IsSharedPtr<T>::value) {
    if (value.IsNull()) {
      out.reset();
    } else {
      detail::DecodePointer(value, out, context);
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    out = detail::ReadBool(value, context);
  } else if constexpr (std::is_enum_v<T>) {
    out = detail::ReadEnumValue<T>(value, context, field);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    out = static_cast<T>(detail::ReadSigned(value, context, std::numeric_limits<T>::min(),
                                            std::numeric_limits<T>::max()));
  } else if constexpr (std::is_integral_v<T>) {
    out = static_cast<T>(detail::ReadUnsigned(value, context, std::numeric_limits<T>::max()));
  } else if constexpr (std::is_same_v<T, float>) {
    out = detail::ReadFloat(value, context);
  } else if constexpr (std::is_floating_point_v<T>) {
    out = static_cast<T>(detail::ReadDouble(value, context));
  } else if constexpr (std::is_same_v<T, std::string>) {
    out = detail::ReadString(value, context);
  } else if constexpr (HasCodec<T>) {
    out = Codec<T>::Read(value, context);
  } else if constexpr (Record<T>) {
    if (value.IsNull()) {
      // Null resets the whole record to its defaults, unlike an empty object, which leaves the
      // members that it does not mention.
      out = T{};
    } else {
      detail::DecodeRecord(value, out, context);
    }
  } else if constexpr (detail::MapLike<T> || detail::PairSequence<T>) {
    // Maps and lists are replaced, never merged, when reading into an existing object.
    out.clear();
    if (value.IsNull()) return;
    if (!value.IsObject()) {
      context.Fail("expected an object, found " + std::string(KindName(value.GetKind())));
    }
    for (const Member& member : value.AsObject()) {
      Context::Step step(context, member.key);
      if constexpr (detail::MapLike<T>) {
        // The key is read while its step is on the path, so a key that does not parse is reported
        // under its own name.
        auto key = detail::ReadKey<typename T::key_type>(member.key, context);
        // If two member names read to the same key, the later value replaces the earlier one. The
        // pair sequence below appends both.
        out.insert_or_assign(std::move(key),
                             Decode<typename T::mapped_type>(member.value, context, field));
      } else {
        using K = typename T::value_type::first_type;
        using V = typename T::value_type::second_type;
        auto key = detail::ReadKey<K>(member.key, context);
        out.emplace_back(std::move(key), Decode<V>(member.value, context, field));
      }
    }
  } else if constexpr (detail::Sequence<T>) {
    out.clear();
    if (value.IsNull()) return;
    if (!value.IsArray()) {
      context.Fail("expected an array, found " + std::string(KindName(value.GetKind())));
    }
    std::size_t index = 0;
    for (const Value& element : value.AsArray()) {
      Context::Step step(context, index++);
      detail::RefuseNullItem<typename T::value_type>(element, context);
      // The field's options go along to each item, so a rule such as `exactEnumNames` also holds
      // for a list of enumerations.
      out.insert(out.end(), Decode<typename T::value_type>(element, context, field));
    }
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type: give it kFields or a json::Codec");
  }
}

// Follows the same order of branches as `DecodeInto`, so that a type is written in the form in
// which it is read.
template <class T>
Value Encode(const T& in, Context& context, const FieldOptions& field) {
  if (context.GetOptions().HasConverters()) {
    if (const auto* converter = context.GetOptions().FindConverter(typeid(T))) {
      // A converter may be registered for reading only; the type then falls through to its
      // built-in form.
      if (converter->write) return converter->write(&in, context);
    }
  }
  if constexpr (std::is_same_v<T, Value>) {
    return in;
  } else if constexpr (std::is_same_v<T, Object>) {
    return Value(in);
  } else if constexpr (detail::IsOptional<T>::value) {
    return in ? Encode(*in, context, field) : Value();
  } else if constexpr (detail::IsSharedPtr<T>::value) {
    return in ? detail::EncodePointer(in, context) : Value();
  } else if constexpr (std::is_same_v<T, bool>) {
    return Value(in);
  } else if constexpr (std::is_enum_v<T>) {
    return detail::WriteEnumValue(in, context, field);
  } else if constexpr (std::is_integral_v<T>) {
    // Applies to items and map values as well, since `field` is passed down: a list holding 1 and
    // 2 becomes ["1", "2"].
    if (field.numberAsString) return Value(std::to_string(in));
    if constexpr (std::is_signed_v<T>) {
      return Value(static_cast<long long>(in));
    } else {
      return Value(static_cast<unsigned long long>(in));
    }
  } else if constexpr (std::is_same_v<T, float>) {
    return detail::WriteFloat(in, context);
  } else if constexpr (std::is_floating_point_v<T>) {
    return detail::WriteDouble(static_cast<double>(in), context);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Value(in);
  } else if constexpr (HasCodec<T>) {
    return Codec<T>::Write(in, context);
  } else if constexpr (Record<T>) {
    return detail::EncodeRecord(in, context);
  } else if constexpr (detail::MapLike<T> || detail::PairSequence<T>) {
    Object object;
    for (const auto& [key, element] : in) {
      std::string text = detail::WriteKey(key);
      Context::Step step(context, text);
      object.Set(std::move(text), Encode(element, context, field));
    }
    return Value(std::move(object));
  } else if constexpr (detail::Sequence<T>) {
    Array array;
    std::size_t index = 0;
    for (const auto& element : in) {
      Context::Step step(context, index++);
      array.push_back(Encode(element, context, field));
    }
    return Value(std::move(array));
  } else {
    static_assert(sizeof(T) == 0, "no JSON form for this type: give it kFields or a json::Codec");
  }
}

// Wraps the typed functions so that converters of all types can share one table. The `void*`
// arguments must point to exactly a `T`, which holds because `DecodeInto` and `Encode` look
// converters up by `typeid(T)`.
template <class T>
Options& Options::AddConverter(std::function<T(const Value&, Context&)> read,
                               std::function<Value(const T&, Context&)> write) {
  Converter converter;
  converter.read = [read = std::move(read)](const Value& value, void* out, Context& context) {
    *static_cast<T*>(out) = read(value, context);
  };
  // An empty `std::function` would throw when called. Leaving `converter.write` unset lets
  // `Encode` see that there is nothing to call.
  if (write) {
    converter.write = [write = std::move(write)](const void* in, Context& context) {
      return write(*static_cast<const T*>(in), context);
    };
  }
  AddConverter(typeid(T), std::move(converter));
  return *this;
}

// Registers `Concrete` as a choice for pointers to `Interface`; without a name, its record name
// serves as the "$type" text.
template <class Interface, class Concrete>
Options& Options::AddType(std::string name) {
  static_assert(std::is_base_of_v<Interface, Concrete>,
                "a registered type implements the interface");
  if (name.empty()) name = std::string(RecordName<Concrete>());
  // Keeping the address is sound because `type_info` objects live until the program ends.
  TypeEntry entry{std::move(name), &typeid(Concrete), {}, {}};
  entry.read = [](const Value& value, Context& context) -> std::shared_ptr<void> {
    auto made = std::make_shared<Concrete>();
    DecodeInto(value, *made, context);
    // The cast to `Interface` comes before the type is erased, because `DecodePointer` turns the
    // `void` pointer back into `Interface`. With several bases the two addresses can differ.
    return std::static_pointer_cast<Interface>(made);
  };
  entry.write = [](const void* in, Context& context) {
    // Goes back the same way: first to `Interface`, the type that `EncodePointer` erased, then
    // down to `Concrete`. `EncodePointer` has compared the types by then, so the downcast fits.
    const auto& record = static_cast<const Concrete&>(*static_cast<const Interface*>(in));
    return Encode(record, context);
  };
  AddType(typeid(Interface), std::move(entry));
  return *this;
}

// Whole documents.

template <class T>
void FromValueInto(const Value& value, T& out, const Options& options = {}) {
  // Null is not refused here as it is in `FromValue`: a record passed as `out` is reset to its
  // defaults.
  Context context(options, RecordName<T>());
  DecodeInto(value, out, context);
}

template <class T>
T FromValue(const Value& value, const Options& options = {}) {
  Context context(options, RecordName<T>());
  if constexpr (Record<T>) {
    // Without this check `DecodeInto` would turn a null document into a default record, and the
    // caller could not tell it from real data.
    if (value.IsNull()) context.Fail("expected an object, found null");
  }
  return Decode<T>(value, context);
}

template <class T>
Value ToValue(const T& in, const Options& options = {}) {
  Context context(options, RecordName<T>());
  return Encode(in, context);
}

// Throws `SyntaxError` for empty text; a record must not be null.
template <class T>
T Read(std::string_view text, const Options& options = {}) {
  return FromValue<T>(Parse(text, options.source), options);
}

// None for empty or blank text and for null.
template <class T>
std::optional<T> ReadOrAbsent(std::string_view text, const Options& options = {}) {
  auto value = ParseOrAbsent(text, options.source);
  // Null has to be caught before `FromValue`, which throws on it for a record.
  if (!value || value->IsNull()) return std::nullopt;
  return FromValue<T>(*value, options);
}

// Reads into an existing object: members that the text does not have keep their values.
template <class T>
void ReadInto(std::string_view text, T& out, const Options& options = {}) {
  FromValueInto(Parse(text, options.source), out, options);
}

template <class T>
std::string Write(const T& in, const Options& options = {}) {
  // `options.nulls` has already been applied to record members in `EncodeRecord`. Nulls still in
  // the value, such as list items, map values and members of free values, are meant to appear, so
  // `Nulls::Write` is passed.
  return Write(ToValue(in, options), options.format, Nulls::Write);
}

}  // namespace qm::json

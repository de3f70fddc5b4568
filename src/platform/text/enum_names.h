#pragma once

// One name table per enumeration, in place of reflection. Logs, JSON and settings print and read
// enumerations through it. Any thread; the tables are constant.
//
// Name an enumeration beside its definition, in the same namespace (or as a friend in its class):
//
//   enum class Channel { Google = 1, Apple = 2 };
//   QM_ENUM_NAMES(Channel, Google, Apple)
//
// (`QM_FRIEND_ENUM_NAMES` inside the class for an enumeration nested in one), or, when a name is
// not a C++ identifier, write the table by hand:
//
//   constexpr auto EnumNamesOf(Channel) {
//     return std::to_array<qm::EnumEntry<Channel>>({{Channel::Google, "google-play"}});
//   }
//
// A value without a name prints as its number, and its number parses back to it.

#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qm {

template <class E>
struct EnumEntry {
  E value;
  std::string_view name;
};

namespace detail {

// Splits the stringised list "A, B, C" into names, in order.
template <class E, std::size_t N>
constexpr std::array<EnumEntry<E>, N> MakeEnumTable(std::string_view names,
                                                    const std::array<E, N>& values) {
  std::array<EnumEntry<E>, N> table{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < N; ++i) {
    std::size_t end = names.find(',', at);
    if (end == std::string_view::npos) end = names.size();
    std::string_view name = names.substr(at, end - at);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\n'))
      name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\n'))
      name.remove_suffix(1);
    table[i] = {values[i], name};
    at = end + 1;
  }
  return table;
}

}  // namespace detail

// The table of `E`: specialise `EnumNames<E>` with a `kEntries` array, or give `E` an
// `EnumNamesOf(E)` found by argument lookup. An enumeration with neither has no table.
template <class E, class = void>
struct EnumNames {};

template <class E>
struct EnumNames<E, std::void_t<decltype(EnumNamesOf(E{}))>> {
  static constexpr auto kEntries = EnumNamesOf(E{});
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::kEntries; };

// Every named value, in table order.
template <NamedEnum E>
constexpr std::span<const EnumEntry<E>> EnumEntries() {
  return std::span<const EnumEntry<E>>(EnumNames<E>::kEntries);
}

template <NamedEnum E>
constexpr std::optional<std::string_view> FindEnumName(E value) {
  for (const auto& entry : EnumNames<E>::kEntries) {
    if (entry.value == value) return entry.name;
  }
  return std::nullopt;
}

template <NamedEnum E>
constexpr bool IsDefinedEnum(E value) {
  return FindEnumName(value).has_value();
}

// The value's name, or its decimal number when it has none.
template <NamedEnum E>
std::string EnumName(E value) {
  if (auto name = FindEnumName(value)) return std::string(*name);
  return std::to_string(static_cast<std::underlying_type_t<E>>(value) + 0);
}

// `text` (white space around it ignored) as a name, exact first, then ignoring ASCII and Unicode
// case when `ignoreCase`; else as a decimal number in the range of the underlying type, named or
// not. Nothing else parses.
template <NamedEnum E>
std::optional<E> ParseEnum(std::string_view text, bool ignoreCase = false);

namespace detail {
std::string_view TrimForEnum(std::string_view text);
bool EqualsIgnoreCaseForEnum(std::string_view a, std::string_view b);
}  // namespace detail

template <NamedEnum E>
std::optional<E> ParseEnum(std::string_view text, bool ignoreCase) {
  text = detail::TrimForEnum(text);
  if (text.empty()) return std::nullopt;
  for (const auto& entry : EnumNames<E>::kEntries) {
    if (entry.name == text) return entry.value;
  }
  if (ignoreCase) {
    for (const auto& entry : EnumNames<E>::kEntries) {
      if (detail::EqualsIgnoreCaseForEnum(entry.name, text)) return entry.value;
    }
  }
  using U = std::underlying_type_t<E>;
  std::string_view digits = text;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-') return std::nullopt;
  }
  // Wide enough for a char-sized underlying type, which from_chars would read as a character.
  using Wide = std::conditional_t<std::is_signed_v<U>, std::int64_t, std::uint64_t>;
  Wide number{};
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (!std::in_range<U>(number)) return std::nullopt;
  return static_cast<E>(static_cast<U>(number));
}

}  // namespace qm

// Defines `EnumNamesOf(Type)` from the listed value names; each name is also its text.
#define QM_ENUM_NAMES(Type, ...)                                                                \
  [[maybe_unused]] constexpr auto EnumNamesOf(Type) {                                           \
    using enum Type;                                                                            \
    return ::qm::detail::MakeEnumTable<Type>(#__VA_ARGS__, std::to_array<Type>({__VA_ARGS__})); \
  }

// The same for an enumeration nested in a class; write it inside the class.
#define QM_FRIEND_ENUM_NAMES(Type, ...)                                                         \
  friend constexpr auto EnumNamesOf(Type) {                                                     \
    using enum Type;                                                                            \
    return ::qm::detail::MakeEnumTable<Type>(#__VA_ARGS__, std::to_array<Type>({__VA_ARGS__})); \
  }

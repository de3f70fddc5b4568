#pragma once

// Run-time composite formatting: "{0}", "{1,-8}", "{0:F2}", "{{" and "}}". Patterns come from
// translations and servers, so a malformed one never throws: `Format` keeps each malformed or
// out-of-range placeholder as it stands and formats the rest. Unused arguments are ignored.
//
// Arguments print as peers print them: Booleans "True"/"False", floats in their shortest form,
// named enumerations by name (else their number), a pair as "(True, text)", an absent optional
// as "", and any type with a `ToString()` member through it. Numbers take the culture given
// (invariant by default). Format items: D[n], X[n]/x[n], F[n], N[n], E[n], P[n], G, R and custom
// "0.00"/"#,##0" for numbers; a type with `Format(pattern)` as well as `ToString()` (dates) gets
// its item passed to `Format` ("{0:yyyy-MM-dd}"). Any thread.

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/text/culture.h"
#include "platform/text/decimal.h"
#include "platform/text/enum_names.h"

namespace qm::text {

class FormatArg {
 public:
  FormatArg(bool value) : value_(value) {}                  // NOLINT(google-explicit-constructor)
  FormatArg(char value) : value_(std::string(1, value)) {}  // NOLINT
  FormatArg(const char* value) : value_(std::string(value ? value : "")) {}  // NOLINT
  FormatArg(std::string_view value) : value_(std::string(value)) {}          // NOLINT
  FormatArg(const std::string& value) : value_(value) {}                     // NOLINT
  FormatArg(const std::optional<std::string>& value)                         // NOLINT
      : value_(value ? *value : std::string()) {}
  FormatArg(double value) : value_(value) {}          // NOLINT
  FormatArg(float value) : value_(value) {}           // NOLINT
  FormatArg(const Decimal& value) : value_(value) {}  // NOLINT
  template <std::signed_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T value) : value_(static_cast<std::int64_t>(value)) {}  // NOLINT
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  FormatArg(T value) : value_(static_cast<std::uint64_t>(value)) {}  // NOLINT
  template <class E>
    requires std::is_enum_v<E>
  FormatArg(E value) : value_(EnumText(value)) {}  // NOLINT
  template <class T>
    requires requires(const T& t) {
      { t.ToString() } -> std::convertible_to<std::string>;
    } && (!requires(const T& t, std::string_view pattern) {
               { t.Format(pattern) } -> std::convertible_to<std::string>;
             })
  FormatArg(const T& value) : value_(std::string(value.ToString())) {}  // NOLINT
  template <class T>
    requires requires(const T& t, std::string_view pattern) {
      { t.ToString() } -> std::convertible_to<std::string>;
      { t.Format(pattern) } -> std::convertible_to<std::string>;
    }
  FormatArg(const T& value)  // NOLINT
      : value_(Patterned([value](std::string_view pattern) {
          return pattern.empty() ? std::string(value.ToString())
                                 : std::string(value.Format(pattern));
        })) {}
  template <class A, class B>
  FormatArg(const std::pair<A, B>& value)  // NOLINT
      : value_("(" + FormatArg(value.first).ToString() + ", " + FormatArg(value.second).ToString() +
               ")") {}

  // The argument with format item `spec` ("" for none); nothing when the item does not suit it.
  std::optional<std::string> Apply(std::string_view spec, const CultureInfo& culture) const;
  std::string ToString(const CultureInfo& culture = CultureInfo::Invariant()) const;

 private:
  template <class E>
  static std::string EnumText(E value) {
    if constexpr (NamedEnum<E>) {
      return EnumName(value);
    } else {
      return std::to_string(static_cast<std::underlying_type_t<E>>(value) + 0);
    }
  }

  // A value that takes its own format item.
  using Patterned = std::function<std::string(std::string_view pattern)>;

  std::variant<bool, std::int64_t, std::uint64_t, double, float, Decimal, std::string, Patterned>
      value_;
};

// The pattern with its placeholders replaced; nothing when any placeholder is malformed or
// names a missing argument.
std::optional<std::string> TryFormatList(std::string_view pattern, std::span<const FormatArg> args,
                                         const CultureInfo& culture = CultureInfo::Invariant());
// Never fails: malformed and out-of-range placeholders stay as written.
std::string FormatList(std::string_view pattern, std::span<const FormatArg> args,
                       const CultureInfo& culture = CultureInfo::Invariant());

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(false)};
  return FormatList(pattern, std::span<const FormatArg>(list, sizeof...(Args)));
}

template <class... Args>
std::string FormatIn(const CultureInfo& culture, std::string_view pattern, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(false)};
  return FormatList(pattern, std::span<const FormatArg>(list, sizeof...(Args)), culture);
}

// One value as `Format("{0}", value)` prints it.
template <class T>
std::string ToText(const T& value) {
  return FormatArg(value).ToString();
}

}  // namespace qm::text

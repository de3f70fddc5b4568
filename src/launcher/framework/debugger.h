#pragma once

// The launcher's tagged console logger. Each line is "[tag] text"; a `toggle` of false writes
// nothing. Callers pass their own tag and switch (the states keep `kTag` and `kEnableLog`); the
// framework itself writes with "E" for errors and "I" for information. Stateless: any thread may
// call it (the unpack worker does), and the line goes to the runtime's console at once.

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/console.h"
#include "platform/base/errors.h"

namespace Builtin::Log {

class Debugger {
 public:
  // `info` may be text, a number, an exception (its full text) or anything with `ToString()`.
  template <class T>
  static void Info(const T& info, std::string_view tag, bool toggle = true) {
    if (toggle) Write(qm::LogKind::Log, Text(info), tag);
  }
  template <class T>
  static void Warning(const T& info, std::string_view tag, bool toggle = true) {
    if (toggle) Write(qm::LogKind::Warning, Text(info), tag);
  }
  template <class T>
  static void Error(const T& info, std::string_view tag, bool toggle = true) {
    if (toggle) Write(qm::LogKind::Error, Text(info), tag);
  }
  // As `Info`, in debug builds only; other builds drop the call.
  template <class T>
  static void Log(const T& info, std::string_view tag, bool toggle = true) {
#ifndef NDEBUG
    Info(info, tag, toggle);
#else
    (void)info;
    (void)tag;
    (void)toggle;
#endif
  }

  static std::string GreenLog(std::string_view str);
  static std::string CyanLog(std::string_view str);
  static std::string RedLog(std::string_view str);
  static std::string YellowLog(std::string_view str);

  // Profiler markers; this build has no profiler, so they do nothing.
  static void BeginSample(std::string_view name) { (void)name; }
  static void EndSample() {}

  // "[tag] text".
  static std::string Line(std::string_view text, std::string_view tag);

  template <class T>
  static std::string Text(const T& info) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(info));
    } else if constexpr (std::is_same_v<T, std::exception_ptr>) {
      return qm::DescribeException(info);
    } else if constexpr (std::is_base_of_v<std::exception, T>) {
      return ExceptionText(info);
    } else if constexpr (std::is_same_v<T, bool>) {
      return info ? "True" : "False";
    } else if constexpr (std::is_arithmetic_v<T>) {
      return std::to_string(info);
    } else {
      return info.ToString();
    }
  }

 private:
  static void Write(qm::LogKind kind, const std::string& text, std::string_view tag);
  static std::string ExceptionText(const std::exception& error);
};

}  // namespace Builtin::Log

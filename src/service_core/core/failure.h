#pragma once

// The usual error value of a result: a kind (most modules use a small enumeration of their own),
// a description, extra facts and the exception that caused it. A plain value; any thread.

#include <exception>
#include <map>
#include <optional>
#include <string>

#include "service_core/core/result.h"

namespace Quillmarsh::Services::Core {

template <class TE>
struct Failure {
  TE Error{};
  std::optional<std::string> Description{};
  std::optional<std::map<std::string, std::string>> Details{};
  std::exception_ptr Exception{};

  // "Error: <kind>", then the description, the details and the exception when present.
  std::string ToString() const {
    std::string text = "Error: " + detail::ErrorText(Error);
    if (Description) text += ", Description: " + *Description;
    if (Details) {
      text += ", Details: {";
      bool first = true;
      for (const auto& [key, value] : *Details) {
        text += (first ? "" : ", ") + key + ": " + value;
        first = false;
      }
      text += "}";
    }
    if (Exception) text += ", Exception: " + detail::ErrorText(Exception);
    return text;
  }
};

}  // namespace Quillmarsh::Services::Core

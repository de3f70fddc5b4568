#pragma once

// A Java exception that reached C++: the bridge clears it on the Java side and throws this in its
// place, on the thread that made the call. `what()` reads "class: message".

#include <optional>
#include <stdexcept>
#include <string>

namespace qm::java {

class JavaException : public std::runtime_error {
 public:
  // `className` is the binary name, such as "java.lang.IllegalStateException". A Java exception
  // without a message has none here either.
  JavaException(std::string className, std::optional<std::string> message);

  const std::string& ClassName() const { return className_; }
  // The exception's message, empty when it has none.
  std::string Message() const { return message_.value_or(std::string()); }
  bool HasMessage() const { return message_.has_value(); }

 private:
  std::string className_;
  std::optional<std::string> message_;
};

}  // namespace qm::java

#include "platform/java/java_exception.h"

#include <utility>

namespace qm::java {

namespace {

std::string Describe(const std::string& className, const std::optional<std::string>& message) {
  return message ? className + ": " + *message : className;
}

}  // namespace

JavaException::JavaException(std::string className, std::optional<std::string> message)
    : std::runtime_error(Describe(className, message)),
      className_(std::move(className)),
      message_(std::move(message)) {}

}  // namespace qm::java

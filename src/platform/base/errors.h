#pragma once

// Exceptions that every layer throws. A missing object throws `MissingObjectError`; it is never
// undefined behaviour. Thrown and caught on any thread.

#include <stdexcept>
#include <string>

namespace qm {

// A programming error: the call is not valid in the object's current state.
class InvalidOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// An argument is out of range or malformed. The message names the argument.
class ArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// An object, engine object, slot or key that the caller reads through is not there.
class MissingObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The operation exists in the interface but this implementation or platform has none.
class NotImplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Text of the exception held in `error`, for logs: "what()" for standard exceptions.
std::string DescribeException(const std::exception_ptr& error);

}  // namespace qm

#pragma once

// What loading a game module and finding its entry can throw. Thrown and caught on any thread.

#include <stdexcept>

#include "platform/base/errors.h"

namespace qm::loader {

// The bytes are no module this process can load: not ELF, another machine, cut short, or
// refused by the dynamic loader. The message names the module and the cause.
class ModuleLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The module has no symbol at all of the entry's class.
class MissingTypeError : public MissingObjectError {
 public:
  using MissingObjectError::MissingObjectError;
};

// The class is there, but not its entry method of the expected shape.
class MissingMethodError : public MissingObjectError {
 public:
  using MissingObjectError::MissingObjectError;
};

}  // namespace qm::loader

#pragma once

// Two files each hold a singleton class `Twin` and a message `TwinNote` in an unnamed
// namespace: same names, different types. Each file offers the same operations on its own.

#include <memory>
#include <string>

namespace Builtin::Tests::Twins {

struct TwinOps {
  // "made" when this file's Twin was created now, else the failure's text.
  std::string (*create)();
  // This file's Twin's own mark, or "none" when the registry has none of its type.
  std::string (*markOf)();
  // Listens to this file's TwinNote; counts what it hears.
  void (*listen)(int* heard);
  // Sends this file's TwinNote; whether anybody listened.
  bool (*send)();
  // Adds a listener through an event group that the file keeps until `leave`.
  void (*join)(int* heard);
  void (*leave)();
};

TwinOps FirstFileTwins();
TwinOps SecondFileTwins();

}  // namespace Builtin::Tests::Twins

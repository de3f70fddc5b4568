// A file of its own with a slot type that has the same name as one in runtime_test.cpp, each in
// its file's unnamed namespace.

#include <string>

#include "platform/base/runtime.h"

namespace qm {
namespace {

struct LocalCounter {
  int value = 100;
};

}  // namespace

int& OtherFilesLocalCounter(Runtime& runtime) {
  return runtime.Get<LocalCounter>().value;
}

// A type local to a function of this file alone, and a type without a name: runtime_test.cpp
// declares the same, of the same names.
static std::string& CounterOfAStaticFunction(Runtime& runtime) {
  struct Counter {
    std::string value = "other file's";
  };
  return runtime.Get<Counter>().value;
}

static struct {
  std::string value = "other file's";
} gUnnamedCounter;

std::string& OtherFilesStaticFunctionCounter(Runtime& runtime) {
  return CounterOfAStaticFunction(runtime);
}

std::string& OtherFilesUnnamedCounter(Runtime& runtime) {
  return runtime.Get<decltype(gUnnamedCounter)>().value;
}

}  // namespace qm

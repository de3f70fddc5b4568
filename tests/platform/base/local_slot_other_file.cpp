// A file of its own with a slot type that has the same name as one in runtime_test.cpp, each in
// its file's unnamed namespace.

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

}  // namespace qm

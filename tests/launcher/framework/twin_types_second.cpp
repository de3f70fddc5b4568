// One of the two files of twin_types.h.

#include "twin_types_file.h"

namespace Builtin::Tests::Twins {

TwinOps SecondFileTwins() {
  return ThisFileTwins("second", 2);
}

}  // namespace Builtin::Tests::Twins

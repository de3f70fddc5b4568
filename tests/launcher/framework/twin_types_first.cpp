// One of the two files of twin_types.h.

#include "twin_types_file.h"

namespace Builtin::Tests::Twins {

TwinOps FirstFileTwins() {
  return ThisFileTwins("first", 1);
}

}  // namespace Builtin::Tests::Twins

// One of the two files of twin_listeners.h.

namespace {
constexpr const char* kThisFile = "second";
}  // namespace

#include "twin_listeners_file.h"

namespace Quillmarsh::Privacy::testing {

std::uint64_t AddSecondFilesListener(HyperLinkRich& link, std::vector<std::string>* clicks) {
  return AddThisFilesListener(link, clicks);
}

}  // namespace Quillmarsh::Privacy::testing

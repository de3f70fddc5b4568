#pragma once

// The body of each file of twin_listeners.h: the including file defines `kThisFile` first.

#include "twin_listeners.h"

namespace Quillmarsh::Privacy::testing {
namespace {

std::uint64_t AddThisFilesListener(HyperLinkRich& link, std::vector<std::string>* clicks) {
  return link.AddHyperLinkClickListener(
      [clicks](const HyperlinkInfoRich&) { clicks->push_back(kThisFile); }, nullptr);
}

}  // namespace
}  // namespace Quillmarsh::Privacy::testing

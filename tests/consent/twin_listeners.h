#pragma once

// Two files each add a click listener from a function of the same name in an unnamed namespace:
// lambdas of one name, two types. Each listener records its file's mark in `clicks`.

#include <cstdint>
#include <string>
#include <vector>

#include "consent/hyper_link_rich.h"

namespace Quillmarsh::Privacy::testing {

std::uint64_t AddFirstFilesListener(HyperLinkRich& link, std::vector<std::string>* clicks);
std::uint64_t AddSecondFilesListener(HyperLinkRich& link, std::vector<std::string>* clicks);

}  // namespace Quillmarsh::Privacy::testing

#pragma once

// The random part of a temporary sibling's name (".<name>.tmp-<suffix>", ".<name>.staging-..."):
// twelve hexadecimal digits from the system's random source. Callers still create with O_EXCL or
// retry, as two processes may meet. Any thread.

#include <string>

namespace qm::files {

std::string RandomNameSuffix();

}  // namespace qm::files

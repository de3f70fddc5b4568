#pragma once

// Moves a damaged file out of its readers' way without losing it: it is renamed to the first free
// sibling name "<name>.damaged", "<name>.damaged-1", ... Any thread; one writer of the file at a
// time.

#include <filesystem>
#include <system_error>

namespace qm::files {

// The name that `file` now has; on failure `error` says why and the file stays where it was.
std::filesystem::path SetAside(const std::filesystem::path& file, std::error_code& error);

}  // namespace qm::files

#pragma once

// The processes of this machine, as the /proc folder lists them.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qm::sandbox {

// The processes whose command line has `argument` as one whole argument, this one left out. A
// process that ends while it is looked at, or whose command line cannot be read, is not among
// them. `processes` is the folder that lists them, a folder per process named by its pid.
std::vector<pid_t> ProcessesRunningWith(const std::string& argument,
                                        const std::filesystem::path& processes = "/proc");

}  // namespace qm::sandbox

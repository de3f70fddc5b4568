#pragma once

// Path helpers of the hot-fix folder: the launcher speaks of device paths
// ("/data/data/<package>/files/..."), and the disk is reached through their host paths below the
// device folder. Any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace Builtin::Common::Util {

// `a` joined with `b` by one "/".
std::string JoinPath(std::string_view a, std::string_view b);

// The host path of a device path (a "file://" URL is taken as its path). Throws
// `qm::files::PathError` for one that would leave the device.
std::filesystem::path HostPath(std::string_view devicePath);

}  // namespace Builtin::Common::Util

/*
 * Builds the message as the path, a colon and the reason.
 */
#include "platform/files/file_error.h"

namespace qm::files {

FileError::FileError(const std::filesystem::path& path, const std::string& what)
    : std::runtime_error(path.string() + ": " + what), path_(path) {}

}  // namespace qm::files

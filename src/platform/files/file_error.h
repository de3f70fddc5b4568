#pragma once

// Errors of the file layer. `FileError` is an input or output failure and names the file;
// `PathError` is a path that the layer refuses (one that climbs out of its root, or is not the
// kind of path expected) and names the path. Thrown and caught on any thread.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/base/errors.h"

namespace qm::files {

class FileError : public std::runtime_error {
 public:
  FileError(const std::filesystem::path& path, const std::string& what);
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class PathError : public ArgumentError {
 public:
  using ArgumentError::ArgumentError;
};

}  // namespace qm::files

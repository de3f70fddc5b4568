#pragma once

// JSON files: read whole, with the file named in every error. Any thread; the call blocks on the
// file system, so keep it off the main thread for anything but small local files.

#include <filesystem>
#include <string>

#include "platform/json/binder.h"
#include "platform/json/parser.h"

namespace qm::json {

// The whole file as text; throws `MissingObjectError` when it does not exist and
// `std::runtime_error` when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);

// The file's JSON.
Value ParseFile(const std::filesystem::path& path);

// The file's record.
template <class T>
T ReadFile(const std::filesystem::path& path, Options options = {}) {
  if (options.source.empty()) options.source = path.string();
  return Read<T>(ReadTextFile(path), options);
}

}  // namespace qm::json

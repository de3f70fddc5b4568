#pragma once

// Sizes of files and folders, by device path, and the MD5 of a file. Any thread; blocking.

#include <cstdint>
#include <string>

namespace Builtin::Common::Util {

class FileHelper {
 public:
  // A folder's `Calculate`, a file's length in bytes, 0 for anything else.
  static std::int64_t CalculateSize(const std::string& path);
  // The files directly in `folder` plus each sub-folder's `Calculate`.
  static std::int64_t Calculate(const std::string& folder);
};

class MD5 {
 public:
  // 32 upper-case hexadecimal digits; empty for a missing file. Reads the file in pieces.
  static std::string GetHashFromFile(const std::string& path);
};

}  // namespace Builtin::Common::Util

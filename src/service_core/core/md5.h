#pragma once

// MD5 texts of the SDK: lower-case hexadecimal (at least 32 digits) or Base64, after a number of
// passes (each hashes the previous digest; 0 passes leave the input). Any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Quillmarsh::Services::Core {

class MD5 {
 public:
  static std::string GetHashFromBytes(std::span<const std::uint8_t> bytes, int hashTime);
  static std::string GetHashFromString(std::string_view text, int hashTime);
  // "" when there is no such file; `path` is a device path.
  static std::string GetHashFromFile(const std::string& path, int hashTime);
  // Base64 of the result with its last `padLeft` characters removed; `ArgumentError` unless
  // `padLeft` lies between 0 and the text's length.
  static std::string GetBase64HashFromBytes(std::span<const std::uint8_t> bytes, int hashTime,
                                            int padLeft);
  static std::string GetBase64HashFromString(std::string_view text, int hashTime, int padLeft);
};

}  // namespace Quillmarsh::Services::Core

#pragma once

// Repeated MD5 digests as lower-case hexadecimal or Base64 text: the device id is the Base64 of a
// double digest. A `hashTime` of 0 or less digests nothing and writes the bytes themselves. File
// paths are device paths. Stateless; any thread. Failures (a `padLeft` longer than the text, an
// unreadable file) throw.

#include <span>
#include <string>
#include <string_view>

namespace ZaraDuz::Utils::CommonUtils {

class MD5 {
 public:
  // Two lower-case digits a byte, filled on the left with "0" up to 32 characters.
  static std::string GetHashFromBytes(std::span<const std::uint8_t> originBytes, int hashTime);
  static std::string GetHashFromString(std::string_view data, int hashTime);
  // Empty text when the file does not exist.
  static std::string GetHashFromFile(std::string_view filePath, int hashTime);

  // Standard Base64 with its last `padLeft` characters dropped (2 drops the "==" of a digest).
  static std::string GetBase64HashFromBytes(std::span<const std::uint8_t> bytes, int hashTime,
                                            int padLeft);
  static std::string GetBase64HashFromString(std::string_view data, int hashTime, int padLeft);
};

}  // namespace ZaraDuz::Utils::CommonUtils

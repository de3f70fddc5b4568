#pragma once

// Uploads one file as a multipart form ("file", with the file's name after its last "\") and
// answers the server's reply text. It blocks its caller, so call it off the main thread. Every
// failure (the file, the connection, an error status) is thrown; there is no retry.

#include <string>
#include <string_view>

namespace ZaraDuz::Util {

class HttpUpload {
 public:
  // `path` is a device path.
  static std::string Upload(const std::string& url, std::string_view path);
  // The body `Upload` sends, for a boundary and the file's bytes.
  static std::string MultipartBody(std::string_view boundary, std::string_view fileName,
                                   std::string_view bytes);
};

}  // namespace ZaraDuz::Util

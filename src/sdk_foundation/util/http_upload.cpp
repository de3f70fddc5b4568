/*
 * Reads the whole file into memory, wraps it as the single part of a multipart form, posts it and
 * hands back the reply text. The boundary made in `Upload` goes into both the header and the body,
 * and the two must match for the server to find the part.
 */
#include "sdk_foundation/util/http_upload.h"

#include <cstdint>
#include <memory>

#include "platform/http/cookie_jar.h"
#include "platform/http/http_client.h"
#include "platform/http/http_errors.h"
#include "platform/time/date_time.h"
#include "sdk_foundation/util/file_util.h"

namespace ZaraDuz::Util {
namespace {

// Takes digits from the low end and puts each in front: 255 gives F, then F again, so "FF". The
// loop body runs once even for zero, which gives "0".
std::string UpperHex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

}  // namespace

std::string HttpUpload::MultipartBody(std::string_view boundary, std::string_view fileName,
                                      std::string_view bytes) {
  std::string body;
  // The extra 256 bytes leave room for the text around the file; a longer name or boundary only
  // makes the string grow.
  body.reserve(bytes.size() + 256);
  body += "\r\n--";
  body += boundary;
  body += "\r\n";
  body += "Content-Disposition:form-data;name=\"file\";filename=\"";
  body += fileName;
  body += "\"\r\n";
  body += "Content-Type:application/octet-stream\r\n\r\n";
  body += bytes;
  // This line break belongs to the delimiter, not to the file's bytes. The two dashes after the
  // boundary close the form.
  body += "\r\n--";
  body += boundary;
  body += "--\r\n";
  return body;
}

std::string HttpUpload::Upload(const std::string& url, std::string_view path) {
  const auto bytes = FileUtil::ReadByte(path);
  const auto boundary = UpperHex(static_cast<std::uint64_t>(qm::DateTime::Now().Ticks()));
  const auto slash = path.rfind('\\');
  // "a\b.txt" is sent as "b.txt"; a path without a backslash is sent whole.
  const auto fileName = slash == std::string_view::npos ? path : path.substr(slash + 1);

  qm::http::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers.Add("Content-Type", "multipart/form-data;charset=utf-8;boundary=" + boundary);
  request.body =
      MultipartBody(boundary, fileName,
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

  qm::http::HttpClientOptions options;
  // The client and its cookie jar are made for this one upload, so no cookies carry over to the
  // next.
  options.cookies = std::make_shared<qm::http::CookieJar>();
  auto client = qm::http::HttpClient::Create(std::move(options));
  auto response = client->Send(std::move(request));
  // An error status comes back from `Send` as an ordinary response, so it is turned into an
  // exception here.
  if (!response.IsSuccessStatus()) {
    throw qm::http::HttpRequestError(qm::http::FailureKind::Status,
                                     "The upload to " + url + " was answered " +
                                         std::to_string(response.statusCode) + " (" +
                                         qm::http::StatusName(response.statusCode) + ").",
                                     nullptr, response.statusCode);
  }
  return response.body.value_or(std::string());
}

}  // namespace ZaraDuz::Util

#pragma once

// A request as the client sends it and a reply as it comes back.
// Plain values without a lock: one owner at a time.
//
// A body that is absent ("no content") differs from an empty one on both sides: a request
// without content sends no body and no content headers; a reply of status 204 or 304, or to
// HEAD, has no content, while a 200 with "Content-Length: 0" has an empty one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/body_stream.h"
#include "platform/http/http_headers.h"
#include "platform/http/url.h"
#include "platform/time/clock.h"

namespace qm::http {

// When the client answers.
enum class Completion {
  WholeBody,  // at the end, with `HttpResponse::body` holding the whole (decoded) body
  Headers,    // at the final reply's headers, with `HttpResponse::stream` to read the body
};

// What a reader that parses a whole reply as JSON holds of it (decoded): well above any real reply,
// while the parsed tree, which takes some 25 times the text's size, still fits a phone.
inline constexpr std::uint64_t kJsonReplyLimit = std::uint64_t{4} << 20;

// Bytes of the body received so far (decoded), and the full size when the server said it.
using ProgressCallback =
    std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // absolute, or relative to the client's base address
  HttpHeaders headers;
  std::optional<std::string> body;  // absent: no content
  Completion completion = Completion::WholeBody;
  std::optional<Clock::Duration> timeout;  // replaces the client's for this request
  // `Completion::WholeBody`: replaces the client's limit of the body it holds.
  std::optional<std::uint64_t> bodyLimit;
  ProgressCallback progress;  // called on the I/O thread
};

struct HttpResponse {
  int statusCode = 0;
  std::string reasonPhrase;
  // Fields as the server spelled them, except "Retry-After" and "Content-Encoding", which are
  // given in that spelling. A body that the client decoded has no "Content-Encoding" and no
  // "Content-Length" any more.
  HttpHeaders headers;
  std::optional<std::string> body;     // `Completion::WholeBody`; absent for no content
  std::shared_ptr<BodyStream> stream;  // `Completion::Headers`; null for no content
  Url url;                             // the address that answered, after redirects
  int newConnections = 0;              // connections this exchange opened; 0 when one was kept

  bool IsSuccessStatus() const { return statusCode >= 200 && statusCode <= 299; }
  bool HasContent() const { return body.has_value() || stream != nullptr; }
};

// "OK", "NotFound", ... for the statuses that have a name, else the number.
std::string StatusName(int statusCode);

// Throws `HttpRequestError` of kind `Status`, holding the status, unless it is 2xx: for callers
// to whom any other status is a failure.
void EnsureSuccessStatus(const HttpResponse& response);
// "Response status code does not indicate success: 404 (Not Found)."
std::string StatusFailureText(int statusCode, const std::string& reasonPhrase);

}  // namespace qm::http

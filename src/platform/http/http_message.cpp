/*
 * Turns a status code into a name, a failure text and, for callers who want it, an exception.
 * EnsureSuccessStatus builds its message with StatusFailureText, which falls back on StatusName
 * when the server sent no reason.
 */
#include "platform/http/http_message.h"

#include <array>
#include <utility>

#include "platform/http/http_errors.h"

namespace qm::http {

std::string StatusName(int statusCode) {
  // The size is part of the type: a 47th entry does not compile until it is raised, and a size
  // above the number of entries leaves pairs of 0 and null at the end, from which a lookup of
  // status 0 would build a string.
  static constexpr std::array<std::pair<int, const char*>, 46> kNames{{
      {100, "Continue"},
      {101, "SwitchingProtocols"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "NonAuthoritativeInformation"},
      {204, "NoContent"},
      {205, "ResetContent"},
      {206, "PartialContent"},
      {300, "MultipleChoices"},
      {301, "MovedPermanently"},
      {302, "Found"},
      {303, "SeeOther"},
      {304, "NotModified"},
      {305, "UseProxy"},
      {307, "TemporaryRedirect"},
      {308, "PermanentRedirect"},
      {400, "BadRequest"},
      {401, "Unauthorized"},
      {402, "PaymentRequired"},
      {403, "Forbidden"},
      {404, "NotFound"},
      {405, "MethodNotAllowed"},
      {406, "NotAcceptable"},
      {407, "ProxyAuthenticationRequired"},
      {408, "RequestTimeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "LengthRequired"},
      {412, "PreconditionFailed"},
      {413, "RequestEntityTooLarge"},
      {414, "RequestUriTooLong"},
      {415, "UnsupportedMediaType"},
      {416, "RequestedRangeNotSatisfiable"},
      {417, "ExpectationFailed"},
      {421, "MisdirectedRequest"},
      {422, "UnprocessableEntity"},
      {426, "UpgradeRequired"},
      {428, "PreconditionRequired"},
      {429, "TooManyRequests"},
      {500, "InternalServerError"},
      {501, "NotImplemented"},
      {502, "BadGateway"},
      {503, "ServiceUnavailable"},
      {504, "GatewayTimeout"},
      {505, "HttpVersionNotSupported"},
  }};
  for (const auto& [code, name] : kNames) {
    if (code == statusCode) return name;
  }
  // A code without an entry is its own name: 306 gives "306".
  return std::to_string(statusCode);
}

std::string StatusFailureText(int statusCode, const std::string& reason) {
  // The server's own words win: 404 with the reason "Not Found" ends in "404 (Not Found).",
  // without one in "404 (NotFound).", and an unlisted 599 in "599 (599).".
  return "Response status code does not indicate success: " + std::to_string(statusCode) + " (" +
         (reason.empty() ? StatusName(statusCode) : reason) + ").";
}

// Redirects and 304 throw as well, since just 200 to 299 pass. The status travels in the
// exception, so a caller can branch on it without parsing the text.
void EnsureSuccessStatus(const HttpResponse& response) {
  if (response.IsSuccessStatus()) return;
  throw HttpRequestError(FailureKind::Status,
                         StatusFailureText(response.statusCode, response.reasonPhrase), nullptr,
                         response.statusCode);
}

}  // namespace qm::http

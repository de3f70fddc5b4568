/*
 * Turns a failed request into one exception that carries a readable message and an error body. The
 * base constructor stores status, reply text, headers and cause; only then does the derived
 * constructor call `AdoptBody` for a body the server sent or `BuildBody` for one made here, since
 * both read those stored fields. `BuildBody` starts from a general code and narrows it by status,
 * and for a failed transport `Recognize` picks the code by the type of the stored cause.
 */
#include "service_core/core/api_exception.h"

#include <charconv>

#include "platform/async/async_errors.h"
#include "platform/http/http_errors.h"
#include "platform/text/strings.h"
#include "platform/text/utf.h"

namespace Quillmarsh::Services::Core::Errors {

namespace {

namespace http = qm::http;

// Stands in when a 429 reply has no "Retry-After" value at all. A value that is there but is no
// plain integer, such as an HTTP date, gives 0 instead.
constexpr std::int32_t kRetryAfterDefault = 10;

std::string BuildMessage(const std::string& message, std::int32_t statusCode,
                         const std::optional<std::string>& response) {
  std::string text = message + "\n\nStatus: " + std::to_string(statusCode) + "\nResponse: \n";
  // Only the message is cut to the limit; `Response()` still has the whole text. "(null)" keeps a
  // reply that was never read apart from an empty one.
  text += response ? std::string(qm::text::Utf16Prefix(*response, kMessageResponseLimit))
                   : std::string("(null)");
  return text;
}

// A decimal integer with an optional sign and blanks around it; 0 for anything else.
std::int32_t ParseRetryAfter(std::string_view text) {
  text = qm::text::Trim(text);
  // One sign only: `from_chars` itself takes a '-', so "+-5" must not pass as -5.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // `end` must reach the end of the text, so "5s" gives 0 and not 5. A number beyond 32 bits fails
  // with an error and gives 0 too, while "-5" comes back as -5.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return 0;
  return value;
}

// Trust, time-out, other: for a web failure of the transport.
std::int32_t WebFailureCode(const http::WebError& error) {
  switch (error.Kind()) {
    case http::FailureKind::Trust:
      return static_cast<std::int32_t>(CommonErrorCodes::NETWORK_UNTRUSTED);
    case http::FailureKind::Timeout:
      return static_cast<std::int32_t>(CommonErrorCodes::NETWORK_TIMEOUT);
    default:
      return static_cast<std::int32_t>(CommonErrorCodes::NETWORK_UNREACHABLE);
  }
}

std::int32_t RequestFailureCode(const std::exception_ptr& inner) {
  if (!inner) return static_cast<std::int32_t>(CommonErrorCodes::NETWORK_UNREACHABLE);
  try {
    std::rethrow_exception(inner);
  } catch (const http::WebError& e) {
    return WebFailureCode(e);
  } catch (const http::AuthenticationError&) {
    return static_cast<std::int32_t>(CommonErrorCodes::NETWORK_UNTRUSTED);
  } catch (...) {
    return static_cast<std::int32_t>(CommonErrorCodes::NETWORK_UNREACHABLE);
  }
}

}  // namespace

// The message reads `response` before it is moved into `response_`, because the base class is
// initialised before the members.
ApiExceptionBase::ApiExceptionBase(const std::string& message, std::int32_t statusCode,
                                   std::optional<std::string> response,
                                   std::optional<HeaderMap> headers, std::exception_ptr inner)
    : std::runtime_error(BuildMessage(message, statusCode, response)),
      statusCode_(statusCode),
      response_(std::move(response)),
      headers_(std::move(headers)),
      inner_(std::move(inner)) {}

std::string ApiExceptionBase::ToString() const {
  return "HTTP Response: \n\n" + response_.value_or("") + "\n\n" + what();
}

std::string ApiExceptionBase::GetTraceId(const std::optional<HeaderMap>& headers) {
  if (!headers) return "";
  const auto found = headers->find("x-trace-id");
  if (found == headers->end() || found->second.empty()) return "";
  return found->second.front();
}

void ApiExceptionBase::AdoptBody(ErrorResponse& body) const {
  // Details the server sent are kept; only "TraceId" is overwritten, with "" when the headers have
  // none.
  if (!body.Errordetails) body.Errordetails.emplace();
  (*body.Errordetails)["TraceId"] = GetTraceId(headers_);
}

void ApiExceptionBase::BuildBody(ErrorResponse& body) const {
  // The general code stays for statuses not singled out below, such as 500.
  body.Error = static_cast<std::int32_t>(CommonErrorCodes::INTERNAL_ERROR);
  body.Msg = "Internal server error, status code: " + std::to_string(statusCode_);
  body.Errordetails.emplace();
  body.Exception = inner_;
  auto& details = *body.Errordetails;
  if (response_) details["Response"] = *response_;
  details["TraceId"] = GetTraceId(headers_);
  if (statusCode_ == 429) {
    body.Error = static_cast<std::int32_t>(CommonErrorCodes::RATE_LIMITED);
    std::int32_t delay = kRetryAfterDefault;
    if (headers_) {
      const auto found = headers_->find("Retry-After");
      if (found != headers_->end() && !found->second.empty()) {
        // Of repeated headers the last value counts, whereas `GetTraceId` takes the first.
        delay = ParseRetryAfter(found->second.back());
      }
    }
    details["Retry-After"] = std::to_string(delay);
  } else if (statusCode_ == kStatusNoNetwork) {
    body.Error = static_cast<std::int32_t>(CommonErrorCodes::NETWORK_UNREACHABLE);
  } else if (statusCode_ == kStatusTransportFailed) {
    Recognize(body, inner_);
  }
}

void ApiExceptionBase::Recognize(ErrorResponse& body, const std::exception_ptr& error) {
  // Without a cause the code set by the caller stays as it is.
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const http::WebError& e) {
    body.Error = WebFailureCode(e);
  } catch (const qm::OperationCanceledError&) {
    body.Error = static_cast<std::int32_t>(CommonErrorCodes::NETWORK_TIMEOUT);
  } catch (const qm::TimeoutError&) {
    body.Error = static_cast<std::int32_t>(CommonErrorCodes::NETWORK_TIMEOUT);
  } catch (const http::HttpRequestError& e) {
    // This error only wraps another, so the inner one decides; with no inner one the result is
    // `NETWORK_UNREACHABLE`.
    body.Error = RequestFailureCode(e.Inner());
  } catch (...) {
    // Not a transport failure: the code stays.
  }
}

}  // namespace Quillmarsh::Services::Core::Errors

/*
 * Builds the failures of an exchange and reads them back. The constructors pass message, kind and
 * cause down to the two bases, and the functions at the end rethrow a stored exception to see its
 * type and follow its cause.
 */
#include "platform/http/http_errors.h"

namespace qm::http {

HttpError::HttpError(FailureKind kind, const std::string& message, std::exception_ptr inner)
    : std::runtime_error(message), ChainedFailure(kind, std::move(inner)) {}

HttpRequestError::HttpRequestError(FailureKind kind, const std::string& message,
                                   std::exception_ptr inner, std::optional<int> statusCode)
    : HttpError(kind, message, std::move(inner)), statusCode_(statusCode) {}

AuthenticationError::AuthenticationError(const std::string& message, std::exception_ptr inner)
    : HttpError(FailureKind::Trust, message, std::move(inner)) {}

SocketError::SocketError(FailureKind kind, const std::string& message, int code)
    : HttpError(kind, message), code_(code) {}

// The base is built before `inners_`, so `front()` is read while `inners` is still full; the move
// has to come last. An empty list gives kind `Other` and no cause.
AggregateError::AggregateError(const std::string& message, std::vector<std::exception_ptr> inners)
    : HttpError(inners.empty() ? FailureKind::Other : KindOf(inners.front()), message,
                inners.empty() ? nullptr : inners.front()),
      inners_(std::move(inners)) {}

RequestCanceledError::RequestCanceledError(const std::string& message, FailureKind kind,
                                           std::exception_ptr inner)
    : OperationCanceledError(message), ChainedFailure(kind, std::move(inner)) {}

HttpTimeoutError::HttpTimeoutError(const std::string& message)
    : RequestCanceledError(message, FailureKind::Timeout,
                           std::make_exception_ptr(TimeoutError(message))) {}

// Both links carry the same text and kind, so a caller reading either end of the chain learns the
// same.
std::exception_ptr BodyTooLargeError(std::uint64_t limit) {
  const std::string text =
      "The reply's body is larger than " + std::to_string(limit) + " bytes: it is not read.";
  return std::make_exception_ptr(HttpRequestError(
      FailureKind::TooLarge, text, std::make_exception_ptr(WebError(FailureKind::TooLarge, text))));
}

// The outermost failure answers with its own kind; its causes are not searched. Null and foreign
// exceptions give `Other`.
FailureKind KindOf(const std::exception_ptr& error) {
  if (!error) return FailureKind::Other;
  try {
    std::rethrow_exception(error);
  } catch (const ChainedFailure& e) {
    return e.Kind();
  } catch (...) {
    return FailureKind::Other;
  }
}

std::exception_ptr InnermostOf(const std::exception_ptr& error) {
  std::exception_ptr current = error;
  while (current) {
    try {
      std::rethrow_exception(current);
    } catch (const ChainedFailure& e) {
      if (!e.Inner()) return current;
      // This may drop the last hold on the outer exception from here, but the handler keeps it
      // alive until the block ends, so `e` stays valid during the assignment.
      current = e.Inner();
    } catch (...) {
      return current;
    }
  }
  return current;
}

}  // namespace qm::http

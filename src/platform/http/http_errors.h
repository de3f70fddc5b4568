#pragma once

// Failures of HTTP exchanges. Each keeps the cause that it wraps, so callers can walk the chain:
// Thrown and caught on any thread.
//
// clang-format off
//   refused certificate      HttpRequestError -> AuthenticationError
//   other TLS authentication HttpRequestError -> AuthenticationError
//   other handshake failure  HttpRequestError (Handshake) -> WebError, or SocketError (Closed)
//                                                            when the connection ended
//   name, connection, I/O    HttpRequestError -> SocketError (resolve, connect, send,
//                                                            receive, closed)
//   anything else            HttpRequestError -> WebError
//   body over a limit        HttpRequestError (TooLarge) -> WebError
//   time-out                 HttpTimeoutError -> TimeoutError
//   cancellation             RequestCanceledError
// clang-format on
//
// A time-out is a cancellation of its own type: code that asks "canceled?" sees it as one, code
// that asks "timed out?" tells it apart. `KindOf` reads the kind of any failure of the chain.

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/async_errors.h"

namespace qm::http {

enum class FailureKind {
  Resolve,    // the host name could not be resolved
  Connect,    // no connection could be made
  Send,       // the request could not be written
  Receive,    // the reply could not be read
  Closed,     // the server closed the connection before the reply was whole
  KeepAlive,  // a kept connection was found closed when it was reused
  Timeout,    // the request's time-out ran out
  Trust,      // the certificate was refused, or a peer failed TLS authentication
  Handshake,  // the TLS handshake failed otherwise: no shared protocol or cipher, an answer that
              // is not TLS, a connection closed or reset before it ended
  Canceled,   // the caller canceled
  Protocol,   // the reply broke HTTP, or a redirect could not be followed
  Status,     // the exchange worked but the status says failure (for callers that raise it)
  TooLarge,   // the reply's body passed what its reader holds
  Other,
};

// What every failure here has besides its message: a kind and the cause it wraps (may be empty).
class ChainedFailure {
 public:
  virtual ~ChainedFailure() = default;

  FailureKind Kind() const { return kind_; }
  const std::exception_ptr& Inner() const { return inner_; }

 protected:
  ChainedFailure(FailureKind kind, std::exception_ptr inner)
      : kind_(kind), inner_(std::move(inner)) {}

 private:
  FailureKind kind_;
  std::exception_ptr inner_;
};

// Base of the failures that are not cancellations.
class HttpError : public std::runtime_error, public ChainedFailure {
 public:
  HttpError(FailureKind kind, const std::string& message, std::exception_ptr inner = nullptr);
};

// The outer failure of a request that did not produce a reply, or whose status the caller
// turned into a failure (then `StatusCode()` holds it).
class HttpRequestError : public HttpError {
 public:
  HttpRequestError(FailureKind kind, const std::string& message, std::exception_ptr inner = nullptr,
                   std::optional<int> statusCode = std::nullopt);

  const std::optional<int>& StatusCode() const { return statusCode_; }

 private:
  std::optional<int> statusCode_;
};

// A web failure that is neither a socket error nor TLS authentication: protocol errors, too many
// redirects, a file that could not be written.
class WebError : public HttpError {
 public:
  using HttpError::HttpError;
};

// The server's certificate was refused, or a peer failed TLS authentication.
class AuthenticationError : public HttpError {
 public:
  AuthenticationError(const std::string& message, std::exception_ptr inner = nullptr);
};

// A failure of the connection itself; `Kind()` says at which step. `Code()` is errno when known.
class SocketError : public HttpError {
 public:
  SocketError(FailureKind kind, const std::string& message, int code = 0);

  int Code() const { return code_; }

 private:
  int code_;
};

// Several failures of one attempt (each address of a host, each try of a lookup). `Inner()` is the
// first; `Inners()` all of them, in order. Its kind is that of the first.
class AggregateError : public HttpError {
 public:
  AggregateError(const std::string& message, std::vector<std::exception_ptr> inners);

  const std::vector<std::exception_ptr>& Inners() const { return inners_; }

 private:
  std::vector<std::exception_ptr> inners_;
};

// The request was canceled by its caller, or the client or runtime ended.
class RequestCanceledError : public OperationCanceledError, public ChainedFailure {
 public:
  explicit RequestCanceledError(const std::string& message = "The request was canceled.",
                                FailureKind kind = FailureKind::Canceled,
                                std::exception_ptr inner = nullptr);
};

// The request's time-out ran out; wraps a `TimeoutError`.
class HttpTimeoutError : public RequestCanceledError {
 public:
  explicit HttpTimeoutError(const std::string& message);
};

// A reply's body that passed `limit` bytes, for a reader that holds it whole: `HttpRequestError`
// of kind `TooLarge` wrapping a `WebError` of that kind.
std::exception_ptr BodyTooLargeError(std::uint64_t limit);

// The kind of the first failure of this file in the chain that `error` starts; `Other` when none.
FailureKind KindOf(const std::exception_ptr& error);

// The innermost cause: `error` itself when it wraps nothing.
std::exception_ptr InnermostOf(const std::exception_ptr& error);

// True when the chain that `error` starts holds an exception of type `T`.
template <class T>
bool ChainHolds(std::exception_ptr error) {
  while (error) {
    try {
      std::rethrow_exception(error);
    } catch (const T&) {
      return true;
    } catch (const ChainedFailure& e) {
      error = e.Inner();
    } catch (...) {
      return false;
    }
  }
  return false;
}

}  // namespace qm::http

#pragma once

// The failure that every service client throws: the HTTP status of the reply or a local code
// (-100: no network, nothing sent; -1: the transport failed), the reply text as far as it was
// read, the reply headers, and an error body whose `Error` is the server's code or one of
// `CommonErrorCodes`. The failure behind it, when there is one, is `Inner()`.
//
// Built on the thread that ends the request and complete when the constructor returns; read on
// any thread afterwards.

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "service_core/core/error_response.h"

namespace Quillmarsh::Services::Core::Errors {

// Reply headers by name as received (case-sensitive keys), each with its values in order.
using HeaderMap = std::map<std::string, std::vector<std::string>>;

inline constexpr std::int32_t kStatusNoNetwork = -100;
inline constexpr std::int32_t kStatusTransportFailed = -1;
inline constexpr std::size_t kMessageResponseLimit = 512;  // UTF-16 units

// What the constructors share, kept out of the template.
class ApiExceptionBase : public std::runtime_error {
 public:
  std::int32_t StatusCode() const { return statusCode_; }
  // The whole reply text; absent when nothing was read.
  const std::optional<std::string>& Response() const { return response_; }
  // Absent for local codes.
  const std::optional<HeaderMap>& Headers() const { return headers_; }
  const std::exception_ptr& Inner() const { return inner_; }

  // "HTTP Response: \n\n<response>\n\n<message>".
  std::string ToString() const;

  // The first "x-trace-id" value (exact key); "" when there is none.
  static std::string GetTraceId(const std::optional<HeaderMap>& headers);

 protected:
  ApiExceptionBase(const std::string& message, std::int32_t statusCode,
                   std::optional<std::string> response, std::optional<HeaderMap> headers,
                   std::exception_ptr inner);

  // The error body with a server's body: details made present, with "TraceId".
  void AdoptBody(ErrorResponse& body) const;
  // The error body without one: code 100, or 33, 30, 31, 32 by status and cause.
  void BuildBody(ErrorResponse& body) const;
  // Sets `body.Error` from a transport failure; leaves it for anything else.
  static void Recognize(ErrorResponse& body, const std::exception_ptr& error);

 private:
  std::int32_t statusCode_;
  std::optional<std::string> response_;
  std::optional<HeaderMap> headers_;
  std::exception_ptr inner_;
};

template <class TResult = ErrorResponse>
class ApiException : public ApiExceptionBase {
 public:
  // A reply with a readable error body (400 and 401 in the template).
  ApiException(const std::string& message, std::int32_t statusCode,
               std::optional<std::string> response, std::optional<HeaderMap> headers,
               TResult result, std::exception_ptr inner = nullptr)
      : ApiExceptionBase(message, statusCode, std::move(response), std::move(headers),
                         std::move(inner)),
        result_(std::move(result)) {
    AdoptBody(result_);
  }

  // Every other failure: the error body is built here.
  ApiException(const std::string& message, std::int32_t statusCode,
               std::optional<std::string> response, std::optional<HeaderMap> headers,
               std::exception_ptr inner = nullptr)
      : ApiExceptionBase(message, statusCode, std::move(response), std::move(headers),
                         std::move(inner)) {
    BuildBody(result_);
  }

  const TResult& Result() const { return result_; }

  // Sets `Result().Error` from a transport failure.
  void RecognizeLocalException(const std::exception_ptr& error) { Recognize(result_, error); }

 private:
  TResult result_{};
};

}  // namespace Quillmarsh::Services::Core::Errors

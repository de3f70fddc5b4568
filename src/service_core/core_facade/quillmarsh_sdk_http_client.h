#pragma once

// The service core's holder of the shared `RPCClient`, and its JSON post: a request object posted
// as JSON to a gateway path, with the outcome as an `HttpResult` that carries a code instead of
// a thrown failure.
//
// Any thread may post; the result completes on the pool thread that finished the request (or at
// once, on the caller's thread, when the device is offline).

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/async/task.h"
#include "platform/json/binder.h"
#include "platform/time/time_span.h"
#include "service_core/core/http_result.h"
#include "service_core/transport/rpc_client.h"
#include "service_core/transport/rpc_errors.h"

namespace Quillmarsh::Services::Core {

class QuillmarshSdkHttpClient {
 public:
  template <class T>
  using HttpError = Core::HttpError<T>;

  // Codes of a failed post.
  static constexpr int kUnexpected = 10003;
  static constexpr int kNoNetwork = 10005;
  static constexpr int kCancelled = 10006;
  static constexpr int kUnavailable = 10007;

  // Builds the shared client on the endpoint's host (its port and path are not used), with the
  // HTTPS transport for an "https" endpoint, the given certificate policy and, when asked, the
  // HTTP-DNS connect step. Throws `qm::ArgumentError` for an endpoint that is no absolute URL.
  QuillmarshSdkHttpClient(const std::string& endpoint, bool enableCustomDNSResolver,
                          RPC::CertificateValidationPolicy policy);
  // Over a client made elsewhere.
  explicit QuillmarshSdkHttpClient(std::shared_ptr<RPC::RPCClient> client)
      : Client(std::move(client)) {}

  std::shared_ptr<RPC::RPCClient> Client;

  // `args` as JSON to `path` below the base address (a leading "/" is dropped), with a 15 s
  // time-out. Never fails: every failure is a code (see the constants above, or the error body's
  // "errorCode").
  template <class TData, class TError, class TArgs>
  qm::Task<HttpResult<TData, TError>> Post(std::string path, TArgs args) const {
    return Post<TData, TError>(std::move(path), std::move(args), kDefaultTtl());
  }
  template <class TData, class TError, class TArgs>
  qm::Task<HttpResult<TData, TError>> Post(std::string path, TArgs args, qm::TimeSpan ttl) const {
    return PostOn<TData, TError, TArgs>(Client, std::move(path), std::move(args), ttl);
  }
  // `Post` to "/functions/" + name.
  template <class TData, class TError, class TArgs>
  qm::Task<HttpResult<TData, TError>> CallFunction(const std::string& name, TArgs args) const {
    return Post<TData, TError>("/functions/" + name, std::move(args));
  }

  // The error body of an RPC HTTP failure; throws what the body's reading throws.
  template <class T>
  static HttpError<T> HandleWebException(const RPC::RPCHttpRequestException& failure) {
    return qm::json::Read<HttpError<T>>(failure.Data);
  }

  // The path the RPC call is given: without its first character when that is "/".
  static std::string RelativePath(std::string path);

 private:
  enum class FailureClass { Unavailable, ErrorBody, Cancelled, Other };
  struct Classified {
    FailureClass kind = FailureClass::Other;
    const RPC::RPCHttpRequestException* httpFailure = nullptr;
  };

  static qm::TimeSpan kDefaultTtl() { return qm::TimeSpan::FromSeconds(15); }
  static bool IsOnline();
  // Which row of the code table a failure falls in; logs the unexpected ones.
  static FailureClass Classify(const std::exception_ptr& failure);
  static void LogUnreadableBody(const std::exception_ptr& failure);

  template <class TError>
  static TError Code(int code) {
    return static_cast<TError>(code);
  }

  template <class TData, class TError, class TArgs>
  static qm::Task<HttpResult<TData, TError>> PostOn(std::shared_ptr<RPC::RPCClient> client,
                                                    std::string path, TArgs args,
                                                    qm::TimeSpan ttl) {
    HttpResult<TData, TError> result;
    if (!IsOnline()) {
      result.ErrorCode = Code<TError>(kNoNetwork);
      co_return result;
    }
    std::exception_ptr failure;
    try {
      if (!client) throw qm::MissingObjectError("QuillmarshSdkHttpClient.Client");
      auto reply = co_await client
                       ->CallRpc<TArgs, TData>(RelativePath(std::move(path)), std::move(args), ttl)
                       .ResumeAnywhere();
      result.Data = std::move(reply);
      result.Ok = true;
      result.ErrorCode = Code<TError>(0);
      co_return result;
    } catch (...) {
      failure = std::current_exception();
    }
    switch (Classify(failure)) {
      case FailureClass::Unavailable:
        result.ErrorCode = Code<TError>(kUnavailable);
        break;
      case FailureClass::Cancelled:
        result.ErrorCode = Code<TError>(kCancelled);
        break;
      case FailureClass::Other:
        result.ErrorCode = Code<TError>(kUnexpected);
        break;
      case FailureClass::ErrorBody:
        try {
          std::rethrow_exception(failure);
        } catch (const RPC::RPCHttpRequestException& httpFailure) {
          try {
            result.ErrorCode = HandleWebException<TError>(httpFailure).errorCode;
          } catch (...) {
            LogUnreadableBody(std::current_exception());
            result.ErrorCode = Code<TError>(kUnexpected);
          }
        }
        break;
    }
    co_return result;
  }
};

}  // namespace Quillmarsh::Services::Core

#pragma once

// The one request pipeline of every JSON service client. A client is its options and a table of
// operations: it derives from `ServiceClient`, passes its `ClientOptions` once, and each
// operation states only what is its own:
//
//   Task<ClaimReply> PayClient::ClaimAsync(ClaimRequest body, CancellationToken cancel) {
//     return Send<ClaimReply>({.path = "/v1/Pay/Claim", .whenOffline = Offline::Refuse},
//                             std::move(body), cancel);
//   }
//
// A call builds its request (base URL without trailing "/" + path; the record as compact
// "application/json", gzip from 800 UTF-16 units when compression is on; POST or PUT without a
// record sends zero bytes as "application/json; charset=utf-8"; "Accept" and
// "Accept-Encoding: gzip"), runs the prepare hook, applies the offline rule, sends and completes
// the send at the reply's headers, runs the process hook and maps the status: the success status
// reads the reply record (void operations leave the body unread), 400, 401 and the operation's
// extra statuses read an `ErrorResponse`, everything else keeps the text. Every failure faults the
// task with an `ApiException<ErrorResponse>` (or, for failures outside the wrapped stages, the
// failure itself). A reply is held to at most `replyLimit` bytes after inflation: a reply record
// or error body that passes it, or that is not JSON from its first bytes, fails at once as
// unreadable ("Could not deserialize ..."), and an error text that passes it is left out. There
// are no retries. The client's time-out covers the body too, so a silent
// body fails as a time-out; a caller's cancellation ends only the send and the wait for headers.
//
// Threads: any thread calls; reachability and the prepare hook run on the calling thread, the
// process hook on the HTTP I/O thread, and so does the reading of a small reply (see
// `ReadJsonResponseAsync`). The task's continuations never run on the I/O thread: an await on the
// main thread resumes there, every other continuation on a pool thread. A client must be
// owned by a `std::shared_ptr`: a call in flight keeps it alive. Clients may be used from several
// threads at once.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/async/cancellation.h"
#include "platform/async/delay.h"
#include "platform/async/task.h"
#include "platform/async/thread_pool.h"
#include "platform/base/errors.h"
#include "platform/crypto/encoding.h"
#include "platform/http/http_client.h"
#include "platform/json/binder.h"
#include "platform/text/enum_names.h"
#include "platform/text/numbers.h"
#include "service_core/core/api_exception.h"

namespace Quillmarsh::Services::Clients {

namespace Errors = Core::Errors;
using Errors::ApiException;
using Errors::ErrorResponse;
using Errors::HeaderMap;

// What a call does when the engine reports no network.
enum class Offline {
  Refuse,  // fail at once with -100 "Network Unreachable"; nothing is sent
  Try,     // send anyway; a failure of a wrapped stage then becomes -100, without its cause
};
QM_ENUM_NAMES(Offline, Refuse, Try)

// The stages whose transport failures (request failure, web failure, cancellation) become -1
// "Error making api request" with the failure as inner exception.
enum class WrapScope {
  Send,         // sending and waiting for the headers; body failures reach the caller as they are
  SendAndBody,  // also reading the reply's body
};
QM_ENUM_NAMES(WrapScope, Send, SendAndBody)

// A status whose reply is read as an `ErrorResponse` and thrown with this message.
struct ErrorBodyStatus {
  int status = 0;
  std::string message{};
};

// The most bytes of a reply (after inflation) that a call holds: well above any real reply. A
// larger one is refused as unreadable as soon as it passes it.
inline constexpr std::size_t kReplyLimit = qm::http::kJsonReplyLimit;

// What is the same for every operation of one client.
struct ClientOptions {
  // Settings hook: called once, when the JSON settings are made; adds converters.
  std::function<void(qm::json::Options&)> updateJsonSerializerSettings{};
  // Prepare hook: called once the request is built, before the offline rule; may change the
  // request or throw (then nothing is sent).
  std::function<void(qm::http::HttpClient&, qm::http::HttpRequest&, const std::string& url)>
      prepareRequest{};
  // Process hook: called once the reply headers are in, before the status is examined.
  std::function<void(qm::http::HttpClient&, const qm::http::HttpResponse&)> processResponse{};
  // For operations that do not say.
  Offline whenOffline = Offline::Refuse;
  WrapScope wrap = WrapScope::Send;
  // A null request record fails with `ArgumentError` "body", and nothing is sent; otherwise it is
  // sent as the JSON literal null.
  bool rejectNullRecord = false;
  // Whether operations without a reply record send "Accept: application/json".
  bool acceptOnVoidOperations = false;
  std::string badRequestMessage = "Bad Request";
  std::string unauthorizedMessage = "Unauthorized";
  std::string serverErrorMessage = "Server Error";
  std::size_t replyLimit = kReplyLimit;
};

// What is an operation's own.
struct Operation {
  std::string method = "POST";  // "GET", "POST" or "PUT"
  std::string path{};
  std::optional<Offline> whenOffline{};  // the client's rule when absent
  // "Accept: application/json"; when absent, sent when there is a reply record, else as the
  // client's `acceptOnVoidOperations` says.
  std::optional<bool> sendAccept{};
  // Statuses besides 400 and 401 whose reply is an error body.
  std::vector<ErrorBodyStatus> errorBodies{};
  int successStatus = 200;
};

// What the reply reader gives: the parsed reply or absent, and the reply text (always "", since
// replies are parsed without keeping their text).
template <class T>
struct ObjectResponseResult {
  T Object{};
  std::string Text{};
};

// The send stage alone, for requests that map their own statuses (such as a download with
// "If-None-Match"): the offline rule, the send with the request's completion mode, and the
// wrapping of transport failures into -1 or -100. Reachability is read on the calling thread.
qm::Task<qm::http::HttpResponse> SendStageAsync(std::shared_ptr<qm::http::HttpClient> client,
                                                qm::http::HttpRequest request, Offline whenOffline,
                                                qm::CancellationToken cancel = {});

// True unless the engine reports that the network is not reachable.
bool IsNetworkReachable();

// The reply's headers by name as received: the reply's, then the content's, which replace them.
HeaderMap CollectHeaders(const qm::http::HttpResponse& response);

// "Content-Encoding" (or "content-encoding") whose last value is exactly "gzip".
bool ContentIsGzipEncoded(const HeaderMap& headers);

template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<std::vector<E>> : std::true_type {};

// The full name of a reply type, for the decode message.
template <class T>
std::string ReplyTypeName() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "System.String";
  } else if constexpr (IsList<T>::value) {
    // A list reply names its element type.
    return "System.Collections.Generic.ICollection`1[" + ReplyTypeName<typename T::value_type>() +
           "]";
  } else if constexpr (requires { T::kFields; } || requires { T::kTypeName; }) {
    return std::string(qm::json::RecordName<T>());
  } else {
    return typeid(T).name();
  }
}

class ServiceClient : public std::enable_shared_from_this<ServiceClient> {
 public:
  // Most replies are smaller. Parsing this much holds up the I/O thread's other transfers for
  // some 30 microseconds; a hand-over to the pool costs a thread's wake-up on every call.
  static constexpr std::size_t kInlineParseLimit = 2048;  // bytes

  virtual ~ServiceClient() = default;
  ServiceClient(const ServiceClient&) = delete;
  ServiceClient& operator=(const ServiceClient&) = delete;

  // Kept as given; trailing "/" are trimmed per call. Empty: paths resolve against the HTTP
  // client's base address.
  std::string BaseUrl() const;
  void SetBaseUrl(std::string baseUrl);

  // Made on first use by the settings hook, then shared by every call.
  const qm::json::Options& JsonSerializerSettings() const;

  // Off by default: request bodies of 800 UTF-16 units and more go gzip-compressed.
  bool EnableRequestCompression() const;
  void SetEnableRequestCompression(bool enable);

  const std::shared_ptr<qm::http::HttpClient>& HttpClient() const { return httpClient_; }
  const ClientOptions& Options() const { return *options_; }

 protected:
  // `httpClient` is shared and never released by the client.
  ServiceClient(std::string baseUrl, std::shared_ptr<qm::http::HttpClient> httpClient,
                ClientOptions options = {});

  // An operation without a request record: GET sends no body, POST and PUT an empty one.
  template <class Reply>
  qm::Task<Reply> Send(Operation operation, qm::CancellationToken cancel = {}) {
    try {
      auto request = BuildRequest(operation, !std::is_void_v<Reply>, std::nullopt);
      return Run<Reply>(Self(), std::move(operation), std::move(request), cancel);
    } catch (...) {
      return qm::Task<Reply>::FromException(std::current_exception());
    }
  }

  // An operation with a request record. `Body` may be an optional or shared pointer, whose null
  // is refused or sent as null by the client's options.
  template <class Reply, class Body>
  qm::Task<Reply> Send(Operation operation, Body body, qm::CancellationToken cancel = {}) {
    try {
      if (options_->rejectNullRecord && qm::json::detail::IsNullish(body)) {
        throw qm::ArgumentError("body");
      }
      auto request = BuildRequest(operation, !std::is_void_v<Reply>,
                                  qm::json::Write(body, JsonSerializerSettings()));
      return Run<Reply>(Self(), std::move(operation), std::move(request), cancel);
    } catch (...) {
      return qm::Task<Reply>::FromException(std::current_exception());
    }
  }

  // What the untyped reader gives: the parsed body, absent for no content or no value, and
  // whether it was parsed on the pool, where its record is then bound as well.
  struct JsonReply {
    std::optional<qm::json::Value> value{};
    bool parsedOnPool = false;
  };

  // The untyped reply reader: the body (gunzipped when `ContentIsGzipEncoded`) parsed as JSON. A
  // plain body of at most `kInlineParseLimit` bytes is parsed where it ended, on the HTTP I/O
  // thread; a larger or compressed one on the pool. A subclass may read differently; the task it
  // returns is the call's own, whose reply the pipeline moves out.
  virtual qm::Task<JsonReply> ReadJsonResponseAsync(qm::http::HttpResponse response,
                                                    HeaderMap headers);

  // The reply as T, through the untyped reader and the client's settings. A JSON failure throws
  // "Could not deserialize the response body stream as <full name of T>." with the reply's status.
  template <class T>
  qm::Task<ObjectResponseResult<std::optional<T>>> ReadObjectResponseAsync(
      qm::http::HttpResponse response, HeaderMap headers) {
    const int status = response.statusCode;
    std::exception_ptr jsonFailure;
    try {
      auto reply = co_await ReadJsonResponseAsync(std::move(response), headers).TakeAnywhere();
      // The parse may have ended before the await, which then went on where it is: on the I/O
      // thread.
      if (reply.parsedOnPool) co_await qm::StayOnPool();
      const auto& parsed = reply.value;
      if (!parsed || parsed->IsNull()) co_return ObjectResponseResult<std::optional<T>>{};
      T object{};
      qm::json::FromValueInto(*parsed, object, JsonSerializerSettings());
      co_return ObjectResponseResult<std::optional<T>>{std::move(object), ""};
    } catch (const qm::json::Error&) {
      jsonFailure = std::current_exception();
    }
    throw ApiException<ErrorResponse>(
        "Could not deserialize the response body stream as " + ReplyTypeName<T>() + ".", status, "",
        std::move(headers), jsonFailure);
  }

  // The template's rule for parameter values in URLs: absent "", enumerations by name (or their
  // number), "true"/"false", bytes as Base64, other sequences joined with ",".
  template <class V>
  static std::string ConvertToString(const V& value) {
    if constexpr (qm::json::detail::IsOptional<V>::value) {
      return value ? ConvertToString(*value) : std::string();
    } else if constexpr (std::is_same_v<V, bool>) {
      return value ? "true" : "false";
    } else if constexpr (std::is_enum_v<V>) {
      return qm::EnumName(value);
    } else if constexpr (std::is_same_v<V, std::vector<std::uint8_t>>) {
      return qm::crypto::ToBase64(value);
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
      return std::string(std::string_view(value));
    } else if constexpr (std::is_integral_v<V>) {
      return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<V>) {
      return qm::text::FormatDouble(static_cast<double>(value));
    } else {
      std::string text;
      for (const auto& element : value) {
        if (!text.empty()) text += ",";
        text += ConvertToString(element);
      }
      return text;
    }
  }

 private:
  // The reply's headers and status, as the status branch needs them.
  struct Exchanged {
    qm::http::HttpResponse response;
    HeaderMap headers;
    // The engine reported no network and the operation sent anyway: failures of wrapped
    // stages become -100.
    bool offlineTried = false;
  };

  std::shared_ptr<ServiceClient> Self();
  qm::http::HttpRequest BuildRequest(const Operation& operation, bool hasReply,
                                     std::optional<std::string> json) const;

  // Steps from the prepare hook to the process hook.
  static qm::Task<Exchanged> Exchange(std::shared_ptr<ServiceClient> self, Operation operation,
                                      qm::http::HttpRequest request, qm::CancellationToken cancel);
  // Every status but the success status: always throws.
  static qm::Task<void> FailForStatus(std::shared_ptr<ServiceClient> self, Operation operation,
                                      Exchanged exchanged);
  // A failure while reading a body: wrapped when the client's scope says so.
  [[noreturn]] static void RethrowBodyFailure(const ServiceClient& self, const Exchanged& exchanged,
                                              std::exception_ptr failure);
  // The body as text, not gunzipped, held and watched as `how` says; absent for no content.
  static qm::Task<std::optional<std::string>> ReadTextAsync(qm::http::HttpResponse response,
                                                            qm::http::BodyStream::WholeRead how);
  // The call, whose continuations never run on the HTTP I/O thread, where most calls end.
  template <class Reply>
  static qm::Task<Reply> Run(std::shared_ptr<ServiceClient> self, Operation operation,
                             qm::http::HttpRequest request, qm::CancellationToken cancel) {
    return qm::ContinueOnPool(
        Attempt<Reply>(std::move(self), std::move(operation), std::move(request), cancel));
  }

  template <class Reply>
  static qm::Task<Reply> Attempt(std::shared_ptr<ServiceClient> self, Operation operation,
                                 qm::http::HttpRequest request, qm::CancellationToken cancel) {
    Exchanged exchanged =
        co_await Exchange(self, operation, std::move(request), cancel).TakeAnywhere();
    if (exchanged.response.statusCode != operation.successStatus) {
      // It always throws, so nothing below reads what was moved into it.
      co_await FailForStatus(self, std::move(operation), std::move(exchanged)).ResumeAnywhere();
    }
    if constexpr (!std::is_void_v<Reply>) {
      const int status = exchanged.response.statusCode;
      std::optional<ObjectResponseResult<std::optional<Reply>>> read;
      std::exception_ptr failure;
      try {
        read = co_await self
                   ->template ReadObjectResponseAsync<Reply>(std::move(exchanged.response),
                                                             exchanged.headers)
                   .TakeAnywhere();
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) RethrowBodyFailure(*self, exchanged, failure);
      if (!read->Object) {
        throw ApiException<ErrorResponse>("Response was null which was not expected.", status,
                                          read->Text, std::move(exchanged.headers));
      }
      co_return std::move(*read->Object);
    }
  }

  mutable std::mutex mutex_;
  std::string baseUrl_;
  const std::shared_ptr<qm::http::HttpClient> httpClient_;
  const std::shared_ptr<const ClientOptions> options_;
  mutable std::once_flag settingsOnce_;
  mutable std::shared_ptr<const qm::json::Options> settings_;
  std::atomic<bool> enableRequestCompression_{false};
};

}  // namespace Quillmarsh::Services::Clients

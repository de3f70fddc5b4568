#include "service_core/clients/service_client.h"

#include "platform/archive/archive_error.h"
#include "platform/archive/gzip.h"
#include "platform/async/thread_pool.h"
#include "platform/crypto/bytes.h"
#include "platform/engine/device_port.h"
#include "platform/http/http_errors.h"
#include "platform/json/errors.h"
#include "platform/json/parser.h"
#include "platform/json/prefix_check.h"
#include "platform/text/utf.h"

namespace Quillmarsh::Services::Clients {

namespace {

namespace http = qm::http;

constexpr std::size_t kCompressionThreshold = 800;  // UTF-16 units of JSON text

[[noreturn]] void ThrowOffline() {
  throw ApiException<ErrorResponse>("Network Unreachable", Errors::kStatusNoNetwork, std::nullopt,
                                    std::nullopt);
}

// Transport failures of a wrapped stage become local codes; anything else, and an
// `ApiException` above all, goes on as it is.
[[noreturn]] void RethrowWrapped(const std::exception_ptr& failure, bool offlineTried) {
  try {
    std::rethrow_exception(failure);
  } catch (const Errors::ApiExceptionBase&) {
    throw;
  } catch (...) {
    if (offlineTried) ThrowOffline();
  }
  try {
    std::rethrow_exception(failure);
  } catch (const http::HttpRequestError&) {
  } catch (const http::WebError&) {
  } catch (const qm::OperationCanceledError&) {
  } catch (...) {
    throw;
  }
  throw ApiException<ErrorResponse>("Error making api request", Errors::kStatusTransportFailed,
                                    std::nullopt, std::nullopt, failure);
}

qm::Task<http::HttpResponse> SendWithRule(std::shared_ptr<http::HttpClient> client,
                                          http::HttpRequest request, bool offlineTried,
                                          qm::CancellationToken cancel) {
  std::exception_ptr failure;
  try {
    co_return co_await client->SendAsync(std::move(request), cancel).TakeAnywhere();
  } catch (...) {
    failure = std::current_exception();
  }
  RethrowWrapped(failure, offlineTried);
}

// A reply body that passes the limit, or whose gzip does not inflate, reads as a JSON failure
// does; any other failure of the read goes on as it is.
[[noreturn]] void ThrowUnreadable(const std::exception_ptr& failure, std::size_t limit) {
  if (http::KindOf(failure) == http::FailureKind::TooLarge) {
    throw qm::json::Error("The reply is larger than " + std::to_string(limit) + " bytes.");
  }
  try {
    std::rethrow_exception(failure);
  } catch (const qm::archive::ArchiveError& e) {
    if (e.Kind() == qm::archive::ArchiveErrorKind::TooLarge) {
      throw qm::json::Error("The reply is larger than " + std::to_string(limit) +
                            " bytes once inflated.");
    }
    throw qm::json::Error(std::string("The reply's gzip does not inflate: ") + e.what());
  }
}

}  // namespace

bool IsNetworkReachable() {
  return qm::engine::DevicePort::Current().Reachability() !=
         qm::engine::NetworkReachability::NotReachable;
}

qm::Task<http::HttpResponse> SendStageAsync(std::shared_ptr<http::HttpClient> client,
                                            http::HttpRequest request, Offline whenOffline,
                                            qm::CancellationToken cancel) {
  try {
    const bool offline = !IsNetworkReachable();
    if (offline && whenOffline == Offline::Refuse) ThrowOffline();
    return SendWithRule(std::move(client), std::move(request), offline, cancel);
  } catch (...) {
    return qm::Task<http::HttpResponse>::FromException(std::current_exception());
  }
}

HeaderMap CollectHeaders(const http::HttpResponse& response) {
  HeaderMap headers;
  for (const auto& [name, value] : response.headers.Fields())
    headers[name].push_back(value);
  return headers;
}

bool ContentIsGzipEncoded(const HeaderMap& headers) {
  auto found = headers.find("Content-Encoding");
  if (found == headers.end()) found = headers.find("content-encoding");
  return found != headers.end() && !found->second.empty() && found->second.back() == "gzip";
}

ServiceClient::ServiceClient(std::string baseUrl, std::shared_ptr<http::HttpClient> httpClient,
                             ClientOptions options)
    : baseUrl_(std::move(baseUrl)),
      httpClient_(std::move(httpClient)),
      options_(std::make_shared<const ClientOptions>(std::move(options))) {
  if (!httpClient_) throw qm::ArgumentError("httpClient");
}

std::string ServiceClient::BaseUrl() const {
  std::lock_guard lock(mutex_);
  return baseUrl_;
}

void ServiceClient::SetBaseUrl(std::string baseUrl) {
  std::lock_guard lock(mutex_);
  baseUrl_ = std::move(baseUrl);
}

const qm::json::Options& ServiceClient::JsonSerializerSettings() const {
  std::call_once(settingsOnce_, [this] {
    qm::json::Options settings;
    if (options_->updateJsonSerializerSettings) options_->updateJsonSerializerSettings(settings);
    settings_ = std::make_shared<const qm::json::Options>(std::move(settings));
  });
  return *settings_;
}

bool ServiceClient::EnableRequestCompression() const {
  return enableRequestCompression_.load();
}

void ServiceClient::SetEnableRequestCompression(bool enable) {
  enableRequestCompression_.store(enable);
}

std::shared_ptr<ServiceClient> ServiceClient::Self() {
  auto self = weak_from_this().lock();
  if (!self) throw qm::InvalidOperationError("a service client must be owned by a shared_ptr");
  return self;
}

http::HttpRequest ServiceClient::BuildRequest(const Operation& operation, bool hasReply,
                                              std::optional<std::string> json) const {
  http::HttpRequest request;
  request.method = operation.method;
  std::string url = BaseUrl();
  while (!url.empty() && url.back() == '/')
    url.pop_back();
  request.url = url + operation.path;
  request.completion = http::Completion::Headers;
  if (json) {
    if (EnableRequestCompression() && qm::text::Utf16Length(*json) >= kCompressionThreshold) {
      request.body = qm::crypto::AsText(qm::archive::GzipCompress(qm::crypto::AsBytes(*json)));
      request.headers.Add("Content-Encoding", "gzip");
    } else {
      request.body = std::move(*json);
    }
    request.headers.Add("Content-Type", "application/json");
  } else if (operation.method == "POST" || operation.method == "PUT") {
    request.body = std::string();
    request.headers.Add("Content-Type", "application/json; charset=utf-8");
  }
  if (operation.sendAccept.value_or(hasReply || options_->acceptOnVoidOperations)) {
    request.headers.Add("Accept", "application/json");
  }
  request.headers.Add("Accept-Encoding", "gzip");
  return request;
}

qm::Task<ServiceClient::Exchanged> ServiceClient::Exchange(std::shared_ptr<ServiceClient> self,
                                                           Operation operation,
                                                           http::HttpRequest request,
                                                           qm::CancellationToken cancel) {
  const auto& options = *self->options_;
  if (options.prepareRequest) {
    const std::string url = request.url;
    options.prepareRequest(*self->httpClient_, request, url);
  }
  const bool offline = !IsNetworkReachable();
  const Offline rule = operation.whenOffline.value_or(options.whenOffline);
  if (offline && rule == Offline::Refuse) ThrowOffline();
  Exchanged exchanged;
  exchanged.offlineTried = offline;
  // The caller's cancellation ends the send and the wait for the headers, never the body's read:
  // the client's time-out alone bounds that.
  qm::CancellationSource sendCancel;
  qm::Subscription forward;
  if (cancel.CanBeCanceled()) {
    forward = cancel.Register([sendCancel]() mutable { sendCancel.Cancel(); });
  }
  const auto sendToken = cancel.CanBeCanceled() ? sendCancel.Token() : qm::CancellationToken();
  exchanged.response =
      co_await SendWithRule(self->httpClient_, std::move(request), offline, sendToken)
          .TakeAnywhere();
  forward.Reset();
  exchanged.headers = CollectHeaders(exchanged.response);
  if (options.processResponse) options.processResponse(*self->httpClient_, exchanged.response);
  co_return exchanged;
}

void ServiceClient::RethrowBodyFailure(const ServiceClient& self, const Exchanged& exchanged,
                                       std::exception_ptr failure) {
  if (self.options_->wrap == WrapScope::SendAndBody) {
    RethrowWrapped(failure, exchanged.offlineTried);
  }
  std::rethrow_exception(failure);
}

qm::Task<ServiceClient::JsonReply> ServiceClient::ReadJsonResponseAsync(http::HttpResponse response,
                                                                        HeaderMap headers) {
  const bool gzip = ContentIsGzipEncoded(headers);
  const std::size_t limit = Options().replyLimit;
  http::BodyStream::WholeRead how{.limit = limit, .watch = {}};
  // A plain body is watched as it comes: one that is not JSON from its first bytes ends there.
  if (!gzip) {
    how.watch = [check = qm::json::PrefixCheck("The reply")](std::string_view piece) mutable {
      check.Feed(piece);
    };
  }
  std::optional<std::string> text;
  std::exception_ptr failure;
  try {
    text = co_await ReadTextAsync(std::move(response), std::move(how)).TakeAnywhere();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) ThrowUnreadable(failure, limit);
  if (!text) co_return JsonReply{};
  // Inflating, whose output the input does not bound, and parsing much are work for the pool,
  // not for the I/O thread, which holds every other transfer meanwhile.
  if (!gzip && text->size() <= kInlineParseLimit) {
    co_return JsonReply{.value = qm::json::ParseOrAbsent(*text)};
  }
  auto value = co_await qm::RunOnPool([text = std::move(*text), gzip, limit] {
                 if (!gzip) return qm::json::ParseOrAbsent(text);
                 std::optional<qm::crypto::Bytes> inflated;
                 try {
                   inflated = qm::archive::GzipDecompress(qm::crypto::AsBytes(text), limit);
                 } catch (...) {
                   ThrowUnreadable(std::current_exception(), limit);
                 }
                 return qm::json::ParseOrAbsent(qm::crypto::AsText(*inflated));
               }).TakeAnywhere();
  co_return JsonReply{.value = std::move(value), .parsedOnPool = true};
}

qm::Task<std::optional<std::string>> ServiceClient::ReadTextAsync(http::HttpResponse response,
                                                                  http::BodyStream::WholeRead how) {
  if (response.body) co_return std::move(*response.body);
  if (!response.stream) co_return std::nullopt;
  co_return co_await response.stream->ReadToEndAsync(std::move(how)).TakeAnywhere();
}

qm::Task<void> ServiceClient::FailForStatus(std::shared_ptr<ServiceClient> self,
                                            Operation operation, Exchanged exchanged) {
  const auto& options = *self->options_;
  const int status = exchanged.response.statusCode;
  std::optional<std::string> bodyMessage;
  if (status == 400) {
    bodyMessage = options.badRequestMessage;
  } else if (status == 401) {
    bodyMessage = options.unauthorizedMessage;
  } else {
    for (const auto& entry : operation.errorBodies) {
      if (entry.status == status) bodyMessage = entry.message;
    }
  }

  std::exception_ptr failure;
  if (bodyMessage) {
    std::optional<ObjectResponseResult<std::optional<ErrorResponse>>> read;
    try {
      read = co_await self
                 ->ReadObjectResponseAsync<ErrorResponse>(exchanged.response, exchanged.headers)
                 .ResumeAnywhere();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) RethrowBodyFailure(*self, exchanged, failure);
    if (read->Object) {
      throw ApiException<ErrorResponse>(*bodyMessage, status, read->Text,
                                        std::move(exchanged.headers), std::move(*read->Object));
    }
    throw ApiException<ErrorResponse>("Response was null which was not expected.", status,
                                      read->Text, std::move(exchanged.headers));
  }

  std::optional<std::string> text;
  try {
    text = co_await ReadTextAsync(exchanged.response, {.limit = options.replyLimit, .watch = {}})
               .ResumeAnywhere();
  } catch (...) {
    failure = std::current_exception();
  }
  // A body too large to hold is left out; the status still says what failed.
  if (failure && http::KindOf(failure) == http::FailureKind::TooLarge) failure = nullptr;
  if (failure) RethrowBodyFailure(*self, exchanged, failure);
  if (status == 500) {
    throw ApiException<ErrorResponse>(options.serverErrorMessage, status, text.value_or(""),
                                      std::move(exchanged.headers));
  }
  throw ApiException<ErrorResponse>(
      "The HTTP status code of the response was not expected (" + std::to_string(status) + ").",
      status, std::move(text), std::move(exchanged.headers));
}

}  // namespace Quillmarsh::Services::Clients

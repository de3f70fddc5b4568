/*
 * Turns requests into exchanges for the HTTP engine and gives the answers back as tasks, callbacks
 * or a blocking result. Each sending path goes through Prepare, which copies the changeable
 * settings under one lock, and then through HttpEngine::Start. Create gathers trust, proxy,
 * address map and cookies into one transport object, which is constant afterwards and so is read
 * without the lock.
 */
#include "platform/http/http_client.h"

#include "platform/base/runtime.h"
#include "platform/http/http_environment.h"

namespace qm::http {
namespace {

// Cancellations end the task cancelled, other failures fault it.
void Fail(TaskCompletionSource<HttpResponse>& source, const std::exception_ptr& error) {
  // An exception_ptr shows its type only by being rethrown; the task then gets the original
  // pointer, whichever branch is taken.
  try {
    std::rethrow_exception(error);
  } catch (const OperationCanceledError&) {
    source.TrySetCanceled(error);
  } catch (...) {
    source.TrySetException(error);
  }
}

std::optional<Url> ParseBase(const std::string& address) {
  if (address.empty()) return std::nullopt;
  return Url::Parse(address);
}

}  // namespace

std::shared_ptr<HttpClient> HttpClient::Create(HttpClientOptions options) {
  auto& runtime = Runtime::Current();
  auto& environment = runtime.Get<HttpEnvironment>();
  auto transport = std::make_shared<TransportSettings>();
  auto tls = std::make_shared<TlsSettings>();
  tls->pins = options.pins;
  if (options.certificateCheck) {
    tls->check = options.certificateCheck;
  } else if (options.useProcessCertificateCheck) {
    tls->check = environment.SharedCheck();
  }
  // The two files add up: the anchors of the process-wide file come first, then the client's. An
  // unset or empty path is skipped.
  for (const auto& file : {environment.CaFile(), options.caFile}) {
    if (!file || file->empty()) continue;
    auto anchors = TlsSettings::LoadAnchors(*file);
    tls->extraAnchors.insert(tls->extraAnchors.end(), anchors.begin(), anchors.end());
  }
  transport->tls = std::move(tls);
  transport->addressMap = environment.GetAddressMap();
  transport->addressMap.Merge(AddressMap(options.addressMap));
  transport->proxy = options.proxy;
  transport->connectHook = options.connectHook;
  transport->decompress = options.decompress;
  transport->followRedirects = options.followRedirects;
  transport->maxRedirects = options.maxRedirects;
  transport->cookies = options.cookies;
  // The cookies live in the share, so requests reach the jar only by using the jar's own share.
  if (options.cookies) transport->share = options.cookies->Share();
  return std::make_shared<HttpClient>(runtime.Get<HttpEngine>().Shared(), std::move(transport),
                                      ParseBase(options.baseAddress), options.timeout,
                                      options.bodyLimit);
}

HttpClient::HttpClient(std::shared_ptr<HttpEngine::Core> engine,
                       std::shared_ptr<const TransportSettings> transport, std::optional<Url> base,
                       Clock::Duration timeout, std::uint64_t bodyLimit)
    : engine_(std::move(engine)),
      transport_(std::move(transport)),
      base_(std::move(base)),
      timeout_(timeout),
      bodyLimit_(bodyLimit) {}

std::optional<Url> HttpClient::BaseAddress() const {
  std::lock_guard lock(mutex_);
  return base_;
}

void HttpClient::SetBaseAddress(const std::string& address) {
  // Parsed before the lock is taken: a bad address throws with the old base still in place.
  auto base = ParseBase(address);
  std::lock_guard lock(mutex_);
  base_ = std::move(base);
}

Clock::Duration HttpClient::Timeout() const {
  std::lock_guard lock(mutex_);
  return timeout_;
}

void HttpClient::SetTimeout(Clock::Duration timeout) {
  std::lock_guard lock(mutex_);
  timeout_ = timeout;
}

HttpHeaders HttpClient::DefaultHeaders() const {
  std::lock_guard lock(mutex_);
  return defaultHeaders_;
}

void HttpClient::AddDefaultHeader(const std::string& name, const std::string& value) {
  HttpHeaders::Check(name, value);
  std::lock_guard lock(mutex_);
  defaultHeaders_.Add(name, value);
}

void HttpClient::SetDefaultHeader(const std::string& name, const std::string& value) {
  HttpHeaders::Check(name, value);
  std::lock_guard lock(mutex_);
  defaultHeaders_.Set(name, value);
}

bool HttpClient::RemoveDefaultHeader(const std::string& name) {
  std::lock_guard lock(mutex_);
  return defaultHeaders_.Remove(name);
}

void HttpClient::EditDefaultHeaders(const std::function<void(HttpHeaders&)>& edit) {
  // Held from the copy to the write-back, so that a header another thread adds meanwhile is not
  // overwritten and lost.
  std::lock_guard lock(mutex_);
  auto headers = defaultHeaders_;
  edit(headers);
  defaultHeaders_ = std::move(headers);
}

Exchange HttpClient::Prepare(HttpRequest request, CancellationToken cancel) {
  Exchange exchange;
  HttpHeaders defaults;
  {
    // One lock covers all three reads, so the exchange gets the base, time-out and headers as they
    // stood at one moment.
    std::lock_guard lock(mutex_);
    exchange.url = base_ ? base_->Resolve(request.url) : Url::Parse(request.url);
    // The request's own time-out wins: with a client at 100 s, a request that sets 5 s gets 5 s.
    exchange.timeout = request.timeout ? request.timeout : std::optional(timeout_);
    defaults = defaultHeaders_;
  }
  // A default gives way to the request's field of the same name instead of going out beside it.
  // With a default Accept and a request that gives Accept twice, just the request's two are sent.
  for (const auto& [name, value] : defaults.Fields()) {
    if (!request.headers.Contains(name)) exchange.headers.Add(name, value);
  }
  for (const auto& [name, value] : request.headers.Fields())
    exchange.headers.Add(name, value);
  exchange.method = std::move(request.method);
  exchange.body = std::move(request.body);
  exchange.transport = transport_;
  exchange.sink = request.completion == Completion::Headers ? Sink::Stream : Sink::Whole;
  exchange.bodyLimit = request.bodyLimit.value_or(bodyLimit_);
  exchange.progress = std::move(request.progress);
  exchange.cancel = std::move(cancel);
  return exchange;
}

// Prepare runs on the calling thread, so what it throws, such as for a malformed address, reaches
// the caller directly and neither callback runs.
void HttpClient::Start(HttpRequest request, CancellationToken cancel,
                       std::function<void(HttpResponse)> onResponse,
                       std::function<void(std::exception_ptr)> onFailure) {
  auto exchange = Prepare(std::move(request), std::move(cancel));
  // The client stays alive while its call is in flight.
  exchange.onResponse = [self = shared_from_this(), onResponse = std::move(onResponse)](
                            HttpResponse response) { onResponse(std::move(response)); };
  exchange.onFailure = [self = shared_from_this(), onFailure = std::move(onFailure)](
                           std::exception_ptr error) { onFailure(std::move(error)); };
  HttpEngine::Start(engine_, std::move(exchange));
}

// Both callbacks are set before the engine starts, since a stopped engine calls onFailure before
// Start returns; the task has then already ended when the caller gets it.
Task<HttpResponse> HttpClient::Run(Exchange exchange) {
  TaskCompletionSource<HttpResponse> source;
  auto task = source.Task();
  exchange.onResponse = [self = shared_from_this(), source](HttpResponse response) mutable {
    source.TrySetResult(std::move(response));
  };
  exchange.onFailure = [self = shared_from_this(), source](std::exception_ptr error) mutable {
    Fail(source, error);
  };
  HttpEngine::Start(engine_, std::move(exchange));
  return task;
}

Task<HttpResponse> HttpClient::SendAsync(HttpRequest request, CancellationToken cancel) {
  // Prepare can throw before the engine has seen the exchange; the caller finds that failure in
  // the task, like those of the network.
  try {
    return Run(Prepare(std::move(request), std::move(cancel)));
  } catch (...) {
    return Task<HttpResponse>::FromException(std::current_exception());
  }
}

Task<HttpResponse> HttpClient::GetAsync(std::string url, CancellationToken cancel) {
  HttpRequest request;
  request.url = std::move(url);
  return SendAsync(std::move(request), std::move(cancel));
}

Task<HttpResponse> HttpClient::PostAsync(std::string url, std::optional<std::string> body,
                                         std::string contentType, CancellationToken cancel) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = std::move(body);
  try {
    // Tests request.body, as body has been moved from. An empty string counts as a body and keeps
    // its content type; without a value the type is dropped, and the POST goes out with length
    // zero.
    if (!contentType.empty() && request.body) request.headers.Add("Content-Type", contentType);
  } catch (...) {
    return Task<HttpResponse>::FromException(std::current_exception());
  }
  return SendAsync(std::move(request), std::move(cancel));
}

Task<HttpResponse> HttpClient::PutAsync(std::string url, std::optional<std::string> body,
                                        std::string contentType, CancellationToken cancel) {
  HttpRequest request;
  request.method = "PUT";
  request.url = std::move(url);
  request.body = std::move(body);
  try {
    if (!contentType.empty() && request.body) request.headers.Add("Content-Type", contentType);
  } catch (...) {
    return Task<HttpResponse>::FromException(std::current_exception());
  }
  return SendAsync(std::move(request), std::move(cancel));
}

// Having no body, this may be sent again by curl when a kept connection closes unanswered, which
// the engine refuses for POST and PUT.
Task<HttpResponse> HttpClient::DeleteAsync(std::string url, CancellationToken cancel) {
  HttpRequest request;
  request.method = "DELETE";
  request.url = std::move(url);
  return SendAsync(std::move(request), std::move(cancel));
}

Task<HttpResponse> HttpClient::DownloadAsync(std::string url, std::filesystem::path file,
                                             ProgressCallback progress, CancellationToken cancel,
                                             std::optional<Clock::Duration> timeout) {
  try {
    HttpRequest request;
    request.url = std::move(url);
    request.progress = std::move(progress);
    auto exchange = Prepare(std::move(request), std::move(cancel));
    // The sink and time-out replace what Prepare chose. With no time-out given, the client's own
    // does not cut a long download short, but the engine's stall check still ends a silent one.
    exchange.sink = Sink::File;
    exchange.file = std::move(file);
    exchange.timeout = timeout;
    return Run(std::move(exchange));
  } catch (...) {
    return Task<HttpResponse>::FromException(std::current_exception());
  }
}

HttpResponse HttpClient::Send(HttpRequest request, CancellationToken cancel) {
  // The I/O thread itself delivers the answer, so waiting for it there would never end.
  if (std::this_thread::get_id() == HttpEngine::IoThread(engine_)) {
    throw InvalidOperationError("HttpClient::Send would block the HTTP I/O thread");
  }
  return SendAsync(std::move(request), std::move(cancel)).Get();
}

}  // namespace qm::http

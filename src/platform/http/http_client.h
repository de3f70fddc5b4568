#pragma once

// The HTTP client that services and downloads use. Made once and shared (`std::shared_ptr`); a
// request in flight keeps its client alive. It holds a base address, default headers (copied into
// each request when it starts, so a later change never reaches a request in flight) and a
// time-out; its transport (trust, address map, proxy, connect hook, decoding, redirects, cookies)
// is fixed when it is made. Kept connections are reused; a request with a body (even an empty
// one) is sent once: when a kept connection closes without a reply byte, it fails with kind
// `KeepAlive` rather than going out again on a new connection, since the server may have acted
// on it. A request without a body is then sent again on a new connection.
//
// Any thread may call it. Answers arrive on the HTTP I/O thread: callers that need the main
// thread marshal back themselves (awaiting a task on the main thread does that). The blocking
// `Send` must not be called on the I/O thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "platform/http/certificate_check.h"
#include "platform/http/cookie_jar.h"
#include "platform/http/http_engine.h"
#include "platform/http/http_message.h"

namespace qm::http {

struct HttpClientOptions {
  std::string baseAddress;  // empty: every request gives an absolute address
  Clock::Duration timeout = std::chrono::seconds(100);
  std::string proxy;  // "http://host:port"
  // Added to the process-wide map of `HttpEnvironment`; entries here win.
  std::map<std::string, std::string> addressMap;
  // Extra trust anchors, besides the system's and the process-wide `caFile`.
  std::optional<std::filesystem::path> caFile;
  // SHA-1 or SHA-256 thumbprints, one of which the built chain must hold (see `ChainIsPinned`).
  std::vector<std::string> pins;
  // This client's own check; without one the process-wide check applies, unless opted out.
  CertificateCheck certificateCheck;
  bool useProcessCertificateCheck = true;
  ConnectHook connectHook;
  bool decompress = true;
  // The most bytes of a (decoded) body that a request completed with the whole body holds; one
  // that passes it fails with kind `TooLarge` as soon as it does. Downloads to files and streamed
  // bodies are not held, so it does not bound them.
  std::uint64_t bodyLimit = BodyStream::kWholeLimit;
  bool followRedirects = true;
  int maxRedirects = 10;
  std::shared_ptr<CookieJar> cookies;
};

class HttpClient : public std::enable_shared_from_this<HttpClient> {
 public:
  // A client on the current runtime's HTTP engine. Throws `ArgumentError` for a bad base
  // address, address map entry or CA file, naming it.
  static std::shared_ptr<HttpClient> Create(HttpClientOptions options = {});

  std::optional<Url> BaseAddress() const;
  void SetBaseAddress(const std::string& address);  // empty removes it
  Clock::Duration Timeout() const;
  void SetTimeout(Clock::Duration timeout);

  HttpHeaders DefaultHeaders() const;
  void AddDefaultHeader(const std::string& name, const std::string& value);
  void SetDefaultHeader(const std::string& name, const std::string& value);
  bool RemoveDefaultHeader(const std::string& name);
  // Changes the default headers in one step: a request that starts meanwhile copies them as they
  // were before or as they are after, never halfway. `edit` works on a copy, which replaces them
  // only when it returns; what it throws leaves them as they were and reaches the caller. It runs
  // under the client's lock, so it must not call the client.
  void EditDefaultHeaders(const std::function<void(HttpHeaders&)>& edit);

  // The exchange; fails with the types of http_errors.h. A reply of any status is a success.
  Task<HttpResponse> SendAsync(HttpRequest request, CancellationToken cancel = {});
  Task<HttpResponse> GetAsync(std::string url, CancellationToken cancel = {});
  Task<HttpResponse> PostAsync(std::string url, std::optional<std::string> body,
                               std::string contentType, CancellationToken cancel = {});
  Task<HttpResponse> PutAsync(std::string url, std::optional<std::string> body,
                              std::string contentType, CancellationToken cancel = {});
  Task<HttpResponse> DeleteAsync(std::string url, CancellationToken cancel = {});

  // Streams the body of a GET into `file` through a temporary sibling, renamed only when the
  // whole body came with a success status; `file` is untouched otherwise. A failure status
  // fails with `HttpRequestError` of kind `Status`. No time-out unless given.
  Task<HttpResponse> DownloadAsync(std::string url, std::filesystem::path file,
                                   ProgressCallback progress = {}, CancellationToken cancel = {},
                                   std::optional<Clock::Duration> timeout = std::nullopt);

  // Blocks until the answer; throws the failure.
  HttpResponse Send(HttpRequest request, CancellationToken cancel = {});

  // The callback form under the others: exactly one of the two runs, once, on the I/O thread
  // (or at once on this thread when the engine has stopped).
  void Start(HttpRequest request, CancellationToken cancel,
             std::function<void(HttpResponse)> onResponse,
             std::function<void(std::exception_ptr)> onFailure);

  const std::shared_ptr<const TransportSettings>& Transport() const { return transport_; }

  // Public for `std::make_shared` only: make clients with `Create`.
  HttpClient(std::shared_ptr<HttpEngine::Core> engine,
             std::shared_ptr<const TransportSettings> transport, std::optional<Url> base,
             Clock::Duration timeout, std::uint64_t bodyLimit = BodyStream::kWholeLimit);

 private:
  Exchange Prepare(HttpRequest request, CancellationToken cancel);
  Task<HttpResponse> Run(Exchange exchange);

  const std::shared_ptr<HttpEngine::Core> engine_;
  const std::shared_ptr<const TransportSettings> transport_;
  mutable std::mutex mutex_;
  std::optional<Url> base_;
  Clock::Duration timeout_;
  const std::uint64_t bodyLimit_;
  HttpHeaders defaultHeaders_;
};

}  // namespace qm::http

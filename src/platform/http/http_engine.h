#pragma once

// The I/O side of every HTTP client: one curl multi handle driven by one thread, so that
// connections are kept and reused across requests and clients. A Runtime slot; clients hold its
// core shared, so a request in flight never outlives what it runs on.
//
// Any thread starts exchanges. Their answers (and progress, and the connect and certificate
// hooks) run on the I/O thread. Ending the runtime fails every exchange in flight as canceled and
// joins the thread; exchanges started after that fail at once.

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "platform/http/address_map.h"
#include "platform/http/cookie_jar.h"
#include "platform/http/curl_share.h"
#include "platform/http/http_message.h"
#include "platform/http/tls_checks.h"

namespace qm {
class Runtime;
}

namespace qm::http {

// Where a NEW connection (never a kept one) goes, asked with the URL's host and port: a host to
// connect to in its place (an address or a name), or nothing for the URL's host itself. Either
// then goes through the address map, and a name through the system's resolver, off the I/O
// thread. The hook is called on the I/O thread and must only start its work: the I/O thread
// serves the other transfers while the task runs, and curl then connects without blocking. A
// failed task fails the request as a connection failure with that cause. The request's time-out
// or cancellation fires `cancel` and ends the request without waiting for the task. Not used
// through a proxy.
using ConnectHook = std::function<Task<std::optional<std::string>>(
    const std::string& host, std::uint16_t port, const CancellationToken& cancel)>;

// How a client reaches servers; shared by its exchanges and never changed once made.
struct TransportSettings {
  std::shared_ptr<const TlsSettings> tls = std::make_shared<TlsSettings>();
  AddressMap addressMap;
  std::string proxy;  // "http://host:port"; empty: none (the environment's proxy is not used)
  ConnectHook connectHook;
  bool decompress = true;  // gzip and deflate
  bool followRedirects = true;
  int maxRedirects = 10;
  std::shared_ptr<CookieJar> cookies;  // null: no cookies are kept
  // The client's kept connections; the jar's share when there is a jar.
  std::shared_ptr<CurlShare> share = std::make_shared<CurlShare>(false);
};

enum class Sink { Whole, Stream, File };

// A transfer that receives no byte for this long (and sends none) fails as a cut connection
// does, whatever its time-out: a floor under the time-outs, so that a server that accepts and then
// stays silent never holds a download or a request for ever. Time spent while the reader of a
// streamed body keeps it waiting does not count.
inline constexpr Clock::Duration kStallLimit = std::chrono::seconds(60);

// How many exchanges an engine has started and how many of them have ended (their callback, or
// the end of their streamed body, has run).
struct ExchangeCounts {
  std::uint64_t started = 0;
  std::uint64_t finished = 0;
  bool operator==(const ExchangeCounts&) const = default;
};

// One request and where its answer goes. Exactly one of the two callbacks runs, once.
struct Exchange {
  std::string method = "GET";
  Url url;
  HttpHeaders headers;
  std::optional<std::string> body;
  std::shared_ptr<const TransportSettings> transport;  // required: the client's
  Sink sink = Sink::Whole;
  std::filesystem::path file;  // `Sink::File`: written through a temporary sibling
  // `Sink::Whole`: the most bytes of the (decoded) body held; a body that passes it fails the
  // exchange with kind `TooLarge` as soon as it does.
  std::uint64_t bodyLimit = BodyStream::kWholeLimit;
  std::optional<Clock::Duration> timeout;
  ProgressCallback progress;
  CancellationToken cancel;
  std::function<void(HttpResponse)> onResponse;
  std::function<void(std::exception_ptr)> onFailure;
};

class HttpEngine {
 public:
  class Core;

  explicit HttpEngine(Runtime& runtime);
  ~HttpEngine();
  HttpEngine(const HttpEngine&) = delete;
  HttpEngine& operator=(const HttpEngine&) = delete;

  void Stop();
  const std::shared_ptr<Core>& Shared() const { return core_; }

  // Starts `exchange` on `core`. When the core has stopped, fails it at once on this thread.
  static void Start(const std::shared_ptr<Core>& core, Exchange exchange);
  static std::thread::id IoThread(const std::shared_ptr<Core>& core);

  // For tests that wait between frames until the exchanges a frame started are over: what an
  // exchange's callback starts or posts is under way before the exchange counts as ended. Any
  // thread; not for the runtime's own decisions.
  ExchangeCounts Counts() const;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace qm::http

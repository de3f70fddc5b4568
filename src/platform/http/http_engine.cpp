#include "platform/http/http_engine.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/async/thread_pool.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/http/http_errors.h"
#include "platform/http/socket_connect.h"

namespace qm::http {
namespace {

enum class Abort { None, Canceled, Timeout, Stalled, Stopping, Abandoned };

constexpr std::string_view kSendFailed = "An error occurred while sending the request.";

// A request that is sent once takes no connection that has been idle for 3 s or more (curl counts
// whole seconds and reuses up to this many).
constexpr long kBodyConnectionMaxIdle = 2;

long long StallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(kStallLimit).count();
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Names that readers look up in one spelling, whatever the server wrote.
std::string CanonicalName(std::string_view name) {
  for (std::string_view known : {"Retry-After", "Content-Encoding"}) {
    if (HttpHeaders::NamesEqual(name, known)) return std::string(known);
  }
  return std::string(name);
}

// True when every coding of the field is one that curl decodes here.
bool DecodedCodings(std::string_view value) {
  bool any = false;
  while (!value.empty()) {
    const auto comma = value.find(',');
    auto coding = Trim(value.substr(0, comma));
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    if (coding.empty()) continue;
    any = true;
    bool known = false;
    for (std::string_view name : {"gzip", "x-gzip", "deflate", "identity"}) {
      if (HttpHeaders::NamesEqual(coding, name)) known = true;
    }
    if (!known) return false;
  }
  return any;
}

template <class F>
void Guarded(F&& call, std::string_view context) {
  try {
    call();
  } catch (...) {
    Log::Exception(std::current_exception(), context);
  }
}

// With a hashed folder of system anchors, a handshake looks up its chain's issuer there by name;
// the bundle file would be parsed whole for every new connection (some 27 ms), since the extra
// anchors keep curl from caching it.
bool HasSystemAnchorFolder() {
  CURL* easy = curl_easy_init();
  if (!easy) return false;
  const char* folder = nullptr;
  curl_easy_getinfo(easy, CURLINFO_CAPATH, &folder);
  std::error_code noFolder;
  const bool found = folder && std::filesystem::is_directory(folder, noFolder);
  curl_easy_cleanup(easy);
  return found;
}

}  // namespace

// Easy handles kept for reuse: making one per request costs more than resetting an old one.
class EasyPool {
 public:
  ~EasyPool() {
    for (CURL* easy : free_)
      curl_easy_cleanup(easy);
  }

  CURL* Take() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        CURL* easy = free_.back();
        free_.pop_back();
        return easy;
      }
    }
    return curl_easy_init();
  }

  // `easy` must be out of the multi handle. A handle that read cookies is not kept: a reset
  // leaves curl's list of cookie files behind.
  void Give(CURL* easy, bool usedCookies) {
    if (usedCookies) {
      curl_easy_cleanup(easy);
      return;
    }
    curl_easy_setopt(easy, CURLOPT_SHARE, nullptr);  // the client's share may then end
    curl_easy_reset(easy);
    {
      std::lock_guard lock(mutex_);
      if (free_.size() < kKept) {
        free_.push_back(easy);
        return;
      }
    }
    curl_easy_cleanup(easy);
  }

 private:
  static constexpr std::size_t kKept = 32;
  std::mutex mutex_;
  std::vector<CURL*> free_;
};

// One exchange in flight. Made on the starting thread; after that only the I/O thread touches it,
// except `Abort`, which any thread may call.
class Transfer : public std::enable_shared_from_this<Transfer> {
 public:
  Transfer(Exchange exchange, std::weak_ptr<HttpEngine::Core> core, Clock& clock,
           std::shared_ptr<EasyPool> pool)
      : ex(std::move(exchange)), core(std::move(core)), clock(clock), pool(std::move(pool)) {}
  ~Transfer();

  // `systemAnchorFolder`: curl's hashed folder of system anchors exists.
  void Configure(bool systemAnchorFolder);
  void RequestAbort(Abort reason);
  Abort AbortReason() const { return abort.load(); }
  // Bytes went in or out, or the reader took up a paused body again.
  void Touch() { lastActivity.store(clock.SinceStart().count()); }
  // The caller holds `armMutex`.
  void ArmStallCheck(Clock::Duration after);
  // On the clock's thread: aborts a transfer that has been silent for `kStallLimit`.
  void CheckStall();

  // curl callbacks
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnWrite(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
  static CURLcode OnSslContext(CURL*, void* context, void* self);
  static int OnPrerequest(void* self, char*, char*, int, int);

  Url CurrentUrl() const;
  bool HasContent() const;
  void EndOfHeaderBlock();
  void DeliverAtHeaders();
  HttpResponse BuildResponse();
  std::exception_ptr MapFailure(CURLcode code);
  std::exception_ptr HandshakeFailure(CURLcode code, const std::string& text);
  std::exception_ptr AbortFailure() const;
  void OpenFile();
  std::exception_ptr CommitFile(bool success);

  Exchange ex;
  std::weak_ptr<HttpEngine::Core> core;
  Clock& clock;
  std::shared_ptr<EasyPool> pool;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_slist* connectTo = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};

  // A request with a body (even an empty one) goes out once: curl would send it again on a new
  // connection when a kept one closes without a reply byte, and the server may have taken it.
  bool sendsBody = false;
  bool awaitingReply = false;  // sent, and no status line has come since
  bool resendRefused = false;

  int status = 0;
  std::string reason;
  HttpHeaders replyHeaders;
  bool finalHeaders = false;
  bool delivered = false;
  std::string body;
  // Weak: a reader that drops the stream abandons the transfer.
  std::weak_ptr<BodyStream> stream;
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;
  int fileFd = -1;
  std::filesystem::path tempPath;
  std::exception_ptr writeFailure;
  std::exception_ptr connectFailure;
  std::vector<std::unique_ptr<ConnectionCheck>> checks;

  // With a connect hook, a new connection opens only once the hook has answered for its host and
  // port: until then the attempt ends at once, the transfer leaves curl while the hook and the
  // resolver work (it stays among the engine's active ones), and then starts again.
  struct Route {
    std::string host;
    std::uint16_t port = 0;
    std::vector<SocketAddress> addresses;  // tried in turn, one attempt each
    std::size_t next = 0;
  };
  std::optional<Route> route;
  std::optional<std::pair<std::string, std::uint16_t>> routeWanted;
  int routings = 0;

  // What the stall check reads: the clock's time of the last byte, and whether the reader of a
  // streamed body holds it paused. `seenDown` and `seenUp` (I/O thread) are the progress counts
  // last seen.
  std::atomic<Clock::Duration::rep> lastActivity{0};
  std::atomic<bool> paused{false};
  curl_off_t seenDown = 0;
  curl_off_t seenUp = 0;

  std::atomic<Abort> abort{Abort::None};
  CancellationSource abortSource;
  // The ones below are set on the starting thread (the stall timer also on the clock's), cleared
  // on the I/O thread.
  std::mutex armMutex;
  Subscription cancelSubscription;
  Subscription stopSubscription;
  std::optional<Clock::TimerId> timer;
  std::optional<Clock::TimerId> stallTimer;
  bool disarmed = false;
  bool added = false;
  bool finished = false;
};

class HttpEngine::Core : public std::enable_shared_from_this<HttpEngine::Core> {
 public:
  Core(Clock& clock, ThreadPool& workers)
      : clock_(clock),
        workers_(workers),
        multi_(curl_multi_init()),
        wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
        systemAnchorFolder_(HasSystemAnchorFolder()) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Core() {
    curl_multi_cleanup(multi_);
    if (wake_ >= 0) ::close(wake_);
  }

  void Start(Exchange exchange);
  void Stop();
  // Runs `command` on the I/O thread; false when the engine has stopped.
  bool Post(std::function<void()> command);
  std::thread::id IoThread() const { return thread_.get_id(); }
  ExchangeCounts Counts() const {
    // Ended first: equal numbers then mean that nothing was in flight at that moment.
    const auto finished = finished_.load();
    return {started_.load(), finished};
  }

  void Finish(const std::shared_ptr<Transfer>& transfer, CURLcode code);
  void Resume(const std::shared_ptr<Transfer>& transfer);

 private:
  // A transfer whose attempt ended for want of a route: true when it starts again, now or once
  // the hook has answered.
  bool Reroute(const std::shared_ptr<Transfer>& transfer);
  void AskForRoute(const std::shared_ptr<Transfer>& transfer, std::string host, std::uint16_t port);
  void Answered(const std::shared_ptr<Transfer>& transfer, std::string host, std::uint16_t port,
                const Task<std::optional<std::string>>& answer);
  void Routed(const std::shared_ptr<Transfer>& transfer, Transfer::Route route,
              std::exception_ptr failure);
  void Run();
  // Ends the I/O thread's wait for its sockets.
  void Wake();
  void Add(const std::shared_ptr<Transfer>& transfer);
  void DrainMessages();
  void Disarm(const std::shared_ptr<Transfer>& transfer);

  Clock& clock_;
  // Where names are resolved for the connect hook: the system's resolver blocks.
  ThreadPool& workers_;
  std::shared_ptr<EasyPool> pool_ = std::make_shared<EasyPool>();
  CURLM* multi_;
  // Polled beside curl's sockets: lighter to signal than curl's own wake-up, which writes to a
  // socket pair and drains it with reads.
  const int wake_;
  std::atomic<bool> wakePending_{false};
  // Looked for once: every request's handle needs to know.
  const bool systemAnchorFolder_;
  std::mutex mutex_;
  std::vector<std::function<void()>> commands_;
  bool stopping_ = false;
  CancellationSource stopSource_;
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;  // I/O thread only
  std::atomic<std::uint64_t> started_{0};
  std::atomic<std::uint64_t> finished_{0};
  std::thread thread_;
};

// --- Transfer ---

Transfer::~Transfer() {
  if (easy) pool->Give(easy, ex.transport && ex.transport->cookies);
  curl_slist_free_all(headerList);
  curl_slist_free_all(connectTo);
  if (fileFd >= 0) ::close(fileFd);
  if (!tempPath.empty()) {
    std::error_code ignored;
    std::filesystem::remove(tempPath, ignored);
  }
}

void Transfer::Configure(bool systemAnchorFolder) {
  if (!ex.transport) throw ArgumentError("an exchange needs its client's transport settings");
  const auto& transport = *ex.transport;
  easy = pool->Take();
  if (!easy) throw std::runtime_error("curl_easy_init failed");
  const std::string url = ex.url.ToString();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leaves TLS once the request started on it.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, ex.url.IsHttps() ? "https" : "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, transport.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(transport.maxRedirects));
  // "Authorization" and cookies given as headers go to the first host only.
  curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);

  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Every new connection runs the whole check: a resumed session would skip it.
  curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &Transfer::OnSslContext);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
  // Extra anchors go into the connection's own store, never into one that curl caches for all.
  if (!transport.tls->extraAnchors.empty()) curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  // The system's anchors from curl's hashed folder, when there is one (see
  // `HasSystemAnchorFolder`).
  if (systemAnchorFolder) curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);

  curl_easy_setopt(easy, CURLOPT_PROXY, transport.proxy.c_str());
  if (transport.decompress) {
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  }
  if (transport.connectHook && transport.proxy.empty()) {
    // The hook finds the address: curl must not resolve the name first. Every such connection
    // has this one stand-in address, so that a kept one serves the host's next request wherever
    // it really goes.
    connectTo = curl_slist_append(connectTo, "::127.0.0.1:");
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
  } else {
    for (const auto& line : transport.addressMap.ConnectToLines()) {
      connectTo = curl_slist_append(connectTo, line.c_str());
    }
  }
  if (connectTo) curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo);
  curl_easy_setopt(easy, CURLOPT_SHARE, transport.share->Handle());
  if (transport.cookies) curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");

  const std::string& method = ex.method;
  if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
  } else if (method != "GET" || ex.body) {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  sendsBody = ex.body.has_value() || method == "POST" || method == "PUT" || method == "PATCH";
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnPrerequest);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
  // A request that is sent once takes a kept connection only while the server is sure to keep it
  // too: servers close idle ones after a few seconds (5 is common), with a TLS close that curl's
  // check takes for a live connection, and the request would then be lost on it.
  if (sendsBody) curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, kBodyConnectionMaxIdle);
  if (sendsBody) {
    static const char kEmpty[] = "";
    const char* data = ex.body ? ex.body->data() : kEmpty;
    const auto size = ex.body ? static_cast<curl_off_t>(ex.body->size()) : 0;
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data);
  }
  for (const auto& [name, value] : ex.headers.Fields()) {
    // "Name;" is curl's way of sending a field with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    headerList = curl_slist_append(headerList, line.c_str());
  }
  // Only what the caller asked for: no "Accept: */*", no form content type, no "Expect".
  if (!ex.headers.Contains("Accept")) headerList = curl_slist_append(headerList, "Accept:");
  if (sendsBody && !ex.headers.Contains("Content-Type")) {
    headerList = curl_slist_append(headerList, "Content-Type:");
  }
  if (!ex.headers.Contains("Expect")) headerList = curl_slist_append(headerList, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
}

void Transfer::RequestAbort(Abort reason) {
  Abort expected = Abort::None;
  if (!abort.compare_exchange_strong(expected, reason)) return;
  abortSource.Cancel();  // a connect hook that waits gives up
  if (auto engine = core.lock()) {
    engine->Post([engine, self = shared_from_this()] { engine->Finish(self, CURLE_OK); });
  }
}

void Transfer::ArmStallCheck(Clock::Duration after) {
  std::weak_ptr<Transfer> weak = weak_from_this();
  stallTimer = clock.Schedule(after, [weak] {
    if (auto t = weak.lock()) t->CheckStall();
  });
}

void Transfer::CheckStall() {
  const auto idle = clock.SinceStart() - Clock::Duration(lastActivity.load());
  const bool held = paused.load();
  if (!held && idle >= kStallLimit) {
    RequestAbort(Abort::Stalled);
    return;
  }
  std::lock_guard lock(armMutex);
  if (!disarmed) ArmStallCheck(held ? kStallLimit : kStallLimit - idle);
}

Url Transfer::CurrentUrl() const {
  char* current = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &current) == CURLE_OK && current) {
    if (auto url = Url::TryParse(current)) return *url;
  }
  return ex.url;
}

bool Transfer::HasContent() const {
  return ex.method != "HEAD" && status != 204 && status != 304 && status >= 200;
}

size_t Transfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto& t = *static_cast<Transfer*>(self);
  const size_t length = size * count;
  t.Touch();
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    t.awaitingReply = false;
    t.replyHeaders = HttpHeaders();
    t.finalHeaders = false;
    t.reason.clear();
    const auto first = line.find(' ');
    if (first != std::string_view::npos) {
      auto rest = line.substr(first + 1);
      const auto second = rest.find(' ');
      t.status = std::atoi(std::string(rest.substr(0, second)).c_str());
      if (second != std::string_view::npos) t.reason = std::string(Trim(rest.substr(second + 1)));
    }
    return length;
  }
  if (line.empty()) {
    t.EndOfHeaderBlock();
    return length;
  }
  if (line.front() == ' ' || line.front() == '\t') {
    // A folded line continues the field before it.
    try {
      t.replyHeaders.ExtendLast(Trim(line));
    } catch (const std::exception&) {
    }
    return length;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  try {
    t.replyHeaders.Add(CanonicalName(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
  } catch (const std::exception&) {
    // A field that no caller could have sent is dropped rather than failing the reply.
  }
  return length;
}

void Transfer::EndOfHeaderBlock() {
  if (status < 200) return;  // "100 Continue" and the like: the real reply follows
  const bool redirect = ex.transport->followRedirects && status >= 300 && status < 400 &&
                        status != 304 && replyHeaders.Contains("Location");
  if (redirect) return;  // curl follows it, and that reply's headers come next
  finalHeaders = true;
  if (ex.transport->decompress) {
    if (auto coding = replyHeaders.Get("Content-Encoding"); coding && DecodedCodings(*coding)) {
      replyHeaders.Remove("Content-Encoding");
      replyHeaders.Remove("Content-Length");
    }
  }
  if (auto length = replyHeaders.Get("Content-Length")) {
    char* end = nullptr;
    const auto value = std::strtoull(length->c_str(), &end, 10);
    if (end && *end == '\0' && !length->empty()) total = value;
  }
  if (ex.sink == Sink::Stream) DeliverAtHeaders();
  if (ex.sink == Sink::File && status >= 200 && status <= 299) OpenFile();
}

void Transfer::DeliverAtHeaders() {
  delivered = true;
  auto response = BuildResponse();
  if (HasContent()) {
    std::weak_ptr<Transfer> weak = weak_from_this();
    auto made = std::make_shared<BodyStream>(BodyStream::Control{
        .resume =
            [weak] {
              auto t = weak.lock();
              if (!t) return;
              if (auto engine = t->core.lock()) {
                engine->Post([engine, t] { engine->Resume(t); });
              }
            },
        .abandon =
            [weak] {
              if (auto t = weak.lock()) t->RequestAbort(Abort::Abandoned);
            },
        .ioThread = std::this_thread::get_id(),
    });
    stream = made;
    response.stream = std::move(made);
  }
  auto onResponse = std::move(ex.onResponse);
  ex.onFailure = nullptr;
  Guarded([&] { onResponse(std::move(response)); }, "HTTP reply handler");
}

size_t Transfer::OnWrite(char* data, size_t size, size_t count, void* self) {
  auto& t = *static_cast<Transfer*>(self);
  const size_t length = size * count;
  t.Touch();
  if (t.abort.load() != Abort::None) return 0;
  if (!t.finalHeaders) return length;  // the body of a redirect that is followed
  switch (t.ex.sink) {
    case Sink::Whole:
      if (t.body.size() + length > t.ex.bodyLimit) {
        t.writeFailure = BodyTooLargeError(t.ex.bodyLimit);
        return 0;
      }
      t.body.append(data, length);
      break;
    case Sink::Stream: {
      if (!t.HasContent()) return length;
      auto stream = t.stream.lock();
      if (!stream) return 0;  // the reader has gone
      switch (stream->Offer(data, length)) {
        case BodyStream::Offered::Taken:
          break;
        case BodyStream::Offered::Full:
          t.paused.store(true);
          return CURL_WRITEFUNC_PAUSE;
        case BodyStream::Offered::Refused:
          return 0;  // the reader has failed its read
      }
      break;
    }
    case Sink::File: {
      if (t.fileFd < 0) return length;  // a failure status: its body is not the file
      size_t written = 0;
      while (written < length) {
        const auto n = ::write(t.fileFd, data + written, length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          t.writeFailure = std::make_exception_ptr(
              WebError(FailureKind::Other,
                       "Could not write \"" + t.tempPath.string() + "\": " + std::strerror(errno)));
          return 0;
        }
        written += static_cast<size_t>(n);
      }
      break;
    }
  }
  t.received += length;
  if (t.ex.progress) {
    Guarded([&] { t.ex.progress(t.received, t.total); }, "HTTP progress handler");
  }
  return length;
}

int Transfer::OnProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& t = *static_cast<Transfer*>(self);
  if (down != t.seenDown || up != t.seenUp) {
    t.seenDown = down;
    t.seenUp = up;
    t.Touch();
  }
  return t.abort.load() != Abort::None ? 1 : 0;
}

curl_socket_t Transfer::OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address) {
  auto& t = *static_cast<Transfer*>(self);
  if (purpose != CURLSOCKTYPE_IPCXN) {
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  }
  const Url url = t.CurrentUrl();
  auto& route = t.route;
  if (!route || route->host != url.Host() || route->port != url.Port() ||
      route->next >= route->addresses.size()) {
    t.routeWanted.emplace(url.Host(), url.Port());
    return CURL_SOCKET_BAD;
  }
  // curl's address is the whole of its own socket address storage: any family fits.
  const auto& target = route->addresses[route->next++];
  std::memcpy(reinterpret_cast<unsigned char*>(&address->addr), &target.storage, target.length);
  address->addrlen = target.length;
  address->family = target.storage.ss_family;
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

CURLcode Transfer::OnSslContext(CURL*, void* context, void* self) {
  auto& t = *static_cast<Transfer*>(self);
  const Url url = t.CurrentUrl();
  t.checks.push_back(
      std::make_unique<ConnectionCheck>(t.ex.transport->tls, t.clock, url.Host(), url.Port()));
  t.checks.back()->Install(static_cast<SSL_CTX*>(context));
  return CURLE_OK;
}

// Called each time the request is about to go out: first, after a redirect (whose status line
// came in between), and when curl retries on a new connection because a kept one gave no reply.
int Transfer::OnPrerequest(void* self, char*, char*, int, int) {
  auto& t = *static_cast<Transfer*>(self);
  if (t.awaitingReply && t.sendsBody) {
    t.resendRefused = true;
    return CURL_PREREQFUNC_ABORT;
  }
  t.awaitingReply = true;
  return CURL_PREREQFUNC_OK;
}

HttpResponse Transfer::BuildResponse() {
  HttpResponse response;
  response.statusCode = status;
  response.reasonPhrase = reason;
  response.headers = replyHeaders;
  response.url = CurrentUrl();
  long connects = 0;
  curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
  response.newConnections = static_cast<int>(connects);
  return response;
}

void Transfer::OpenFile() {
  std::string pattern = ex.file.string() + ".part-XXXXXX";
  fileFd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fileFd < 0) {
    writeFailure = std::make_exception_ptr(WebError(
        FailureKind::Other,
        "Could not create a file beside \"" + ex.file.string() + "\": " + std::strerror(errno)));
    return;
  }
  ::fchmod(fileFd, 0600);
  tempPath = pattern;
}

std::exception_ptr Transfer::CommitFile(bool success) {
  if (fileFd < 0) return nullptr;
  const bool synced = ::fdatasync(fileFd) == 0;
  ::close(fileFd);
  fileFd = -1;
  if (!success) {
    // Removed before the failure is reported, so a caller that looks finds no trace of it.
    std::error_code ignored;
    std::filesystem::remove(tempPath, ignored);
    tempPath.clear();
    return nullptr;
  }
  std::error_code error;
  if (synced) std::filesystem::rename(tempPath, ex.file, error);
  if (!synced || error) {
    return std::make_exception_ptr(WebError(
        FailureKind::Other, "Could not write \"" + ex.file.string() +
                                "\": " + (synced ? error.message() : std::strerror(errno))));
  }
  tempPath.clear();
  return nullptr;
}

std::exception_ptr Transfer::AbortFailure() const {
  switch (abort.load()) {
    case Abort::Timeout:
      return std::make_exception_ptr(HttpTimeoutError(
          "The request was canceled due to the configured time-out of the client."));
    case Abort::Stalled:
      // As a cut connection fails, so that callers retry or fall back alike.
      return std::make_exception_ptr(HttpRequestError(
          FailureKind::Closed, std::string(kSendFailed),
          std::make_exception_ptr(SocketError(
              FailureKind::Closed,
              "The server sent nothing for " + std::to_string(StallSeconds()) + " s."))));
    case Abort::Stopping:
      return std::make_exception_ptr(
          RequestCanceledError("The request was canceled: the runtime is ending."));
    case Abort::Abandoned:
      return std::make_exception_ptr(RequestCanceledError("The reply's body was abandoned."));
    default:
      return std::make_exception_ptr(RequestCanceledError());
  }
}

std::exception_ptr Transfer::MapFailure(CURLcode code) {
  const std::string text = errorText[0] ? errorText : curl_easy_strerror(code);
  long osError = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
  long connects = 0;
  curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
  const bool keptConnection = connects == 0 && status == 0;
  const auto request = [&](FailureKind kind, std::exception_ptr inner) {
    return std::make_exception_ptr(HttpRequestError(kind, std::string(kSendFailed), inner));
  };
  const auto socket = [&](FailureKind kind) {
    return request(kind,
                   std::make_exception_ptr(SocketError(kind, text, static_cast<int>(osError))));
  };
  for (const auto& check : checks) {
    if (check->Refused()) {
      return request(FailureKind::Trust,
                     std::make_exception_ptr(AuthenticationError(
                         "The remote certificate was refused: " + check->RefusalReason() + ".")));
    }
  }
  if (connectFailure) {
    return request(FailureKind::Connect, connectFailure);
  }
  if (writeFailure) {
    if (KindOf(writeFailure) == FailureKind::TooLarge) return writeFailure;
    return request(FailureKind::Other, writeFailure);
  }
  if (resendRefused) {
    return request(FailureKind::KeepAlive,
                   std::make_exception_ptr(SocketError(
                       FailureKind::KeepAlive,
                       "The server closed a kept connection without answering the request, which "
                       "is not sent again: the server may have taken it.")));
  }
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return socket(FailureKind::Resolve);
    case CURLE_COULDNT_CONNECT:
      return socket(FailureKind::Connect);
    case CURLE_SEND_ERROR:
      return socket(keptConnection ? FailureKind::KeepAlive : FailureKind::Send);
    case CURLE_RECV_ERROR:
      return socket(keptConnection ? FailureKind::KeepAlive : FailureKind::Receive);
    case CURLE_GOT_NOTHING:
      return socket(keptConnection ? FailureKind::KeepAlive : FailureKind::Closed);
    case CURLE_PARTIAL_FILE:
      return socket(FailureKind::Closed);
    case CURLE_OPERATION_TIMEDOUT:
      return std::make_exception_ptr(HttpTimeoutError(text));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
      return HandshakeFailure(code, text);
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_RANGE_ERROR:
      return request(FailureKind::Protocol,
                     std::make_exception_ptr(WebError(FailureKind::Protocol, text)));
    default:
      return request(FailureKind::Other,
                     std::make_exception_ptr(WebError(FailureKind::Other, text)));
  }
}

// A failed handshake whose certificate, if any came, the checks accepted: its cause, told apart
// by what the handshake showed, in the result and in one log line (a refused certificate has its
// own line).
std::exception_ptr Transfer::HandshakeFailure(CURLcode code, const std::string& text) {
  const ConnectionCheck* check = checks.empty() ? nullptr : checks.back().get();
  const std::string host = check ? check->Host() : CurrentUrl().Host();
  const int received = check ? check->AlertReceived() : -1;
  const int sent = check ? check->AlertSent() : -1;
  const bool verification =
      code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_ISSUER_ERROR ||
      code == CURLE_SSL_PINNEDPUBKEYNOTMATCH || code == CURLE_SSL_INVALIDCERTSTATUS ||
      code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_CACERT_BADFILE;
  const bool authentication =
      verification || IsAuthenticationAlert(received) || IsAuthenticationAlert(sent);
  const bool ended = !authentication && received < 0 && sent < 0 && !(check && check->NotTls()) &&
                     code == CURLE_SSL_CONNECT_ERROR;
  // curl's text names a reset; its errno may be that of an earlier transfer on the same handle.
  const bool reset = text.find(std::strerror(ECONNRESET)) != std::string::npos;
  std::string reason;
  if (check && check->NotTls()) {
    reason = "the server's answer is not TLS";
  } else if (received >= 0) {
    reason = "the server sent the alert \"" + AlertName(received) + "\"";
  } else if (sent >= 0) {
    reason = "the alert \"" + AlertName(sent) + "\" was sent to the server";
  } else if (ended) {
    reason = reset ? "the server reset the connection" : "the server closed the connection";
  } else {
    reason = "it could not go on";
  }
  reason += " (" + std::string(Trim(text)) + ")";
  const std::string when =
      check && check->CertificateSeen() ? " failed: " : " failed before any certificate: ";
  const std::string message = "The TLS handshake with " + host + when + reason;
  Log::Error(message);
  const auto outer = [&](FailureKind kind, std::exception_ptr inner) {
    return std::make_exception_ptr(HttpRequestError(kind, std::string(kSendFailed), inner));
  };
  if (authentication) {
    return outer(FailureKind::Trust, std::make_exception_ptr(AuthenticationError(message + ".")));
  }
  if (ended) {
    return outer(FailureKind::Handshake,
                 std::make_exception_ptr(
                     SocketError(FailureKind::Closed, message + ".", reset ? ECONNRESET : 0)));
  }
  return outer(FailureKind::Handshake,
               std::make_exception_ptr(WebError(FailureKind::Handshake, message + ".")));
}

// --- Core ---

bool HttpEngine::Core::Post(std::function<void()> command) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    commands_.push_back(std::move(command));
  }
  // One signal until the I/O thread takes the commands: later posts find it pending.
  if (!wakePending_.exchange(true)) Wake();
  return true;
}

void HttpEngine::Core::Wake() {
  if (wake_ < 0) {
    curl_multi_wakeup(multi_);
    return;
  }
  const std::uint64_t one = 1;
  while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void HttpEngine::Core::Start(Exchange exchange) {
  ++started_;
  auto transfer = std::make_shared<Transfer>(std::move(exchange), weak_from_this(), clock_, pool_);
  const auto fail = [&](std::exception_ptr error) {
    auto onFailure = std::move(transfer->ex.onFailure);
    transfer->finished = true;
    if (onFailure) Guarded([&] { onFailure(error); }, "HTTP failure handler");
    ++finished_;
  };
  try {
    transfer->Configure(systemAnchorFolder_);
  } catch (...) {
    fail(std::make_exception_ptr(
        HttpRequestError(FailureKind::Other, std::string(kSendFailed), std::current_exception())));
    return;
  }
  {
    std::lock_guard lock(transfer->armMutex);
    std::weak_ptr<Transfer> weak = transfer;
    if (transfer->ex.timeout) {
      transfer->timer = clock_.Schedule(*transfer->ex.timeout, [weak] {
        if (auto t = weak.lock()) t->RequestAbort(Abort::Timeout);
      });
    }
    transfer->Touch();
    transfer->ArmStallCheck(kStallLimit);
    if (transfer->ex.cancel.CanBeCanceled()) {
      transfer->cancelSubscription = transfer->ex.cancel.Register([weak] {
        if (auto t = weak.lock()) t->RequestAbort(Abort::Canceled);
      });
    }
    // Ending the engine ends the transfer, and tells a connect hook that waits for its token.
    transfer->stopSubscription = stopSource_.Token().Register([weak] {
      if (auto t = weak.lock()) t->RequestAbort(Abort::Stopping);
    });
  }
  // An abort posted before this finds the transfer finished, and `Add` then skips it.
  auto self = shared_from_this();
  if (!Post([self, transfer] { self->Add(transfer); })) {
    Disarm(transfer);
    fail(std::make_exception_ptr(
        RequestCanceledError("The request was canceled: the runtime is ending.")));
  }
}

void HttpEngine::Core::Disarm(const std::shared_ptr<Transfer>& transfer) {
  std::optional<Clock::TimerId> timer;
  std::optional<Clock::TimerId> stallTimer;
  Subscription subscription;
  Subscription stopSubscription;
  {
    std::lock_guard lock(transfer->armMutex);
    transfer->disarmed = true;
    timer = transfer->timer;
    transfer->timer.reset();
    stallTimer = std::exchange(transfer->stallTimer, std::nullopt);
    subscription = std::move(transfer->cancelSubscription);
    stopSubscription = std::move(transfer->stopSubscription);
  }
  if (timer) clock_.Cancel(*timer);
  if (stallTimer) clock_.Cancel(*stallTimer);
}

void HttpEngine::Core::Add(const std::shared_ptr<Transfer>& transfer) {
  if (transfer->finished) return;
  transfer->added = true;
  active_[transfer->easy] = transfer;
  curl_multi_add_handle(multi_, transfer->easy);
}

void HttpEngine::Core::Resume(const std::shared_ptr<Transfer>& transfer) {
  if (transfer->finished || !transfer->added) return;
  // The silence while the reader held the body is the reader's, not the server's.
  transfer->Touch();
  transfer->paused.store(false);
  curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
}

void HttpEngine::Core::Finish(const std::shared_ptr<Transfer>& t, CURLcode code) {
  if (t->finished) return;
  if (code == CURLE_COULDNT_CONNECT && t->AbortReason() == Abort::None && !t->connectFailure &&
      Reroute(t)) {
    return;
  }
  t->finished = true;
  // Counted on every way out, after the callbacks below have run.
  struct Ended {
    std::atomic<std::uint64_t>& count;
    ~Ended() { ++count; }
  } ended{finished_};
  if (t->added) curl_multi_remove_handle(multi_, t->easy);
  active_.erase(t->easy);
  Disarm(t);

  std::exception_ptr failure;
  if (t->AbortReason() != Abort::None) {
    failure = t->AbortFailure();
  } else if (code != CURLE_OK || t->writeFailure) {
    failure = t->MapFailure(code);
  } else if (!t->delivered && !t->finalHeaders) {
    failure = std::make_exception_ptr(HttpRequestError(
        FailureKind::Protocol, std::string(kSendFailed),
        std::make_exception_ptr(WebError(FailureKind::Protocol, "The server sent no reply."))));
  }
  if (t->ex.sink == Sink::File) {
    const bool success = !failure && t->status >= 200 && t->status <= 299;
    if (auto error = t->CommitFile(success)) failure = error;
    if (!failure && !success) {
      failure = std::make_exception_ptr(HttpRequestError(
          FailureKind::Status, StatusFailureText(t->status, t->reason), nullptr, t->status));
    }
  }
  if (t->delivered) {
    if (auto stream = t->stream.lock()) failure ? stream->Fail(failure) : stream->End();
    return;
  }
  if (failure) {
    auto onFailure = std::move(t->ex.onFailure);
    if (onFailure) Guarded([&] { onFailure(failure); }, "HTTP failure handler");
    return;
  }
  auto response = t->BuildResponse();
  if (t->ex.sink == Sink::Whole && t->HasContent()) response.body = std::move(t->body);
  auto onResponse = std::move(t->ex.onResponse);
  if (onResponse) Guarded([&] { onResponse(std::move(response)); }, "HTTP reply handler");
}

bool HttpEngine::Core::Reroute(const std::shared_ptr<Transfer>& t) {
  // Enough for a redirect or two to new hosts and a few addresses each; never a loop.
  constexpr int kMostRoutings = 16;
  auto wanted = std::exchange(t->routeWanted, std::nullopt);
  const bool nextAddress = !wanted && t->route && t->route->next < t->route->addresses.size();
  if ((!wanted && !nextAddress) || ++t->routings > kMostRoutings) return false;
  curl_multi_remove_handle(multi_, t->easy);
  t->added = false;
  if (nextAddress) {
    Add(t);
  } else {
    AskForRoute(t, std::move(wanted->first), wanted->second);
  }
  return true;
}

void HttpEngine::Core::AskForRoute(const std::shared_ptr<Transfer>& t, std::string host,
                                   std::uint16_t port) {
  Task<std::optional<std::string>> answer;
  try {
    answer = t->ex.transport->connectHook(host, port, t->abortSource.Token());
  } catch (...) {
    answer = Task<std::optional<std::string>>::FromException(std::current_exception());
  }
  // Weak: a hook that never answers holds neither the transfer nor the engine.
  std::weak_ptr<Core> weakCore = weak_from_this();
  std::weak_ptr<Transfer> weakTransfer = t;
  std::weak_ptr<detail::TaskState<std::optional<std::string>>> weakAnswer = answer.Shared();
  answer.OnCompleted([weakCore, weakTransfer, weakAnswer, host = std::move(host), port] {
    auto core = weakCore.lock();
    auto state = weakAnswer.lock();
    if (!core || !state) return;
    core->Post([core, weakTransfer, host, port,
                answer = Task<std::optional<std::string>>(std::move(state))] {
      if (auto transfer = weakTransfer.lock()) core->Answered(transfer, host, port, answer);
    });
  });
}

void HttpEngine::Core::Answered(const std::shared_ptr<Transfer>& t, std::string host,
                                std::uint16_t port,
                                const Task<std::optional<std::string>>& answer) {
  if (t->finished) return;
  std::string target;
  try {
    target = answer.Get().value_or(host);
  } catch (...) {
    Routed(t, {}, std::current_exception());
    return;
  }
  Transfer::Route route;
  route.host = std::move(host);
  route.port = port;
  const auto& addressMap = t->ex.transport->addressMap;
  const auto mapped = addressMap.Find(target, port);
  if (IsNumericHost(mapped ? mapped->first : target)) {
    std::exception_ptr failure;
    try {
      route.addresses = ResolveConnectAddresses(target, port, addressMap);
    } catch (...) {
      failure = std::current_exception();
    }
    Routed(t, std::move(route), failure);
    return;
  }
  std::weak_ptr<Core> weakCore = weak_from_this();
  std::weak_ptr<Transfer> weakTransfer = t;
  workers_.Post([weakCore, weakTransfer, route = std::move(route), target = std::move(target), port,
                 addressMap]() mutable {
    std::exception_ptr failure;
    try {
      route.addresses = ResolveConnectAddresses(target, port, addressMap);
    } catch (...) {
      failure = std::current_exception();
    }
    auto core = weakCore.lock();
    if (!core) return;
    core->Post([core, weakTransfer, route = std::move(route), failure]() mutable {
      if (auto transfer = weakTransfer.lock()) core->Routed(transfer, std::move(route), failure);
    });
  });
}

void HttpEngine::Core::Routed(const std::shared_ptr<Transfer>& t, Transfer::Route route,
                              std::exception_ptr failure) {
  if (t->finished) return;
  if (failure) {
    t->connectFailure = std::move(failure);
    Finish(t, CURLE_COULDNT_CONNECT);
    return;
  }
  t->route = std::move(route);
  Add(t);
}

void HttpEngine::Core::DrainMessages() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    const auto found = active_.find(message->easy_handle);
    if (found == active_.end()) continue;
    auto transfer = found->second;
    Finish(transfer, message->data.result);
  }
}

void HttpEngine::Core::Run() {
  for (;;) {
    std::vector<std::function<void()>> commands;
    bool stopping = false;
    wakePending_.store(false);
    {
      std::lock_guard lock(mutex_);
      commands.swap(commands_);
      stopping = stopping_;
    }
    for (auto& command : commands)
      Guarded(command, "HTTP engine");
    if (stopping) break;
    int running = 0;
    curl_multi_perform(multi_, &running);
    DrainMessages();
    curl_waitfd wake{.fd = wake_, .events = CURL_WAIT_POLLIN, .revents = 0};
    curl_multi_poll(multi_, &wake, wake_ < 0 ? 0 : 1, 1000, nullptr);
    if (wake.revents & CURL_WAIT_POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
    }
  }
  // Ending: what is in flight fails as canceled, then nothing is left for curl.
  auto active = active_;
  for (auto& [easy, transfer] : active) {
    Abort expected = Abort::None;
    transfer->abort.compare_exchange_strong(expected, Abort::Stopping);
    transfer->abortSource.Cancel();
    Finish(transfer, CURLE_OK);
  }
}

void HttpEngine::Core::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  stopSource_.Cancel();
  Wake();
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

// --- HttpEngine ---

// The pool is made first, so that it is stopped after the engine.
HttpEngine::HttpEngine(Runtime& runtime)
    : core_(std::make_shared<Core>(runtime.Get<Clock>(), runtime.Get<ThreadPool>())) {}

HttpEngine::~HttpEngine() {
  Stop();
}

void HttpEngine::Stop() {
  core_->Stop();
}

void HttpEngine::Start(const std::shared_ptr<Core>& core, Exchange exchange) {
  core->Start(std::move(exchange));
}

std::thread::id HttpEngine::IoThread(const std::shared_ptr<Core>& core) {
  return core->IoThread();
}

ExchangeCounts HttpEngine::Counts() const {
  return core_->Counts();
}

}  // namespace qm::http

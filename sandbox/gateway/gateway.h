#pragma once

// The sandbox's stand-in for the company's API gateway: a real HTTPS server on 127.0.0.1 with a
// certificate authority made at start, so that the client's certificate checks run as they do
// against the real gateway. A client reaches it by settings alone: `FillSettings` adds the CA's
// thumbprint to the trusted roots, the CA file for the hosts outside the pins, the company domain,
// and an address map entry "gw.corp.test:443" -> "127.0.0.1:<port>"; name, "Host", SNI and pins
// stay real.
//
// Each service lives in a file of its own (gateway_services.h) and registers its routes; it keeps
// just enough state for the sample game and writes its JSON by hand, independently of the
// client's records, so that a wrong key shows. A test may override a route, delay it, replace a
// service's document, and inspect every request that arrived.
//
// Threads: any thread configures it; handlers run on the server's threads. Stopping (or
// destroying) it ends the delays at once and joins the server, so the handlers, which the gateway
// owns, never outlive it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/http_client.h"
#include "sandbox/http_server/loopback_server.h"
#include "sandbox/pki/certificates.h"

namespace qm {
struct Settings;
}

namespace qm::sandbox {

struct GatewayRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // as sent
  HeaderList headers;  // names as received
  // Inflated when it was sent gzip-compressed (the server undoes a request's content encoding);
  // `headers` still say how it was sent.
  std::string body;

  std::optional<std::string> Header(const std::string& name) const;  // first value, any case
  bool HasHeader(const std::string& name) const { return Header(name).has_value(); }
  // "Bearer <token>" without the scheme; absent without one.
  std::optional<std::string> BearerToken() const;
};

struct GatewayReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  bool gzip = false;  // send the body gzip-compressed with "Content-Encoding: gzip"
  // When set, the body is this file's bytes, streamed in pieces (package downloads).
  std::filesystem::path file;

  static GatewayReply Json(std::string body, int status = 200) {
    GatewayReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
  }
  // The gateway's error body: {"error": code, "msg": text}.
  static GatewayReply Error(int status, int code, const std::string& message);
};

using GatewayHandler = std::function<GatewayReply(const GatewayRequest&)>;

class Gateway {
 public:
  struct Options {
    std::string host = "gw.corp.test";  // the name clients use; port 443 is mapped
    std::string companyDomain = "corp.test";
    std::vector<std::string> extraNames;  // further names on the certificate, also mapped
    // The CA file goes here; a private temporary folder, removed at stop, when empty.
    std::filesystem::path folder;
    // The server's time for "/Time/UtcNow", Unix milliseconds; the system clock when empty.
    std::function<std::int64_t()> nowMilliseconds;
    // Register the services of gateway_services.h; off for a bare server.
    bool services = true;
    // Hot-fix packages to publish: "<versionCode>/<name>.zip" below it, as the packager writes
    // them. The configurator describes each and the gateway serves them under "/cdn/".
    std::filesystem::path packageFolder;
    // Where services keep what must outlive a restart of the host (accounts, sessions); the
    // gateway's own folder when empty, which is temporary unless `folder` is given.
    std::filesystem::path dataFolder;
    // Shows a message that a service sends to a phone or a mailbox (verification codes,
    // confirmation links), one line each, as the addressee would see it; dropped when empty.
    // Called on the server's threads.
    std::function<void(const std::string&)> showMessage;
  };

  // Makes the CA and the leaf, binds a free port on 127.0.0.1 and starts serving.
  static std::shared_ptr<Gateway> Start(Options options);
  static std::shared_ptr<Gateway> Start() { return Start(Options{}); }
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  void Stop();

  const std::string& Host() const { return options_.host; }
  const std::filesystem::path& PackageFolder() const { return options_.packageFolder; }
  std::filesystem::path DataFolder() const;
  // Hands `line` to `Options::showMessage`.
  void ShowMessage(const std::string& line) const;
  std::uint16_t Port() const { return server_->Port(); }
  // "https://<host>": the URL a client is given; the address map takes it to the port.
  std::string BaseUrl() const { return "https://" + options_.host; }
  const Certificate& Ca() const { return ca_; }
  std::string CaSha1() const { return ca_.Sha1(); }
  const std::filesystem::path& CaFile() const { return caFile_; }
  // "<name>:443" -> "127.0.0.1:<port>" for the host and the extra names.
  std::map<std::string, std::string> AddressMap() const;
  // Adds what a client needs to reach the gateway with its checks intact.
  void FillSettings(Settings& settings) const;
  // The options of an HTTP client that reaches the gateway with its checks intact: the base URL
  // with a trailing "/", the address map, the CA file and its pin, and a 10 s time-out.
  http::HttpClientOptions ClientOptions() const;

  // A service's route; `method` "*" matches any method.
  void Handle(const std::string& method, const std::string& path, GatewayHandler handler);
  // A test's route: wins over the service's until `ClearOverrides`.
  void Override(const std::string& method, const std::string& path, GatewayHandler handler);
  void ClearOverrides();
  // Answers to `path` wait this long first (or until the gateway stops).
  void Delay(const std::string& path, std::chrono::milliseconds delay);

  // Named JSON documents that services serve ("announcements", "configurations",
  // "agreements"); a test or the host may replace them.
  void SetDocument(const std::string& name, std::string json);
  std::string Document(const std::string& name, const std::string& fallback) const;

  std::int64_t NowMilliseconds() const;

  std::vector<GatewayRequest> Requests() const;
  std::vector<GatewayRequest> RequestsTo(const std::string& path) const;
  // Waits until `count` requests in all have arrived; false after `timeout`.
  bool WaitForRequests(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  explicit Gateway(Options options);
  void Dispatch(const httplib::Request& request, httplib::Response& response);

  Options options_;
  Certificate ca_;
  Certificate leaf_;
  std::filesystem::path ownFolder_;
  std::filesystem::path caFile_;
  std::unique_ptr<LoopbackServer> server_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::pair<std::string, std::string>, GatewayHandler> routes_;
  std::map<std::pair<std::string, std::string>, GatewayHandler> overrides_;
  std::map<std::string, std::chrono::milliseconds> delays_;
  std::map<std::string, std::string> documents_;
  std::vector<GatewayRequest> requests_;
  bool stopping_ = false;
};

}  // namespace qm::sandbox

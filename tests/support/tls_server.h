#pragma once

// Loopback HTTP and HTTPS servers for tests, and the certificates they use, made at run time with
// OpenSSL (nothing secret is stored in the repository).
//
// `TestPki` makes a CA and leaves signed by it. `TestServer` listens on 127.0.0.1 on a free port,
// plain or TLS; by default with a fresh CA and a leaf for "localhost", "127.0.0.1" and any names
// asked for, and it sends the CA after the leaf. Routes are exact paths (without the query) with
// handlers, plus canned replies: fixed bodies, gzip, redirects, large generated bodies, answers
// withheld until released, bodies that stall. Every request is recorded, with the connection it
// came on, so tests can count connections. `RawServer` is a TCP listener that misbehaves on
// purpose (closes at once, closes after the request, never answers, drops a request on a kept
// connection, or breaks a TLS handshake).
//
// Handlers run on the server's threads. Waiting helpers use generous time-outs, never sleeps.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sandbox/http_server/loopback_server.h"
#include "sandbox/pki/certificates.h"

namespace qm::testing {

class TempFolder;

// Certificates are made by the sandbox's own maker, which the gateway uses too.
using TestCertificate = sandbox::Certificate;
using CertificateValidity = sandbox::CertificateValidity;
using TestPki = sandbox::Pki;

struct RecordedRequest {
  std::string method;
  std::string target;  // as sent: path and query, or a whole address through a proxy
  std::string path;
  sandbox::HeaderList headers;  // names as received
  std::string body;
  std::string connection;  // "address:port" of the client side

  std::string Header(const std::string& name) const;  // first value, any case; "" when none
  bool HasHeader(const std::string& name) const;
};

class TestServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  struct Options {
    bool tls = true;
    // Names besides "localhost" and "127.0.0.1" for the default leaf.
    std::vector<std::string> names;
    // Replaces the default chain: the leaf first, then what is sent after it.
    std::vector<TestCertificate> chain;
    // How long the server keeps an idle connection open.
    int keepAliveSeconds = 30;
  };

  explicit TestServer(Options options);
  TestServer() : TestServer(Options{}) {}
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::uint16_t Port() const { return server_->Port(); }
  // "https://127.0.0.1:port" or with another host; the port is the real one.
  std::string Url(const std::string& host = "127.0.0.1") const;
  // The CA of the default chain, and a PEM file holding it.
  const TestCertificate& Ca() const { return ca_; }
  const std::filesystem::path& CaFile() const { return caFile_; }

  // `method` "*" matches any; exact paths.
  void Route(const std::string& method, const std::string& path, Handler handler);
  // For requests that match no route (proxy requests carry whole addresses).
  void Fallback(Handler handler);

  void Reply(const std::string& method, const std::string& path, int status, std::string body,
             std::string contentType = "text/plain",
             std::vector<std::pair<std::string, std::string>> headers = {});
  // `body` gzip-compressed, with "Content-Encoding: gzip".
  void ReplyGzip(const std::string& path, const std::string& body,
                 std::string contentType = "application/json");
  // `body` in the zlib format, with "Content-Encoding: deflate".
  void ReplyDeflate(const std::string& path, const std::string& body,
                    std::string contentType = "application/json");
  void Redirect(const std::string& path, const std::string& location, int status = 302);
  // `size` bytes of `PatternByte`, generated as sent, with a Content-Length.
  void Large(const std::string& path, std::uint64_t size);
  // The answer waits until `Release()` (or the end of the server). Replaces every route of
  // `path`, whatever its method, so no reply set earlier can answer in its place.
  void Hold(const std::string& path, int status = 200, std::string body = "held");
  // Headers and `firstPart` of the body go out, the rest waits until `Release()`. Replaces every
  // route of `path`, as `Hold` does.
  void StallBody(const std::string& path, std::string firstPart, std::string rest);
  // Headers and the first part go out, then each further part after one more `Release()`.
  // Replaces every route of `path`, as `Hold` does.
  void Trickle(const std::string& path, std::vector<std::string> parts);
  // Promises `declaredSize` bytes, sends `firstPart`, then closes the connection: a cut transfer.
  void CutBody(const std::string& path, std::string firstPart, std::size_t declaredSize);
  // Frees the answers that wait at this moment; later ones wait for the next call.
  void Release();

  static unsigned char PatternByte(std::uint64_t index) {
    return static_cast<unsigned char>((index * 31 + 7) & 0xff);
  }

  std::vector<RecordedRequest> Requests() const;
  std::size_t RequestCount() const;
  // Distinct client connections seen so far.
  std::size_t ConnectionCount() const;
  // Waits until `count` requests have arrived; false after `timeout`.
  bool WaitForRequests(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  void Stop();

 private:
  void Dispatch(const httplib::Request& request, httplib::Response& response);
  // `handler` becomes the only route of `path`, for any method.
  void RouteOnly(const std::string& path, Handler handler);
  // Waits for `Release()`; false when the server is stopping.
  bool WaitForRelease();

  Options options_;
  TestCertificate ca_;
  std::vector<TestCertificate> chain_;
  std::unique_ptr<TempFolder> folder_;
  std::filesystem::path caFile_;
  std::unique_ptr<sandbox::LoopbackServer> server_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::pair<std::string, std::string>, Handler> routes_;
  Handler fallback_;
  std::vector<RecordedRequest> requests_;
  std::set<std::string> connections_;
  std::uint64_t releases_ = 0;
  bool stopping_ = false;
};

class RawServer {
 public:
  enum class Mode {
    CloseAtOnce,        // accepts and closes before reading
    CloseAfterRequest,  // reads the request head, then closes with no reply
    Silent,             // reads and never answers, until stopped
    // Answers the first request of each connection with 200 "ok" and keeps the connection; reads
    // the second one whole (head and a "Content-Length" body), then closes with no reply.
    DropSecondRequest,
    // For TLS clients, whose first bytes are a handshake: once they have come, close; reset (a
    // zero linger); or answer in plain text ("HTTP/1.1 400 Bad Request") and close.
    CloseAfterFirstBytes,
    ResetAfterFirstBytes,
    AnswerInPlainText,
  };

  explicit RawServer(Mode mode);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::uint16_t Port() const { return port_; }
  std::string Url(const std::string& host = "127.0.0.1") const;
  std::size_t Accepted() const;
  // Requests read whole by `DropSecondRequest`, the dropped ones included.
  std::size_t Requests() const;
  // Waits until `count` connections have been accepted; false after `timeout`.
  bool WaitForAccepted(std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  void Run();
  // Reads one request whole; false when the client closed or the server is stopping.
  bool ReadRequest(int client);
  // Waits until `client` can be read; false when the server is stopping.
  bool WaitReadable(int client);

  Mode mode_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::size_t accepted_ = 0;
  std::size_t requests_ = 0;
  std::vector<int> open_;
};

}  // namespace qm::testing

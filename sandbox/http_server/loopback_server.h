#pragma once

// The HTTP(S) server under the sandbox gateway and the tests' servers: cpp-httplib on 127.0.0.1
// at a free port, with keep-alive connections, handing every request to one handler. With a
// certificate chain it speaks TLS and sends the chain after the leaf, as a real server does (a
// leaf alone is a one-element chain, which pins refuse); without one it speaks plain HTTP. It
// serves from the moment it is made.
//
// Threads: any thread makes and stops it; the handler runs on the server's threads. `Stop` (and
// the destructor) joins them, so the handler never runs after it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sandbox/pki/certificates.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace qm::sandbox {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The headers as the client sent them, names as received, without the server's own notes.
HeaderList ClientHeaders(const httplib::Request& request);
// The first value of `name` in `headers`, compared without regard to case.
std::optional<std::string> FindHeader(const HeaderList& headers, const std::string& name);

class LoopbackServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  struct Options {
    // Names the server in its errors ("<name>: no port to listen on").
    std::string name = "server";
    // The leaf with its key first, then what is sent after it; plain HTTP when empty.
    std::vector<Certificate> chain;
    // OPTIONS requests reach the handler too.
    bool answerOptions = false;
    // How long a kept connection may stay idle before the server closes it.
    int keepAliveSeconds = 30;
  };

  LoopbackServer(Options options, Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t Port() const { return port_; }
  void Stop();

 private:
  std::unique_ptr<httplib::Server> server_;
  std::uint16_t port_ = 0;
  std::atomic<bool> listenEnded_{false};
  std::thread thread_;
};

}  // namespace qm::sandbox

#include "sandbox/http_server/loopback_server.h"

#include <httplib.h>

#include <stdexcept>

#include "platform/base/ascii_case.h"

namespace qm::sandbox {

HeaderList ClientHeaders(const httplib::Request& request) {
  HeaderList headers;
  for (const auto& [name, value] : request.headers) {
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
        name == "LOCAL_PORT") {
      continue;  // the server's own notes, not what the client sent
    }
    headers.emplace_back(name, value);
  }
  return headers;
}

std::optional<std::string> FindHeader(const HeaderList& headers, const std::string& name) {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreAsciiCase(key, name)) return value;
  }
  return std::nullopt;
}

LoopbackServer::LoopbackServer(Options options, Handler handler) {
  if (options.chain.empty()) {
    server_ = std::make_unique<httplib::Server>();
  } else {
    server_ = std::make_unique<httplib::SSLServer>([chain = options.chain](SSL_CTX& context) {
      if (SSL_CTX_use_certificate(&context, chain.front().cert.get()) != 1) return false;
      if (SSL_CTX_use_PrivateKey(&context, chain.front().key.get()) != 1) return false;
      for (std::size_t i = 1; i < chain.size(); ++i) {
        if (SSL_CTX_add1_chain_cert(&context, chain[i].cert.get()) != 1) return false;
      }
      return true;
    });
  }
  server_->set_tcp_nodelay(true);
  server_->set_keep_alive_max_count(1000);
  server_->set_keep_alive_timeout(options.keepAliveSeconds);
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  if (options.answerOptions) server_->Options(".*", handler);
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error(options.name + ": no port to listen on");
  port_ = static_cast<std::uint16_t>(port);
  thread_ = std::thread([server = server_.get(), this] {
    server->listen_after_bind();
    listenEnded_ = true;
  });
  // `stop` only works once the server runs: a wait for the thread to start, not for time.
  while (!server_->is_running() && !listenEnded_)
    std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() {
  Stop();
}

void LoopbackServer::Stop() {
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

}  // namespace qm::sandbox

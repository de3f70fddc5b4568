#include "sandbox/http_server/loopback_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string_view>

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

namespace {

// cpp-httplib sets up some of its tables on their first use, in function-local statics (the
// request methods it knows, the patterns of a "Range" header). The library is not built with the
// thread sanitizer, which therefore cannot see that a server thread that finds a table ready
// comes after the thread that filled it, and reports the table's first reads as races. So before
// the first server starts, one request with a range runs through a server of one thread, and the
// thread is joined: every server thread starts after that, and the tables are ready before it.
// Without the sanitizer the request only comes earlier than it would have.
void SetUpLibrary() {
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(1); };
  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("ab", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return;
  std::atomic<bool> ended{false};
  std::thread thread([&] {
    server.listen_after_bind();
    ended = true;
  });
  while (!server.is_running() && !ended)
    std::this_thread::yield();

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const timeval patience{5, 0};
  if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  constexpr std::string_view request =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-0, 1-1\r\n"
      "Connection: close\r\n\r\n";
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char buffer[1024];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }  // until the server closes: its thread is done with the request
  }
  if (fd >= 0) ::close(fd);
  server.stop();
  thread.join();
}

}  // namespace

LoopbackServer::LoopbackServer(Options options, Handler handler) {
  static const bool libraryReady = (SetUpLibrary(), true);
  (void)libraryReady;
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

#include "sandbox/http_server/loopback_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qm::sandbox {
namespace {

// One plain request on a connection of its own; the status line that comes back.
std::string StatusLineOf(std::uint16_t port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char buffer[512];
    ssize_t n = 0;
    while (reply.find("\r\n") == std::string::npos &&
           (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
      reply.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return reply.substr(0, reply.find("\r\n"));
}

// The server's threads first meet in this process here: each worker's first request reads what
// the library sets up lazily on the first one.
TEST(LoopbackServerTest, ConnectionsOpenedAtOnceAreEachAnswered) {
  std::atomic<int> handled{0};
  LoopbackServer server({}, [&](const httplib::Request&, httplib::Response& response) {
    ++handled;
    response.set_content("ok", "text/plain");
  });
  constexpr int kConnections = 8;
  std::vector<std::string> lines(kConnections);
  std::atomic<bool> go{false};
  std::vector<std::thread> clients;
  for (int i = 0; i < kConnections; ++i) {
    clients.emplace_back([&, i] {
      while (!go)
        std::this_thread::yield();
      const char* method = i % 2 == 0 ? "GET" : "POST";
      lines[i] = StatusLineOf(server.Port(), std::string(method) +
                                                 " /item HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                                 "0\r\nConnection: close\r\n\r\n");
    });
  }
  go = true;
  for (auto& client : clients)
    client.join();
  for (const auto& line : lines)
    EXPECT_EQ(line, "HTTP/1.1 200 OK");
  EXPECT_EQ(handled, kConnections);
}

}  // namespace
}  // namespace qm::sandbox

#include "platform/http/socket_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/http/http_errors.h"

namespace qm::http {
namespace {

// Waits for a non-blocking connect in short slices so that cancellation is seen.
int FinishConnect(int fd, const CancellationToken& cancel) {
  constexpr int kSliceMs = 50;
  for (;;) {
    if (cancel.IsCancellationRequested()) return ECANCELED;
    pollfd entry{fd, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, kSliceMs);
    if (ready < 0 && errno != EINTR) return errno;
    if (ready > 0) {
      int error = 0;
      socklen_t size = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      return error;
    }
  }
}

}  // namespace

int ConnectSocket(const std::string& host, std::uint16_t port, const CancellationToken& cancel,
                  const AddressMap& addressMap) {
  std::string target = host;
  std::uint16_t targetPort = port;
  if (const auto mapped = addressMap.Find(host, port)) {
    target = mapped->first;
    targetPort = mapped->second;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(targetPort);
  if (const int rc = ::getaddrinfo(target.c_str(), service.c_str(), &hints, &found); rc != 0) {
    throw SocketError(FailureKind::Resolve,
                      "Could not resolve " + target + ": " + ::gai_strerror(rc));
  }
  int lastError = ECONNREFUSED;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (cancel.IsCancellationRequested()) break;
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) error = FinishConnect(fd, cancel);
    if (error == 0) {
      ::fcntl(fd, F_SETFL, flags);
      ::freeaddrinfo(found);
      return fd;
    }
    ::close(fd);
    lastError = error;
  }
  ::freeaddrinfo(found);
  if (cancel.IsCancellationRequested()) throw RequestCanceledError("The connection was canceled.");
  throw SocketError(
      FailureKind::Connect,
      "Could not connect to " + target + ":" + service + ": " + std::strerror(lastError),
      lastError);
}

}  // namespace qm::http

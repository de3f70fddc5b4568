#pragma once

// Finds the socket that the C library opened for a connection, so that the connection can be
// dropped without the DISCONNECT that the library always sends when it closes a live one. The
// library does not say which socket it uses: it is the only socket of this process that is new
// since just before the connect and whose peer has the broker's port. Sockets are told apart by
// inode and their peers read from /proc/net, so no descriptor that another thread may be closing
// is touched; the one found is held by a descriptor of our own, which a number that the library
// closes and something else reuses cannot fake. Linux only (the /proc file system); elsewhere
// nothing is found. Internal to the MQTT client; any thread.

#include <sys/types.h>

#include <memory>
#include <vector>

namespace qm::mqtt::detail {

// Sorted inodes of this process's sockets.
std::vector<ino_t> OpenSockets();

// A descriptor of our own for a socket, closed with this object.
class HeldSocket {
 public:
  explicit HeldSocket(int fd) : fd_(fd) {}
  ~HeldSocket();
  HeldSocket(const HeldSocket&) = delete;
  HeldSocket& operator=(const HeldSocket&) = delete;

  // Both ways: the peer sees the connection end without a packet, and later writes fail.
  void ShutDown();

 private:
  int fd_;
};

// The one TCP socket opened since `before` whose peer's port is `port`, while it is connected;
// none when there is none or several. Called on the library's thread that reports the connect,
// so that the descriptor is read in order with that thread's closing of it.
std::shared_ptr<HeldSocket> HoldNewSocketTo(const std::vector<ino_t>& before, int port);

}  // namespace qm::mqtt::detail

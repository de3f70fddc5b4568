#pragma once

// Finds the socket that the C library opened for a connection, so that the connection can be
// dropped without the DISCONNECT that the library always sends when it closes a live one. The
// library does not say which socket it uses: the one is found as the only socket of this process
// that is new since just before the connect and whose peer has the broker's port. Sockets are
// named by inode, which a reused descriptor number cannot fake. Linux only (the /proc file
// system); elsewhere nothing is found. Internal to the MQTT client; any thread.

#include <sys/types.h>

#include <vector>

namespace qm::mqtt::detail {

// Sorted inodes of this process's sockets.
std::vector<ino_t> OpenSockets();

// The one socket opened since `before` whose peer's port is `port`; 0 when none or several.
ino_t NewSocketTo(const std::vector<ino_t>& before, int port);

// Shuts `socket` down both ways while it is still open in this process: the peer sees the
// connection end without a packet, and later writes fail. False when it is gone.
bool ShutDown(ino_t socket);

}  // namespace qm::mqtt::detail

#include "platform/mqtt/own_socket.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace qm::mqtt::detail {

namespace {

constexpr const char* kFdFolder = "/proc/self/fd";

// Calls `visit(descriptor, inode)` for each socket descriptor; stops when it returns false.
void ForEachSocket(const std::function<bool(int, ino_t)>& visit) {
  DIR* folder = opendir(kFdFolder);
  if (folder == nullptr) return;
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    struct stat info{};
    if (fstatat(own, entry->d_name, &info, 0) != 0 || !S_ISSOCK(info.st_mode)) continue;
    if (!visit(static_cast<int>(fd), info.st_ino)) break;
  }
  closedir(folder);
}

int PeerPort(int fd) {
  sockaddr_storage peer{};
  socklen_t length = sizeof(peer);
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return -1;
  if (peer.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
  }
  if (peer.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
  }
  return -1;
}

}  // namespace

std::vector<ino_t> OpenSockets() {
  std::vector<ino_t> inodes;
  ForEachSocket([&](int, ino_t inode) {
    inodes.push_back(inode);
    return true;
  });
  std::sort(inodes.begin(), inodes.end());
  return inodes;
}

ino_t NewSocketTo(const std::vector<ino_t>& before, int port) {
  ino_t found = 0;
  int count = 0;
  ForEachSocket([&](int fd, ino_t inode) {
    if (std::binary_search(before.begin(), before.end(), inode)) return true;
    if (PeerPort(fd) != port) return true;
    if (inode != found) {
      found = inode;
      ++count;
    }
    return count < 2;
  });
  return count == 1 ? found : 0;
}

bool ShutDown(ino_t socket) {
  bool done = false;
  ForEachSocket([&](int fd, ino_t inode) {
    if (inode != socket) return true;
    // Our own descriptor holds the socket while it is checked, so a number that the library
    // closed and something else reused meanwhile is told apart by its inode.
    const int held = dup(fd);
    if (held < 0) return true;
    struct stat info{};
    if (fstat(held, &info) == 0 && info.st_ino == socket) {
      done = shutdown(held, SHUT_RDWR) == 0;
    }
    close(held);
    return !done;
  });
  return done;
}

}  // namespace qm::mqtt::detail

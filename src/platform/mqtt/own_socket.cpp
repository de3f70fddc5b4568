#include "platform/mqtt/own_socket.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace qm::mqtt::detail {

namespace {

constexpr const char* kFdFolder = "/proc/self/fd";

// Calls `visit(descriptor, inode)` for each socket descriptor, from the names of the descriptor
// folder alone; stops when it returns false.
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

// Inode -> the peer's port, for the connected TCP sockets of this process's network namespace.
std::map<ino_t, int> PeerPorts() {
  constexpr int kEstablished = 1;
  std::map<ino_t, int> ports;
  for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
      unsigned long long inode = 0;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode)) {
        continue;
      }
      const auto colon = remote.rfind(':');
      if (colon == std::string::npos || std::stoi(state, nullptr, 16) != kEstablished) continue;
      ports[static_cast<ino_t>(inode)] = std::stoi(remote.substr(colon + 1), nullptr, 16);
    }
  }
  return ports;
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

HeldSocket::~HeldSocket() {
  close(fd_);
}

void HeldSocket::ShutDown() {
  shutdown(fd_, SHUT_RDWR);
}

std::shared_ptr<HeldSocket> HoldNewSocketTo(const std::vector<ino_t>& before, int port) {
  const auto peers = PeerPorts();
  int found = -1;
  ino_t foundInode = 0;
  int count = 0;
  ForEachSocket([&](int fd, ino_t inode) {
    if (std::binary_search(before.begin(), before.end(), inode)) return true;
    const auto peer = peers.find(inode);
    if (peer == peers.end() || peer->second != port || inode == foundInode) return true;
    found = fd;
    foundInode = inode;
    return ++count < 2;
  });
  if (count != 1) return nullptr;
  const int held = dup(found);
  if (held < 0) return nullptr;
  auto socket = std::make_shared<HeldSocket>(held);
  struct stat info{};
  if (fstat(held, &info) != 0 || info.st_ino != foundInode) return nullptr;
  return socket;
}

}  // namespace qm::mqtt::detail

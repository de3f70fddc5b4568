#include "sandbox/messaging/message_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "sandbox/process/processes.h"
#include "sandbox/process/tied_child.h"

namespace qm::sandbox {
namespace {

std::string BrokerProgram() {
  for (const char* path : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return {};
}

bool Binds(const std::string& host) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(1883);
  ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// An address of 127/8 whose port 1883 is free, starting from one that depends on the process.
std::string FreeLoopbackHost() {
  const auto pid = static_cast<unsigned>(::getpid());
  const unsigned second = 200 + pid % 50;
  const unsigned third = (pid / 50) % 250 + 1;
  for (unsigned fourth = 2; fourth < 255; ++fourth) {
    auto host = "127." + std::to_string(second) + "." + std::to_string(third) + "." +
                std::to_string(fourth);
    if (Binds(host)) return host;
  }
  return {};
}

std::string OwnUserName() {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "root";
}

// True once the broker's log says that it runs.
bool WaitUntilRunning(int fd, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::string seen;
  char buffer[512];
  while (seen.find(" running") == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
    const auto got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace

void MessageBroker::EndLeftOver(const std::filesystem::path& folder) {
  // Found by its command line, which names this folder's configuration: a host killed at any
  // moment of the start leaves nothing else that would tell.
  for (const pid_t pid : ProcessesRunningWith((folder / "mosquitto.conf").string()))
    ::kill(pid, SIGKILL);
}

std::unique_ptr<MessageBroker> MessageBroker::Start(const std::filesystem::path& folder,
                                                    std::string& why) {
  const auto program = BrokerProgram();
  if (program.empty()) {
    why = "Mosquitto is not installed";
    return nullptr;
  }
  const auto host = FreeLoopbackHost();
  if (host.empty()) {
    why = "no loopback address has port 1883 free";
    return nullptr;
  }
  EndLeftOver(folder);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const auto config = folder / "mosquitto.conf";
  {
    std::ofstream out(config, std::ios::trunc);
    // The bridge subscribes to "s/#" on this very broker and publishes what it gets as "c/...";
    // MQTT 5 keeps the content type and the payload format on the way.
    out << "listener 1883 " << host
        << "\n"
        // Mosquitto started as root would switch to its own user, and a change of user clears
        // the kernel's tie to the host: it keeps the host's user instead.
        << "user " << OwnUserName() << "\n"
        << "allow_anonymous true\n"
        << "persistence false\n"
        << "log_dest stderr\n"
        // "information" carries the line that says the broker runs.
        << "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n"
        << "connection desk-echo\n"
        << "address " << host << ":1883\n"
        << "bridge_protocol_version mqttv50\n"
        << "cleansession true\n"
        << "try_private false\n"
        << "notifications false\n"
        << "start_type automatic\n"
        << "restart_timeout 1\n"
        << "topic # in 1 c/ s/\n";
    if (!out) {
      why = "could not write " + config.string();
      return nullptr;
    }
  }
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) {
    why = "no pipe for the broker's log";
    return nullptr;
  }
  // Tied to the host: a host that is killed takes its broker with it. The host blocks its stop
  // signals and reads them between frames; the broker starts with them unblocked.
  const pid_t pid = StartTiedChild(program, {"-c", config.string()},
                                   {.output = output[1], .error = output[1]}, why);
  ::close(output[1]);
  if (pid < 0) {
    ::close(output[0]);
    why = "Mosquitto did not start: " + why;
    return nullptr;
  }
  std::unique_ptr<MessageBroker> broker(new MessageBroker(host, pid));
  if (!WaitUntilRunning(output[0], std::chrono::seconds(10))) {
    ::close(output[0]);
    why = "Mosquitto did not come up on " + host + ":1883";
    return nullptr;
  }
  broker->drain_ = std::thread([fd = output[0]] {
    // Keeps reading its log, so that it never blocks on a full pipe.
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
  });
  return broker;
}

MessageBroker::MessageBroker(std::string host, pid_t pid) : host_(std::move(host)), pid_(pid) {}

MessageBroker::~MessageBroker() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    // A broker that does not end in good order is killed: the host never hangs on its way out.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= end) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      ::poll(nullptr, 0, 10);
    }
  }
  if (drain_.joinable()) drain_.join();
}

}  // namespace qm::sandbox

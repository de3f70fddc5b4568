#pragma once

// The desk's message broker: Mosquitto, when it is installed, as a child process on port 1883 of
// a loopback address of its own (127.x.y.z), so that the app's messaging client needs no port
// setting and several hosts can run side by side. It stands in for the company's broker, which
// hands what a client publishes to "s/<topic>" back to the subscribers of "c/<topic>": a bridge of
// the broker to itself does that here. It accepts any user name and password (the app sends the
// session token as the password); it logs nothing of them.
//
// Main thread. The broker runs until the object is destroyed, and ends with the host however
// the host ends (tied_child.h): started from the main thread, which lives as long as the host.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace qm::sandbox {

class MessageBroker {
 public:
  // Null when Mosquitto is not installed or did not start in time; `why` then says why.
  // `folder` takes its configuration file.
  static std::unique_ptr<MessageBroker> Start(const std::filesystem::path& folder,
                                              std::string& why);
  ~MessageBroker();
  MessageBroker(const MessageBroker&) = delete;
  MessageBroker& operator=(const MessageBroker&) = delete;

  // Ends a broker still running for `folder` whose host is gone (one of a build that did not
  // tie the broker to its host); nothing when there is none.
  static void EndLeftOver(const std::filesystem::path& folder);

  // The broker's host: its loopback address.
  const std::string& Host() const { return host_; }

 private:
  MessageBroker(std::string host, pid_t pid);

  std::string host_;
  pid_t pid_ = -1;
  std::thread drain_;
};

}  // namespace qm::sandbox

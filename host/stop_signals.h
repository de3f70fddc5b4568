#pragma once

// SIGINT and SIGTERM end the host in good order: they are blocked for the process and read
// between frames, never handled. Main thread.

#include <signal.h>

namespace qm::host {

class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
  }
  // A stop that comes while the host ends is taken as read: it would end the process on the way
  // out once the mask is back.
  ~StopSignals() {
    while (Pending()) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool Pending() {
    timespec zero{0, 0};
    return sigtimedwait(&set_, nullptr, &zero) > 0;
  }

 private:
  sigset_t set_;
  sigset_t previous_;
};

}  // namespace qm::host

#pragma once

// The Java log reader "com.quillmarsh.logcollector.LogCollector" on the sandbox's Java bridge.
// `canReadFromLogcat` answers what the script says; `Start(listener, arguments)` keeps the
// listener, and `Emit` delivers a line to it as the reader's thread would (call it from any
// thread). After `Stop`, lines go nowhere. Any thread.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sandbox/java/fake_java_bridge.h"

namespace qm::sandbox {

class LogReaderStandIn {
 public:
  struct State {
    std::mutex mutex;
    bool canRead = true;
    java::JavaObject listener;
    std::optional<std::string> arguments;
    int starts = 0;
    int stops = 0;
  };

  explicit LogReaderStandIn(FakeJavaBridge& bridge, bool canRead = true);

  State& Get() { return *state_; }
  // True when a started reader had a listener to deliver to.
  bool Emit(const std::string& line);

 private:
  FakeJavaBridge& bridge_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace qm::sandbox

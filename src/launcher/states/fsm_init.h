#pragma once

// Starts the singleton driver and the SDK with its consent step, and goes on to `FsmCleanCache`
// once the start succeeded. After a failed consent step the app is quitting and the launcher stays
// here; an error of the SDK start is logged and the launcher stays here too. Main thread.

#include <memory>

#include "launcher/states/fsm_state.h"
#include "platform/async/task.h"

namespace Builtin::Runtime::FsmNode {

class FsmInit : public FsmState {
 public:
  void OnEnter() override;
  void OnUpdate() override;

  bool _isSdkInit() const { return flags_->_isSdkInit; }
  bool _isDone() const { return flags_->_isDone; }

 private:
  // Shared with the SDK start, which may end after the state has gone.
  struct Flags {
    bool _isSdkInit = false;
    bool _isDone = false;
  };
  static qm::Task<void> StartSdk(std::shared_ptr<Flags> flags);

  std::shared_ptr<Flags> flags_ = std::make_shared<Flags>();
};

}  // namespace Builtin::Runtime::FsmNode

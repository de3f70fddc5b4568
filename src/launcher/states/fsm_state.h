#pragma once

// The base of the start-up states: the owning machine, the loading-screen update that a state
// sends when it is entered, and calls for later (task continuations, loader callbacks) that do
// nothing once the state, and so its machine, is gone. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "launcher/framework/state_machine.h"
#include "launcher/framework/type_name.h"

namespace Builtin::Runtime::FsmNode {

class FsmState : public Common::Framework::StateNode {
 public:
  void OnEnter() override {}
  void OnUpdate() override {}
  void OnExit() override {}

 protected:
  // The text of `key` in the launcher's table, at `fraction` of the bar.
  static void SendProgress(std::string_view key, float fraction);

  // Moves the machine to the state `T`.
  template <class T>
  void Go() {
    machine->ChangeState(Common::Framework::TypeNameOf<T>());
  }

  // `call`, made safe to run later: skipped when this state has been destroyed.
  template <class F>
  auto WhileAlive(F call) const {
    return [alive = std::weak_ptr<const int>(alive_), call = std::move(call)](auto&&... args) {
      if (!alive.expired()) call(std::forward<decltype(args)>(args)...);
    };
  }

  // Shared with work that outlives a frame; expired once the state is destroyed.
  std::weak_ptr<const int> Alive() const { return alive_; }

 private:
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace Builtin::Runtime::FsmNode

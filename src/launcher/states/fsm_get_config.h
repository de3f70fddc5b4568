#pragma once

// Fetches the remote configuration and keeps its hot-fix description in `Global.hotfixData`;
// goes on to `FsmLoadHotfix` once a fetch found the description or found none. A failed fetch is
// tried again 1000 ms later, without limit. Main thread: the fetch resumes there.

#include <memory>

#include "launcher/states/fsm_state.h"
#include "platform/async/task.h"

namespace Builtin::Runtime::FsmNode {

class FsmGetConfig : public FsmState {
 public:
  static constexpr const char* kTag = "FsmGetConfig";
  static constexpr bool kEnableLog = true;

  void OnEnter() override;
  void OnUpdate() override;

  bool _isDone() const { return *done_; }

 private:
  // Attempts until one succeeds, or the state or the runtime is gone.
  static qm::Task<void> Fetch(std::shared_ptr<bool> done, std::weak_ptr<const int> alive);

  std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

}  // namespace Builtin::Runtime::FsmNode

#pragma once

// Calls the game module's entry, `HotfixEntry::Main(mode)` unless the settings name another, on
// the first frame on which more than 0.1 s of frame time has passed since the state was entered,
// then goes on to `FsmHotfixDone`, also when the entry throws (the error reaches the engine's
// log). Without a module it logs "hotfixAssemble is null" and the launcher stops here. Main
// thread.

#include <memory>
#include <string>

#include "launcher/hotfix/global.h"
#include "launcher/states/fsm_state.h"
#include "platform/loader/module.h"

namespace Builtin::Runtime::FsmNode {

class FsmHotfixEntry : public FsmState {
 public:
  static constexpr const char* kTag = "FsmUnZip";
  static constexpr bool kEnableLog = true;
  static constexpr float kDelayTime = 0.1f;

  void OnEnter() override;
  void OnUpdate() override;

  // The module that the load paths hand over, and its mode; a runtime slot.
  struct Statics {
    std::shared_ptr<qm::loader::Module> hotfixAssemble;
    HotfixMode hotfixMode = HotfixMode::EditorSimulateMode;
  };
  static std::shared_ptr<qm::loader::Module> hotfixAssemble();
  static HotfixMode hotfixMode();
  static void SetModule(std::shared_ptr<qm::loader::Module> module, HotfixMode mode);

  // Finds the entry in `assembly` and calls it with `loadMode`. A module without the entry's
  // type throws; one without the method logs "delegate method is null" and returns.
  static void CreateDelegate(const qm::loader::Module& assembly, const std::string& loadMode);

 private:
  float _time = 0;
};

}  // namespace Builtin::Runtime::FsmNode

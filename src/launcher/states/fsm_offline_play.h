#pragma once

// The offline load path: loads the newest module image on disk, or the one in the streaming
// assets, and goes on to the entry. A package whose module does not load (cut, not an image,
// refused by the loader) is logged, set aside so that the next online start fetches it again, and
// the next candidate in the search's order is loaded: older packages, then the streaming assets'
// copy. When that copy fails too, the launcher stops here. On a desktop platform it takes the
// module already in the process instead. Main thread.

#include <string>

#include "launcher/states/fsm_state.h"

namespace Builtin::Runtime::FsmNode {

class FsmOfflinePlay : public FsmState {
 public:
  // Shared with the unpack state, whose lines these are in the log.
  static constexpr const char* kTag = "FsmUnZip";
  static constexpr bool kEnableLog = true;

  void OnEnter() override;

 private:
  // Searches for the newest module image and loads it; on failure sets its package aside and
  // searches again.
  void LoadNewest();

  // `Constants::hotfixScriptVersionCode` as it was on entry: a package that failed to load does
  // not keep the version that its search raised.
  std::string _versionBefore;
};

}  // namespace Builtin::Runtime::FsmNode

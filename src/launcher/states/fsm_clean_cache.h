#pragma once

// Removes stale hot-fix data: the folders of other app versions, and every package when the
// build changed under the same version name (another build time or version code), then saves the
// build's identity. Always goes on to `FsmGetConfig` inside its entry; an input or output error
// is logged and the state goes on. Main thread.

#include <filesystem>
#include <string>

#include "launcher/states/fsm_state.h"

namespace Builtin::Runtime::FsmNode {

class FsmCleanCache : public FsmState {
 public:
  FsmCleanCache();

  void OnEnter() override;

  // The device path of the saved build identity: the persistent data path's "buildInfo.json".
  const std::string _oldInfoFilePath;

 private:
  void DeleteOtherVersions(const std::filesystem::path& hotfixFolder);
  void CheckBuildInfo(const std::filesystem::path& hotfixFolder);
  void WriteInfoFile();
};

}  // namespace Builtin::Runtime::FsmNode

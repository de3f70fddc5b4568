#pragma once

// Removes stale hot-fix data: the folders of other app versions, and every package when the
// build changed under the same version name (another build time or version code), then saves the
// build's identity. Always goes on to `FsmGetConfig` inside its entry; an input or output error
// is logged and the state goes on. Main thread.
//
// The frame never waits for the disk: a stale folder is only moved aside at once
// (`RemovedFolders`), and a pool thread writes the identity file, whose flush takes a frame or
// more, and then deletes what lies aside, also what an earlier, killed start left there.

#include <filesystem>
#include <optional>
#include <string>

#include "launcher/states/fsm_state.h"
#include "platform/async/task.h"

namespace Builtin::Runtime::FsmNode {

class FsmCleanCache : public FsmState {
 public:
  FsmCleanCache();

  void OnEnter() override;

  // The device path of the saved build identity: the persistent data path's "buildInfo.json".
  const std::string _oldInfoFilePath;
  // The pool's part of the last entry; it never fails (errors are logged). None before an entry.
  const std::optional<qm::Task<void>>& DiskWork() const { return diskWork_; }

 private:
  void DeleteOtherVersions(const std::filesystem::path& hotfixFolder);
  // The identity text to save, or none when nothing is to be written.
  std::optional<std::string> CheckBuildInfo(const std::filesystem::path& hotfixFolder);
  std::optional<std::string> InfoFileText();

  std::optional<qm::Task<void>> diskWork_;
};

}  // namespace Builtin::Runtime::FsmNode

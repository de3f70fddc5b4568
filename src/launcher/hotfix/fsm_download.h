#pragma once

// The start-up state that downloads the newest package of type "all": every file is fetched
// and checked against its size and MD5 (hashing on the thread pool, the body streamed into its
// ".temp" file), then the first file goes to `FsmUnZip`. Any failure, a package already
// unpacked, or no package at all goes to `FsmOfflinePlay` through `Fallback`. Main thread; the
// download runs as a routine on the singleton driver and ends quietly if the state goes away.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/framework/state_machine.h"
#include "launcher/hotfix/hotfix_data.h"
#include "platform/engine/routine.h"

namespace Builtin::Runtime::FsmNode {

class FsmDownload : public Common::Framework::StateNode {
 public:
  static constexpr const char* kTag = "FsmDownload";
  static constexpr bool kEnableLog = true;

  void OnEnter() override;
  void OnUpdate() override {}
  void OnExit() override {}

  qm::engine::Routine Download();
  qm::engine::Routine DownloadLatestFile(std::shared_ptr<Common::HotfixConfig> latestConfig);
  qm::engine::Routine DownloadFile(Common::HotfixFileInfo fileInfo,
                                   std::shared_ptr<Common::HotfixConfig> config, int index,
                                   std::function<void(int, bool, bool)> callback,
                                   std::function<void(float, int)> progressCallback);
  void ShowProgress(float progress, int index, int total);
  // Logs "Download error: <error>" and goes to `FsmOfflinePlay`.
  void Fallback(const std::string& error);

  // Per file of the last run: 1 when it was on disk and valid, 1 when it was downloaded.
  std::vector<int> existStatus;
  std::vector<int> downloadStatus;
  int updateCount = 0;

 private:
  // Lets a routine that outlives the state see that it is gone.
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace Builtin::Runtime::FsmNode

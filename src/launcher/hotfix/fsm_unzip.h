#pragma once

// The start-up state that unpacks the downloaded package on a pool thread. The archive is
// unpacked into a fresh folder beside "all" that takes its place only when every entry was
// written, so offline play never loads half a package; then the empty marker is written and the
// archive deleted. The state shows the worker's latest progress line each frame. Whatever happens,
// the state goes on to `FsmOfflinePlay` once the worker is done. Main thread, but `UnZip` and the
// callback run on the worker.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "launcher/framework/state_machine.h"
#include "launcher/hotfix/zip_helper.h"

namespace Builtin::Runtime::FsmNode {

class FsmUnZip : public Common::Framework::StateNode {
 public:
  static constexpr const char* kTag = "FsmUnZip";
  static constexpr bool kEnableLog = true;

  // Set by `FsmDownload` before it changes state; device paths, empty when missing.
  static std::string& zipPath();
  static std::string& outputPath();
  static std::string& idPath();

  // Reports each written entry's share of the archive to the loading screen.
  class CustomUnZipCallback : public Common::ZipHelper::UnzipCallback {
   public:
    bool OnPreUnzip(const qm::archive::ZipEntry&) override { return true; }
    void OnPostUnzip(const qm::archive::ZipEntry& entry) override;
    void OnFinished(bool result) override;

    std::int64_t fileSize = 0;
    std::int64_t _totalUnZipSize = 0;
  };

  void OnEnter() override;
  void OnUpdate() override;
  void OnExit() override {}

  // The unpack, on a pool thread, of the paths given; always sets `done` at the end.
  static void UnZip(std::string zipPath, std::string outputPath, std::string idPath,
                    std::shared_ptr<std::atomic<bool>> done);

 private:
  std::shared_ptr<std::atomic<bool>> _isDone = std::make_shared<std::atomic<bool>>(false);
  bool _started = false;
};

}  // namespace Builtin::Runtime::FsmNode

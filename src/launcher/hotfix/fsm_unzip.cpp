#include "launcher/hotfix/fsm_unzip.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "launcher/framework/debugger.h"
#include "launcher/hotfix/device_path.h"
#include "launcher/hotfix/file_helper.h"
#include "launcher/hotfix/loading_progress.h"
#include "platform/archive/staging_folder.h"
#include "platform/async/thread_pool.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/files/atomic_file.h"
#include "platform/text/numbers.h"

namespace Builtin::Runtime::FsmNode {

namespace fs = std::filesystem;
using Builtin::Common::Util::HostPath;
using Builtin::Log::Debugger;

namespace {

constexpr const char* kOfflinePlayState = "Builtin.Runtime.FsmNode.FsmOfflinePlay";

// The worker's latest progress line. The state shows it on the main thread each frame, and once
// more before it moves on, so no line of the unpack reaches the loading screen after the states
// that follow (a late one would pull the bar back from the game's start).
struct PendingUnZipProgress {
  std::mutex mutex;
  std::optional<std::pair<float, float>> line;  // argument, fraction
};

std::optional<std::pair<float, float>> TakePendingProgress() {
  auto& pending = qm::Slot<PendingUnZipProgress>();
  std::lock_guard lock(pending.mutex);
  return std::exchange(pending.line, std::nullopt);
}

// The paths that the download state hands over.
struct UnZipPaths {
  std::string zipPath;
  std::string outputPath;
  std::string idPath;
};

}  // namespace

std::string& FsmUnZip::zipPath() {
  return qm::Slot<UnZipPaths>().zipPath;
}
std::string& FsmUnZip::outputPath() {
  return qm::Slot<UnZipPaths>().outputPath;
}
std::string& FsmUnZip::idPath() {
  return qm::Slot<UnZipPaths>().idPath;
}

void FsmUnZip::CustomUnZipCallback::OnPostUnzip(const qm::archive::ZipEntry& entry) {
  _totalUnZipSize += static_cast<std::int64_t>(entry.compressedSize);
  const float progress = static_cast<float>(_totalUnZipSize) / static_cast<float>(fileSize);
  const float fraction = progress < 0 ? 0.6f : 0.6f + 0.2f * std::min(progress, 1.0f);
  auto& pending = qm::Slot<PendingUnZipProgress>();
  std::lock_guard lock(pending.mutex);
  pending.line = {progress, fraction};
}

void FsmUnZip::CustomUnZipCallback::OnFinished(bool result) {
  Debugger::Info("OnFinished " + std::string(qm::text::BoolText(result)), "I", kEnableLog);
}

void FsmUnZip::OnEnter() {
  _isDone = std::make_shared<std::atomic<bool>>(false);
  _started = false;
  if (zipPath().empty() || outputPath().empty() || idPath().empty()) {
    Debugger::Error("FsmUnZip: zipPath, outputPath, idPath 不能为空", kTag, kEnableLog);
    return;
  }
  Debugger::Info(
      "zipPath: " + zipPath() + ", outputPath: " + outputPath() + ", idPath: " + idPath(), kTag,
      kEnableLog);
  _started = true;
  TakePendingProgress();
  qm::Slot<qm::ThreadPool>().Post([zip = zipPath(), output = outputPath(), id = idPath(),
                                   done = _isDone] { UnZip(zip, output, id, done); });
}

void FsmUnZip::OnUpdate() {
  if (!_started) return;
  // Read before the line: the worker's last line is in place once it says it is done.
  const bool done = _isDone->load();
  if (const auto line = TakePendingProgress())
    LoadingProgress::Show("Builtin/UnzipProgress", line->first, line->second);
  if (!done) return;
  _started = false;
  Debugger::Info("解压完成:" + zipPath(), kTag, kEnableLog);
  machine->ChangeState(std::string(kOfflinePlayState));
}

void FsmUnZip::UnZip(std::string zipPath, std::string outputPath, std::string idPath,
                     std::shared_ptr<std::atomic<bool>> done) {
  try {
    const fs::path zip = HostPath(zipPath);
    if (zip.extension() == ".zip" && !fs::exists(HostPath(idPath)) && fs::exists(zip) &&
        !outputPath.empty()) {
      CustomUnZipCallback callback;
      callback.fileSize = Common::Util::FileHelper::CalculateSize(zipPath);
      // Offline play runs whatever lies in "all": fill a sibling and put it in place whole.
      auto staging = qm::archive::StagingFolder::For(HostPath(outputPath));
      if (Common::ZipHelper::UnzipFile(zip, staging.Path(), {}, &callback)) {
        staging.Commit();
        qm::files::AtomicFile marker(HostPath(idPath));
        marker.Commit();
        fs::remove(zip);
      } else {
        Debugger::Error("解压失败:" + zipPath, kTag, kEnableLog);
      }
    }
  } catch (...) {
    Debugger::Error("解压失败:" + zipPath + ": " + qm::DescribeException(std::current_exception()),
                    kTag, kEnableLog);
  }
  done->store(true);
}

}  // namespace Builtin::Runtime::FsmNode

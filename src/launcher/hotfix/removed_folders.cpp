#include "launcher/hotfix/removed_folders.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/framework/constants.h"
#include "launcher/framework/debugger.h"
#include "launcher/hotfix/device_path.h"
#include "platform/async/thread_pool.h"
#include "platform/base/runtime.h"

namespace Builtin::Common::Hotfix {

namespace fs = std::filesystem;
using Builtin::Log::Debugger;

namespace {

// One deletion at a time: two walking the same tree would trip over each other's removals.
struct Deletion {
  std::mutex mutex;
};

}  // namespace

fs::path RemovedFolders::Folder() {
  return Util::HostPath(Constants::persistentDataPath()) / kFolderName;
}

void RemovedFolders::MoveAside(const fs::path& folder) {
  const auto removed = Folder();
  fs::create_directories(removed);
  auto target = removed / folder.filename();
  for (int n = 1; fs::exists(target); ++n)
    target = removed / (folder.filename().string() + "." + std::to_string(n));
  fs::rename(folder, target);
}

qm::Task<void> RemovedFolders::DeleteLater() {
  qm::Runtime::Current().Get<Deletion>();  // made here, not while the pool ends with the runtime
  auto task = qm::ThreadPool::Current().Run([removed = Folder()] { DeleteAll(removed); });
  task.Detach("Builtin.Common.Hotfix.RemovedFolders");
  return task;
}

void RemovedFolders::DeleteAll(const fs::path& removed) {
  std::lock_guard lock(qm::Runtime::Current().Get<Deletion>().mutex);
  // The folder itself stays: a move aside may be creating it again at this moment.
  std::vector<fs::path> entries;
  try {
    if (!fs::is_directory(removed)) return;
    for (const auto& entry : fs::directory_iterator(removed))
      entries.push_back(entry.path());
  } catch (...) {
    Debugger::Error(std::current_exception(), "E");
    return;
  }
  for (const auto& entry : entries) {
    try {
      fs::remove_all(entry);
    } catch (...) {
      // Stays for the next deletion; the others still go.
      Debugger::Error(std::current_exception(), "E");
    }
  }
}

}  // namespace Builtin::Common::Hotfix

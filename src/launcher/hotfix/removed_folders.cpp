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

struct Deletion {
  // One deletion at a time: two walking the same tree would trip over each other's removals.
  std::mutex walking;
  // At most one queued job, which deletes again while more was moved aside meanwhile, so that
  // many moves never hold many pool threads waiting for one another.
  std::mutex mutex;
  bool queued = false;
  bool again = false;
};

// The queued job: deletes until nothing more was asked for.
void DeleteWhileAsked(const fs::path& removed) {
  auto& deletion = qm::Runtime::Current().Get<Deletion>();
  while (true) {
    {
      std::lock_guard lock(deletion.mutex);
      if (!deletion.again) {
        deletion.queued = false;
        return;
      }
      deletion.again = false;
    }
    RemovedFolders::DeleteAll(removed);
  }
}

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

void RemovedFolders::DeleteLater() {
  auto& deletion = qm::Runtime::Current().Get<Deletion>();
  {
    std::lock_guard lock(deletion.mutex);
    deletion.again = true;
    if (deletion.queued) return;
    deletion.queued = true;
  }
  try {
    auto task = qm::ThreadPool::Current().Run([removed = Folder()] { DeleteWhileAsked(removed); });
    // Dropped unrun as the runtime ends: what lies aside goes at the next start.
    task.Detach("Builtin.Common.Hotfix.RemovedFolders");
  } catch (...) {
    std::lock_guard lock(deletion.mutex);
    deletion.queued = false;
    throw;
  }
}

void RemovedFolders::DeleteAll(const fs::path& removed) {
  std::lock_guard lock(qm::Runtime::Current().Get<Deletion>().walking);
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

#include "consent/grant_state_writer.h"

#include <exception>
#include <mutex>
#include <utility>

#include "platform/async/thread_pool.h"
#include "platform/base/console.h"
#include "platform/files/atomic_file.h"

namespace Quillmarsh::Privacy {

struct GrantStateWriter::Core {
  struct Grant {
    std::filesystem::path path;
    bool isAgree = false;
    std::uint64_t number = 0;
  };

  mutable std::mutex mutex;
  std::optional<Grant> waiting;  // recorded, not yet taken by a writer
  std::optional<Grant> latest;   // recorded last, until its write has ended
  std::uint64_t recorded = 0;
  bool posted = false;  // a worker will look for waiting states
  // Held from taking a state to the end of its write, so that an older write never ends after a
  // newer one.
  std::mutex writing;

  void WriteWaiting() {
    std::lock_guard write(writing);
    for (;;) {
      Grant grant;
      {
        std::lock_guard lock(mutex);
        if (!waiting) {
          posted = false;
          return;
        }
        grant = std::move(*waiting);
        waiting.reset();
      }
      try {
        qm::files::AtomicFile file(grant.path);
        file.Write(grant.isAgree ? "True" : "False");
        file.Commit();
      } catch (...) {
        qm::Log::Exception(std::current_exception(), "SaveLocalGrantState");
      }
      std::lock_guard lock(mutex);
      if (latest && latest->number == grant.number) latest.reset();
    }
  }
};

GrantStateWriter::GrantStateWriter() : core_(std::make_shared<Core>()) {}

void GrantStateWriter::Save(std::filesystem::path hostPath, bool isAgree) {
  {
    std::lock_guard lock(core_->mutex);
    core_->waiting = Core::Grant{std::move(hostPath), isAgree, ++core_->recorded};
    core_->latest = core_->waiting;
    if (core_->posted) return;
    core_->posted = true;
  }
  qm::ThreadPool::Current().Post([core = core_] { core->WriteWaiting(); });
}

std::optional<bool> GrantStateWriter::Unwritten(const std::filesystem::path& hostPath) const {
  std::lock_guard lock(core_->mutex);
  const auto& latest = core_->latest;
  if (latest && latest->path == hostPath) return latest->isAgree;
  return std::nullopt;
}

void GrantStateWriter::Stop() {
  core_->WriteWaiting();
}

}  // namespace Quillmarsh::Privacy

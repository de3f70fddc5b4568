/*
 * Keeps posted work in a mutex-guarded list and runs it in batches on the main thread. The queue
 * shares ownership of the core while handles hold it weakly, so a post through a handle either
 * finds the core alive or drops its work. An entry owns its coroutine frame until it is run, so
 * dropping the entry is enough to clean up. Work runs and is destroyed with the mutex free,
 * because it may post again.
 */
#include "platform/async/main_thread.h"

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/base/runtime_visit.h"

namespace qm {
namespace {

// One queued piece of work. It owns a coroutine frame until it runs, so that dropping the item
// destroys the frame rather than leaking it.
class Item {
 public:
  explicit Item(std::function<void()> work) : work_(std::move(work)) {}
  explicit Item(std::coroutine_handle<> frame) : frame_(frame) {}
  // The source's frame becomes null, so entries moved when the vector grows do not destroy a frame
  // that lives on.
  Item(Item&& other) noexcept
      : work_(std::move(other.work_)), frame_(std::exchange(other.frame_, nullptr)) {}
  Item& operator=(Item&& other) noexcept {
    if (this != &other) {
      DropFrame();
      work_ = std::move(other.work_);
      frame_ = std::exchange(other.frame_, nullptr);
    }
    return *this;
  }
  ~Item() { DropFrame(); }

  void Run() {
    // Cleared before resuming: the coroutine may finish and free its frame, and the destructor
    // must not destroy it again.
    if (auto frame = std::exchange(frame_, nullptr)) {
      frame.resume();
    } else if (work_) {
      work_();
    }
  }

 private:
  void DropFrame() {
    if (auto frame = std::exchange(frame_, nullptr)) frame.destroy();
  }

  std::function<void()> work_;
  std::coroutine_handle<> frame_;
};

}  // namespace

class MainThreadQueue::Core {
 public:
  bool Add(Item item) {
    {
      std::lock_guard lock(mutex_);
      if (!stopped_) {
        pending_.push_back(std::move(item));
        return true;
      }
    }
    // Dropped outside the lock: destroying a frame may post again.
    return false;
  }

  std::size_t RunPending() {
    std::vector<Item> batch;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) return 0;
      // New posts go to the other buffer while the batch runs, so they wait for the next call:
      // with 3 queued and one of them posting, this returns 3 and leaves 1 pending.
      batch.swap(pending_);
      pending_.swap(spare_);
    }
    for (auto& item : batch) {
      try {
        item.Run();
      } catch (...) {
        Log::Exception(std::current_exception(), "a main-thread work item failed");
      }
    }
    const auto count = batch.size();
    // Cleared before locking, as a destroyed closure may post; the emptied vector keeps its
    // capacity and can become the spare buffer.
    batch.clear();
    std::lock_guard lock(mutex_);
    if (spare_.capacity() < batch.capacity()) spare_.swap(batch);
    return count;
  }

  std::size_t PendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }

  void Stop() {
    std::vector<Item> dropped;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      // Taken out under the lock but destroyed after it; a post made meanwhile finds the queue
      // stopped.
      dropped.swap(pending_);
    }
    dropped.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Item> pending_;
  std::vector<Item> spare_;  // capacity kept between frames
  bool stopped_ = false;
};

bool MainThreadQueue::Handle::Post(std::function<void()> work) const {
  auto core = core_.lock();
  return core && core->Add(Item(std::move(work)));
}

bool MainThreadQueue::Handle::PostResume(std::coroutine_handle<> frame) const {
  // Owned first, so the frame is destroyed even when the core is gone.
  Item item(frame);
  auto core = core_.lock();
  return core && core->Add(std::move(item));
}

MainThreadQueue::MainThreadQueue() : core_(std::make_shared<Core>()) {}

MainThreadQueue::~MainThreadQueue() {
  Stop();
}

void MainThreadQueue::Post(std::function<void()> work) {
  core_->Add(Item(std::move(work)));
}

void MainThreadQueue::PostResume(std::coroutine_handle<> frame) {
  core_->Add(Item(frame));
}

std::size_t MainThreadQueue::RunPending() {
  if (auto* runtime = Runtime::TryCurrent(); runtime && !runtime->IsMainThread()) {
    throw InvalidOperationError("the main-thread queue runs on the main thread only");
  }
  return core_->RunPending();
}

std::size_t MainThreadQueue::PendingCount() const {
  return core_->PendingCount();
}

void MainThreadQueue::Stop() {
  core_->Stop();
}

MainThreadQueue& MainThreadQueue::Current() {
  return Runtime::Current().Get<MainThreadQueue>();
}

bool PostToMainThread(std::function<void()> work) {
  const RuntimeVisit visit;
  if (!visit) return false;
  return visit.Get().Get<MainThreadQueue>().GetHandle().Post(std::move(work));
}

MainThreadQueue::Handle MainThreadHandleIfOnMainThread() {
  auto* runtime = Runtime::TryCurrent();
  if (!runtime || !runtime->IsMainThread()) return {};
  return runtime->Get<MainThreadQueue>().GetHandle();
}

}  // namespace qm

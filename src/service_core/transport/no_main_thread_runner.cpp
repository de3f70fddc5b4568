/*
 * Passes closures to one worker thread and holds them back until that thread exists. One mutex
 * guards the state, and once `Stop()` clears the running flag nothing sets it again.
 */
#include "service_core/transport/no_main_thread_runner.h"

#include "platform/base/runtime.h"

namespace AliPDNS {

NoMainThreadRunner::~NoMainThreadRunner() {
  Stop();
}

NoMainThreadRunner& NoMainThreadRunner::Instance() {
  return qm::Runtime::Current().Get<NoMainThreadRunner>();
}

void NoMainThreadRunner::Init() {
  std::deque<std::function<void()>> queued;
  {
    std::lock_guard lock(syncRoot_);
    if (isInit_ || !isRunning_) return;
    workerThread_ = std::make_unique<qm::WorkerThread>("HTTP-DNS lookups");
    isInit_ = true;
    // Moved and posted under the same lock as `Queue()`, so newer work cannot get ahead of what
    // waited.
    queued.swap(pending_);
    for (auto& work : queued)
      workerThread_->Post(std::move(work));
  }
}

void NoMainThreadRunner::Queue(std::function<void()> work) {
  std::unique_lock lock(syncRoot_);
  if (!isRunning_) {
    // Unlocked first, so the task is not cancelled while the lock is held.
    lock.unlock();
    return;  // `work` is dropped here, which cancels its task
  }
  if (workerThread_) {
    workerThread_->Post(std::move(work));
  } else {
    pending_.push_back(std::move(work));
  }
}

void NoMainThreadRunner::Stop() {
  std::unique_ptr<qm::WorkerThread> worker;
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(syncRoot_);
    isRunning_ = false;
    // Taken out under the lock, so a second `Stop()`, such as the destructor's after `Dispose()`,
    // finds no worker to join.
    worker = std::move(workerThread_);
    dropped.swap(pending_);
  }
  dropped.clear();
  // Outside the lock: the work being run may queue more, which is then cancelled.
  if (worker) worker->Stop();
}

void NoMainThreadRunner::Dispose() {
  {
    std::lock_guard lock(syncRoot_);
    if (disposed_) return;
    disposed_ = true;
  }
  Stop();
}

bool NoMainThreadRunner::IsRunning() const {
  std::lock_guard lock(syncRoot_);
  return isRunning_;
}

}  // namespace AliPDNS

/*
 * Passes work from callers to one thread through a queue in a shared `Core`, whose mutex guards
 * both the queue and the stop flag.
 */
#include "platform/async/worker_thread.h"

#include "platform/base/console.h"

namespace qm {

WorkerThread::WorkerThread(std::string name)
    : name_(std::move(name)), thread_(&WorkerThread::Loop, core_, name_) {}

WorkerThread::~WorkerThread() {
  Stop();
}

bool WorkerThread::Post(std::function<void()> work) {
  {
    std::lock_guard lock(core_->mutex);
    if (core_->stopped) return false;
    core_->queue.push_back(std::move(work));
  }
  core_->wake.notify_one();
  return true;
}

void WorkerThread::Stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(core_->mutex);
    core_->stopped = true;
    // Swapped out so that the dropped items are destroyed after the lock is released; a destructor
    // that posted here would otherwise deadlock.
    dropped.swap(core_->queue);
  }
  core_->wake.notify_all();
  dropped.clear();
  if (!thread_.joinable()) return;
  if (IsCurrentThread()) {
    thread_.detach();  // stopped from its own work: it ends after this item
  } else {
    thread_.join();
  }
}

// Holds its own reference to `Core`, so a detached loop can still read it after the `WorkerThread`
// is gone.
void WorkerThread::Loop(std::shared_ptr<Core> core, std::string name) {
  std::unique_lock lock(core->mutex);
  for (;;) {
    core->wake.wait(lock, [&] { return core->stopped || !core->queue.empty(); });
    if (core->stopped) return;
    auto work = std::move(core->queue.front());
    core->queue.pop_front();
    lock.unlock();
    try {
      work();
    } catch (...) {
      Log::Exception(std::current_exception(), "work on the " + name + " thread failed");
    }
    // Frees what the item captured while the lock is still released.
    work = nullptr;
    lock.lock();
  }
}

}  // namespace qm

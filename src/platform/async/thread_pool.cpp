/*
 * Runs posted functions on a fixed set of threads that share one queue, and sends task
 * continuations there when they must leave the completing thread. `Post` queues under the mutex
 * and wakes one worker, which takes the front item and runs it unlocked. `Stop` empties the queue,
 * lets current items finish and joins the threads.
 */
#include "platform/async/thread_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/base/console.h"
#include "platform/base/runtime.h"

namespace qm {

// Owned jointly by the pool and each worker thread, so a worker that had to be detached still has
// its mutex and queue after the pool is gone.
class ThreadPool::Core {
 public:
  bool Add(std::function<void()>& work) {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return false;
      queue_.push_back(std::move(work));
      ++counts_.posted;
    }
    wake_.notify_one();
    return true;
  }

  void Work() {
    {
      std::lock_guard lock(mutex_);
      // Recorded before the first item is taken, so `IsWorker` is true for a worker throughout the
      // work it runs.
      ids_.push_back(std::this_thread::get_id());
    }
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopped_ || !queue_.empty(); });
      if (stopped_) return;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      // Work runs unlocked so that it can post more and other workers can take items meanwhile.
      lock.unlock();
      try {
        work();
      } catch (...) {
        Log::Exception(std::current_exception(), "work on the thread pool failed");
      }
      // Destroys the captures before relocking: their destructors may complete tasks or post work,
      // which would deadlock on this mutex. It also comes before the finished count, so anything
      // they post is counted first.
      work = nullptr;
      lock.lock();
      ++counts_.finished;
    }
  }

  void Stop() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      dropped.swap(queue_);
      // Dropped items count as finished so the totals can still meet: with 10 posted, 6 finished,
      // 1 running and 3 queued, this gives 9, and the running item makes it 10.
      counts_.finished += dropped.size();
    }
    wake_.notify_all();
    // Dropped outside the lock: their completion sources cancel their tasks.
    dropped.clear();
  }

  WorkCounts Counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
  }

  bool IsWorker(std::thread::id id) const {
    std::lock_guard lock(mutex_);
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread::id> ids_;
  WorkCounts counts_;
  bool stopped_ = false;
};

ThreadPool::ThreadPool(Runtime&) : ThreadPool(kDefaultWorkers) {}

ThreadPool::ThreadPool(int workers) : core_(std::make_shared<Core>()) {
  // Zero or a negative number still starts one worker, as queued work would otherwise never run.
  for (int i = 0; i < std::max(1, workers); ++i) {
    workers_.emplace_back([core = core_] { core->Work(); });
  }
}

ThreadPool::~ThreadPool() {
  Stop();
}

void ThreadPool::Post(std::function<void()> work) {
  core_->Add(work);
}

int ThreadPool::WorkerCount() const {
  return static_cast<int>(workers_.size());
}

bool ThreadPool::IsWorkerThread() const {
  return core_->IsWorker(std::this_thread::get_id());
}

ThreadPool::WorkCounts ThreadPool::Counts() const {
  return core_->Counts();
}

// May be called again, as the destructor does after an explicit stop: threads already joined or
// detached are skipped.
void ThreadPool::Stop() {
  core_->Stop();
  for (auto& worker : workers_) {
    if (!worker.joinable()) continue;
    if (worker.get_id() == std::this_thread::get_id()) {
      // The last reference went on a worker: it cannot join itself.
      worker.detach();
    } else {
      worker.join();
    }
  }
}

ThreadPool& ThreadPool::Current() {
  return Runtime::Current().Get<ThreadPool>();
}

void detail::RunContinuationsOnPool(std::vector<Continuation> waiting) {
  ThreadPool* pool = nullptr;
  if (auto* runtime = Runtime::TryCurrent()) {
    try {
      pool = &runtime->Get<ThreadPool>();
    } catch (...) {
      Log::Exception(std::current_exception(), "no thread pool for a task's continuations");
    }
  }
  // Without a pool they run right here, so that no awaiter is left hanging. A worker runs them
  // itself and saves a trip through the queue.
  if (!pool || pool->IsWorkerThread()) {
    RunContinuations(waiting);
    return;
  }
  // `std::function` needs a copyable callable and `Continuation` can only be moved, hence the
  // shared vector. If the pool drops the function, the vector goes with it and destroys the
  // frames.
  auto shared = std::make_shared<std::vector<Continuation>>(std::move(waiting));
  pool->Post([shared] { RunContinuations(*shared); });
}

}  // namespace qm

#pragma once

// One dedicated thread that runs posted work in order: for loops and publishers that block, and
// for work that must not share a thread with anything else. Any thread may post; a failure in
// posted work is logged. `Stop` (also on destruction) drops what is still queued, whose tasks
// end cancelled, and joins the thread after its current item.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/async/complete_from.h"
#include "platform/async/task.h"

namespace qm {

class WorkerThread {
 public:
  explicit WorkerThread(std::string name);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // False when the worker has stopped; the work is dropped.
  bool Post(std::function<void()> work);

  template <class F>
  auto Run(F work) -> Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    TaskCompletionSource<R> source;
    Post([source, work = std::move(work)]() mutable { detail::CompleteFrom(source, work); });
    return source.Task();
  }

  bool IsCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  const std::string& Name() const { return name_; }

  void Stop();

 private:
  struct Core {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    bool stopped = false;
  };
  static void Loop(std::shared_ptr<Core> core, std::string name);

  std::string name_;
  std::shared_ptr<Core> core_ = std::make_shared<Core>();
  std::thread thread_;
};

}  // namespace qm

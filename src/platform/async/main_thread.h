#pragma once

// The main thread's queue of work posted from anywhere: task continuations, observer calls moved
// to the main thread, and plain callbacks. Any thread may post; the engine's frame calls
// `RunPending()` on the main thread first ("queued continuations, then updates, then routines").
//
// When the runtime ends, what is still queued is not run: a waiting coroutine's frame is
// destroyed instead (its locals are released, and whoever awaits it sees it cancelled), and
// later posts are dropped the same way.

#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qm {

class Runtime;

class MainThreadQueue {
 public:
  class Core;

  // Posts to a queue without keeping it alive; a post after the queue ended is dropped.
  class Handle {
   public:
    Handle() = default;
    explicit Handle(std::weak_ptr<Core> core) : core_(std::move(core)) {}
    // False when the queue is gone or ended; the function is dropped.
    bool Post(std::function<void()> work) const;
    // Resumes `frame` on the main thread; destroys it when the queue is gone or ends first.
    bool PostResume(std::coroutine_handle<> frame) const;
    bool Valid() const { return !core_.expired(); }

   private:
    std::weak_ptr<Core> core_;
  };

  MainThreadQueue();
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  void Post(std::function<void()> work);
  void PostResume(std::coroutine_handle<> frame);

  // Main thread only: runs what was queued before the call, in order. A failure in one item is
  // logged and the rest run. Returns how many ran. Allocates nothing when idle.
  std::size_t RunPending();
  std::size_t PendingCount() const;

  Handle GetHandle() const { return Handle(core_); }

  // Drops what is queued and refuses later posts.
  void Stop();

  static MainThreadQueue& Current();

 private:
  std::shared_ptr<Core> core_;
};

// Posts `work` to the current runtime's main thread; any thread. Without a running runtime (a
// report that comes on a foreign thread, an SDK's or Java's, while the app ends or after it has
// ended) `work` is dropped quietly: there is nobody left to act for. False when dropped. The
// post is a visit to the runtime (runtime_visit.h), so the end never frees the queue under it.
bool PostToMainThread(std::function<void()> work);

// The current runtime's main-thread queue when called on its main thread, else an empty handle:
// what an awaiter captures to come back to the main thread.
MainThreadQueue::Handle MainThreadHandleIfOnMainThread();

}  // namespace qm

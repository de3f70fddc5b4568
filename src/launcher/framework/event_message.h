#pragma once

// Bases of the bus's message classes. `T` is the deriving class itself:
//   struct Ping : EventMessage<Ping> { ... };
// Each message type has one shared instance (`instance()`, made on first use, once, from any
// thread), which the static shortcuts send when given no message. Message objects live in
// `shared_ptr`s (make them with `std::make_shared`), so the instance forms can hand themselves to
// the bus and a listener may keep one to answer later.
//
// `SyncResultMessage` is a request answered at once: listeners call `SetResult` while they are
// called. `AsyncResultMessage` may be answered later, from any thread; one request at a time per
// message object. Sending belongs to the main thread.
//
// The static shortcuts take the message explicitly (null: the shared instance), since C++ cannot
// tell a static `Send()` from the instance one.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "launcher/framework/event_sender.h"
#include "platform/async/async_errors.h"
#include "platform/async/delay.h"
#include "platform/async/task.h"
#include "platform/async/thread_pool.h"
#include "platform/base/runtime.h"

namespace Builtin::Common::Framework {

template <class T>
class EventMessage : public std::enable_shared_from_this<T> {
 public:
  virtual ~EventMessage() = default;

  // The shared instance of T.
  static std::shared_ptr<T> instance() {
    auto& slot = qm::Slot<Lazy>();
    std::lock_guard lock(slot.mutex);
    if (!slot._instance) slot._instance = std::make_shared<T>();
    return slot._instance;
  }

  // Sends this message now; false when nobody listens.
  bool Send() { return EventSender::SendMessage<T>(Self()); }
  // Posts this message for a later frame.
  void Post() { EventSender::PostMessage<T>(Self()); }

  // Sends `temp`, or the shared instance when `temp` is null.
  static void Send(const std::shared_ptr<T>& temp) { (temp ? temp : instance())->Send(); }
  static void Post(const std::shared_ptr<T>& temp) { (temp ? temp : instance())->Post(); }

 protected:
  std::shared_ptr<T> Self() {
    auto self = this->weak_from_this().lock();
    if (!self) {
      throw qm::InvalidOperationError(
          "a message is sent from a shared_ptr: make it with std::make_shared");
    }
    return self;
  }

 private:
  struct Lazy {
    std::mutex mutex;
    std::shared_ptr<T> _instance;
  };
};

template <class T, class TResult>
class SyncResultMessage : public EventMessage<T> {
 public:
  using EventMessage<T>::Send;

  // Called by a listener: keeps the answer.
  virtual void SetResult(TResult result) {
    std::lock_guard lock(resultMutex_);
    _result = std::move(result);
  }

  // Sends, then answers the last answer ever set on this object (the default when none was).
  TResult Request() {
    this->Send();
    return Result();
  }
  static TResult Request(const std::shared_ptr<T>& temp) {
    return (temp ? temp : EventMessage<T>::instance())->Request();
  }

  TResult Result() const {
    std::lock_guard lock(resultMutex_);
    return _result;
  }

 protected:
  mutable std::mutex resultMutex_;
  TResult _result{};
};

template <class T, class TResult>
class AsyncResultMessage : public SyncResultMessage<T, TResult> {
 public:
  using SyncResultMessage<T, TResult>::Request;

  // Keeps the answer, then completes the request in progress. A second answer to the same
  // request throws `InvalidOperationError`.
  void SetResult(TResult result) override {
    SyncResultMessage<T, TResult>::SetResult(result);
    std::optional<qm::TaskCompletionSource<TResult>> current;
    {
      std::lock_guard lock(tcsMutex_);
      current = _tcs;
    }
    if (current) current->SetResult(std::move(result));
  }

  // Asks and waits for the answer; with `timeout` (milliseconds, on the runtime's clock) the
  // task fails with `qm::TimeoutError` when no answer came in time. Awaited on the main thread,
  // it resumes there.
  qm::Task<TResult> RequestAsync(std::optional<int> timeout = std::nullopt) {
    auto request = Begin();
    this->Send();
    if (!timeout) return request.Task();
    return qm::WithTimeout(request.Task(), std::chrono::milliseconds(*timeout));
  }
  static qm::Task<TResult> RequestAsync(std::optional<int> timeout,
                                        const std::shared_ptr<T>& temp) {
    return (temp ? temp : EventMessage<T>::instance())->RequestAsync(timeout);
  }

  // Asks; `callback` gets the answer on a pool thread once it is set (also when it was set during
  // the send), never if nobody answers. Answers what the send answered.
  bool Request(std::function<void(TResult)> callback) {
    auto request = Begin();
    const bool sent = this->Send();
    auto task = request.Task();
    task.OnCompleted([task, callback = std::move(callback)]() mutable {
      if (!task.IsSucceeded()) return;
      qm::Slot<qm::ThreadPool>().Post(
          [task, callback = std::move(callback)] { callback(task.Get()); });
    });
    return sent;
  }
  static bool Request(std::function<void(TResult)> callback, const std::shared_ptr<T>& temp) {
    return (temp ? temp : EventMessage<T>::instance())->Request(std::move(callback));
  }

 private:
  qm::TaskCompletionSource<TResult> Begin() {
    qm::TaskCompletionSource<TResult> request;
    std::lock_guard lock(tcsMutex_);
    _tcs = request;
    return request;
  }

  std::mutex tcsMutex_;
  std::optional<qm::TaskCompletionSource<TResult>> _tcs;
};

}  // namespace Builtin::Common::Framework

#pragma once

// An event whose handlers are asynchronous and run one after another: `RaiseAsync` awaits each
// handler's task before starting the next, over a snapshot of the handlers taken at the call.
// Any thread may subscribe, unsubscribe or raise. A failing handler is logged and the next one
// runs; the returned task completes when all have.

#include <functional>
#include <memory>
#include <vector>

#include "platform/async/task.h"
#include "platform/base/event.h"

namespace qm {

template <class... Args>
class AsyncEvent {
 public:
  using Handler = std::function<Task<void>(Args...)>;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    return handlers_.Subscribe(
        [handler = std::move(handler)](Collector& into) { into.push_back(handler); });
  }

  Task<void> RaiseAsync(Args... args) const {
    Collector snapshot;
    handlers_.Raise(snapshot);
    return RunInOrder(std::move(snapshot), std::move(args)...);
  }

  std::size_t Count() const { return handlers_.Count(); }

 private:
  using Collector = std::vector<Handler>;

  static Task<void> RunInOrder(Collector handlers, Args... args) {
    for (auto& handler : handlers) {
      try {
        co_await handler(args...).ResumeAnywhere();
      } catch (...) {
        Log::Exception(std::current_exception(), "an asynchronous event handler failed");
      }
    }
  }

  // The handlers live in a plain event, which already gives snapshots and tokens.
  Event<Collector&> handlers_;
};

}  // namespace qm

#pragma once

// Who a reply belongs to. An `OwnerScope` is a run of something that replies, reports and timers
// act for: a signed-in session (begun at each login, ended at each logout), a view's opening
// (begun at each show, ended at each hide). Every `Begin` and every `End` starts a new run, so the
// time between two sessions is a run of its own, and a request sent while nobody is signed in
// still belongs to that signed-out time.
//
// A request takes a `Ticket` when it is sent and checks it when its reply has come, right before
// the reply acts (on the thread that acts, usually the main thread): a reply whose run has ended
// is logged by `what` and dropped, and its stream ends with `OwnerEndedError` (`OwnedBy` does this
// for a stream, `Ticket::Check` after a `co_await`). A ticket also ends
// when its scope is destroyed, which is how a runtime that has ended drops its late replies.
//
// `Begin`, `End` and `Current` belong to the owner's thread; tickets may be checked on any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/async/async_errors.h"
#include "platform/async/observable.h"

namespace qm {

// A reply came for a session or an opening that has ended since it was asked. A cancellation: the
// caller's stream ends without a result of its own.
class OwnerEndedError : public OperationCanceledError {
 public:
  using OperationCanceledError::OperationCanceledError;
};

class OwnerScope {
 public:
  // One run of a scope. A default ticket belongs to no run and is never current.
  class Ticket {
   public:
    Ticket() = default;

    bool IsCurrent() const;
    // Logs "<what> came for a <scope> that has ended and is dropped" and throws
    // `OwnerEndedError` when the run has ended; otherwise does nothing.
    void Check(std::string_view what) const;
    // The error that `Check` throws, for streams that end with it.
    std::exception_ptr EndedError(std::string_view what) const;

   private:
    friend class OwnerScope;
    struct State;
    Ticket(std::shared_ptr<const State> state, std::uint64_t run);

    std::weak_ptr<const State> state_;
    std::uint64_t run_ = 0;
  };

  // `name` says what a run is ("session", "opening") in the line that a dropped reply logs.
  explicit OwnerScope(std::string name);
  OwnerScope(const OwnerScope&) = delete;
  OwnerScope& operator=(const OwnerScope&) = delete;

  // Ends the current run and begins one that is active; its ticket.
  Ticket Begin();
  // Ends the current run; the one that follows is inactive.
  void End();
  // The run under way, active or not.
  Ticket Current() const;
  // Between a `Begin` and the next `End`.
  bool Active() const;

 private:
  std::shared_ptr<Ticket::State> state_;
};

using OwnerTicket = OwnerScope::Ticket;

// Passes what `source` emits while `owner`'s run lasts. An item or error that arrives after it has
// ended is logged by `what` and dropped, and the stream fails with `OwnerEndedError`. Place it on
// the thread that acts, right before the step that acts.
template <class T>
Observable<T> OwnedBy(OwnerTicket owner, std::string what, Observable<T> source) {
  return Observable<T>([source = std::move(source), owner = std::move(owner),
                        what = std::move(what)](const ObserverPtr<T>& down) {
    const auto drop = [down, owner, what] {
      try {
        owner.Check(what);
      } catch (...) {
        down->OnError(std::current_exception());
      }
    };
    const auto up = MakeObserver<T>(
        [down, owner, drop](const T& value) {
          if (owner.IsCurrent()) {
            down->OnNext(value);
          } else {
            drop();
          }
        },
        [down, owner, drop](std::exception_ptr error) {
          if (owner.IsCurrent()) {
            down->OnError(std::move(error));
          } else {
            drop();
          }
        },
        [down] { down->OnCompleted(); });
    detail::Attach(source, down, up);
  });
}

}  // namespace qm

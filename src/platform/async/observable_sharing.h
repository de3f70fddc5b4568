#pragma once

// One subscription to a source, shared: `Publish` (connect by hand) and `RefCount` (connected
// while anyone listens). Definitions of `Observable<T>`'s members; include observable.h.
// Threads as for `Observable<T>`.

#include <mutex>

#include "platform/async/observable.h"
#include "platform/async/subject.h"

namespace qm {

template <class T>
class ConnectableObservable {
 public:
  explicit ConnectableObservable(Observable<T> source)
      : state_(std::make_shared<State>(std::move(source))) {}

  Observable<T> AsObservable() const { return state_->subject.AsObservable(); }
  [[nodiscard]] Subscription Subscribe(
      typename Observer<T>::NextHandler onNext = {},
      typename Observer<T>::ErrorHandler onError = {},
      typename Observer<T>::CompletedHandler onCompleted = {}) const {
    return AsObservable().Subscribe(std::move(onNext), std::move(onError), std::move(onCompleted));
  }

  // Subscribes the shared subject to the source, unless connected already; resetting the result
  // disconnects.
  [[nodiscard]] Subscription Connect() const {
    ObserverPtr<T> relay;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->connection && !state_->connection->IsStopped()) return {};
      // The stream has ended for good: running the source again would reach nobody.
      if (state_->subject.HasEnded()) return {};
      auto subject = state_->subject;
      relay = MakeObserver<T>([subject](const T& value) { subject.OnNext(value); },
                              [subject](std::exception_ptr error) { subject.OnError(error); },
                              [subject] { subject.OnCompleted(); });
      state_->connection = relay;
    }
    state_->source.SubscribeObserver(relay);
    return Subscription([weak = std::weak_ptr<State>(state_), relay] {
      relay->Dispose();
      if (auto state = weak.lock()) {
        std::lock_guard lock(state->mutex);
        if (state->connection == relay) state->connection.reset();
      }
    });
  }

  // Connects at the first subscriber and disconnects after the last one leaves.
  Observable<T> RefCount() const {
    struct Count {
      std::mutex mutex;
      int subscribers = 0;
      Subscription connection;
    };
    auto count = std::make_shared<Count>();
    return Observable<T>([self = *this, count](const ObserverPtr<T>& down) {
      self.AsObservable().SubscribeObserver(down);
      bool connect = false;
      {
        std::lock_guard lock(count->mutex);
        connect = count->subscribers++ == 0;
      }
      if (connect) {
        auto connection = self.Connect();
        std::lock_guard lock(count->mutex);
        count->connection = std::move(connection);
      }
      down->Add(Subscription([count] {
        Subscription last;
        std::lock_guard lock(count->mutex);
        if (--count->subscribers == 0) std::swap(last, count->connection);
      }));
    });
  }

 private:
  struct State {
    explicit State(Observable<T> source) : source(std::move(source)) {}
    Observable<T> source;
    Subject<T> subject;
    std::mutex mutex;
    // The observer that feeds the subject while connected.
    ObserverPtr<T> connection;
  };
  std::shared_ptr<State> state_;
};

template <class T>
ConnectableObservable<T> Observable<T>::Publish() const {
  return ConnectableObservable<T>(*this);
}

template <class T>
Observable<T> Observable<T>::Share() const {
  return Publish().RefCount();
}

}  // namespace qm

#pragma once

// Subjects: streams that the owner feeds by hand and anyone may subscribe to (hot). Copies of a
// subject share one stream, so a callback may keep a copy. Any thread may feed or subscribe; an
// item goes to a snapshot of the subscribers, on the feeding thread.
//
// - `Subject`: items from the subscription on; a late subscriber gets only the ending.
// - `BehaviorSubject`: also gives each new subscriber the current value first.
// - `ReactiveProperty`: a value whose changes are a stream; setting an equal value is silent.
// - `AsyncSubject`: keeps the last item and gives it, with the completion, to subscribers
//   early and late (what a task's outcome looks like as a stream).

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/async/observer.h"

namespace qm {

template <class T>
class Observable;

namespace detail {

// The subscribers and ending shared by the subjects' copies.
template <class T>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
 public:
  using List = std::vector<ObserverPtr<T>>;

  // Adds `observer` unless the subject ended; `onAdded` runs under the lock, for what must be
  // read at the same moment (the current value).
  template <class F>
  bool Add(const ObserverPtr<T>& observer, F onAdded) {
    {
      std::lock_guard lock(mutex_);
      if (ended_) return false;
      auto next = std::make_shared<List>(*observers_);
      next->push_back(observer);
      observers_ = std::move(next);
      onAdded();
    }
    // Outside the lock: an observer disposed meanwhile removes itself at once.
    observer->Add(Subscription([weak = this->weak_from_this(), raw = observer.get()] {
      if (auto core = weak.lock()) core->Remove(raw);
    }));
    return true;
  }

  void Remove(const Observer<T>* observer) {
    std::shared_ptr<const List> old;
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>();
    for (const auto& each : *observers_) {
      if (each.get() != observer) next->push_back(each);
    }
    old = std::move(observers_);
    observers_ = std::move(next);
  }

  std::shared_ptr<const List> Snapshot() const {
    std::lock_guard lock(mutex_);
    return observers_;
  }

  // Marks the end; returns the subscribers to tell, or null when it had ended already.
  std::shared_ptr<const List> End(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    if (ended_) return nullptr;
    ended_ = true;
    error_ = std::move(error);
    auto last = std::move(observers_);
    observers_ = std::make_shared<List>();
    return last;
  }

  // Ends the stream and tells the subscribers, once.
  void EndAndNotify(std::exception_ptr error) {
    auto last = End(error);
    if (!last) return;
    for (const auto& observer : *last) {
      if (error) {
        observer->OnError(error);
      } else {
        observer->OnCompleted();
      }
    }
  }

  bool Ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  std::exception_ptr Error() const {
    std::lock_guard lock(mutex_);
    return error_;
  }
  bool HasObservers() const { return !Snapshot()->empty(); }

  // Gives a subscriber that came after the end what it missed.
  void Replay(const ObserverPtr<T>& observer) const {
    if (auto error = Error()) {
      observer->OnError(error);
    } else {
      observer->OnCompleted();
    }
  }

  mutable std::mutex mutex_;

 private:
  std::shared_ptr<const List> observers_ = std::make_shared<List>();
  bool ended_ = false;
  std::exception_ptr error_;
};

}  // namespace detail

template <class T>
class Subject {
 public:
  Subject() : core_(std::make_shared<detail::SubjectCore<T>>()) {}

  void OnNext(const T& value) const {
    const auto snapshot = core_->Snapshot();
    for (const auto& observer : *snapshot)
      observer->OnNext(value);
  }
  void OnError(std::exception_ptr error) const { core_->EndAndNotify(std::move(error)); }
  void OnCompleted() const { core_->EndAndNotify(nullptr); }
  bool HasObservers() const { return core_->HasObservers(); }
  // True once it has failed or completed.
  bool HasEnded() const { return core_->Ended(); }

  Observable<T> AsObservable() const;

 private:
  std::shared_ptr<detail::SubjectCore<T>> core_;
};

template <class T>
class BehaviorSubject {
 public:
  explicit BehaviorSubject(T initial) : state_(std::make_shared<State>(std::move(initial))) {}

  T Value() const {
    std::lock_guard lock(state_->core->mutex_);
    return state_->value;
  }
  void OnNext(const T& value) const {
    {
      std::lock_guard lock(state_->core->mutex_);
      state_->value = value;
    }
    const auto snapshot = state_->core->Snapshot();
    for (const auto& observer : *snapshot)
      observer->OnNext(value);
  }
  void OnError(std::exception_ptr error) const { state_->core->EndAndNotify(std::move(error)); }
  void OnCompleted() const { state_->core->EndAndNotify(nullptr); }
  bool HasObservers() const { return state_->core->HasObservers(); }

  Observable<T> AsObservable() const;

 private:
  struct State {
    explicit State(T initial) : value(std::move(initial)) {}
    std::shared_ptr<detail::SubjectCore<T>> core = std::make_shared<detail::SubjectCore<T>>();
    T value;
  };
  std::shared_ptr<State> state_;
};

// A value with change notice: subscribers get the current value, then every change.
template <class T>
class ReactiveProperty {
 public:
  explicit ReactiveProperty(T initial = T()) : subject_(std::move(initial)) {}

  T Value() const { return subject_.Value(); }
  // Notifies only when `value` differs from the current one.
  void SetValue(const T& value) const {
    if (subject_.Value() == value) return;
    subject_.OnNext(value);
  }
  void SetValueAndForceNotify(const T& value) const { subject_.OnNext(value); }

  Observable<T> AsObservable() const { return subject_.AsObservable(); }

 private:
  BehaviorSubject<T> subject_;
};

template <class T>
class AsyncSubject {
 public:
  AsyncSubject() : state_(std::make_shared<State>()) {}

  void OnNext(const T& value) const {
    std::lock_guard lock(state_->core->mutex_);
    if (!state_->completed) state_->last = value;
  }
  void OnError(std::exception_ptr error) const { state_->core->EndAndNotify(std::move(error)); }
  void OnCompleted() const {
    std::optional<T> value;
    {
      std::lock_guard lock(state_->core->mutex_);
      state_->completed = true;
      value = state_->last;
    }
    auto last = state_->core->End(nullptr);
    if (!last) return;
    for (const auto& observer : *last) {
      if (value) observer->OnNext(*value);
      observer->OnCompleted();
    }
  }
  bool IsCompleted() const { return state_->core->Ended(); }

  Observable<T> AsObservable() const;

 private:
  struct State {
    std::shared_ptr<detail::SubjectCore<T>> core = std::make_shared<detail::SubjectCore<T>>();
    std::optional<T> last;
    bool completed = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace qm

#include "platform/async/observable.h"

namespace qm {

template <class T>
Observable<T> Subject<T>::AsObservable() const {
  return Observable<T>([core = core_](const ObserverPtr<T>& observer) {
    if (!core->Add(observer, [] {})) core->Replay(observer);
  });
}

template <class T>
Observable<T> BehaviorSubject<T>::AsObservable() const {
  return Observable<T>([state = state_](const ObserverPtr<T>& observer) {
    std::optional<T> current;
    if (!state->core->Add(observer, [&] { current = state->value; })) {
      state->core->Replay(observer);
      return;
    }
    observer->OnNext(*current);
  });
}

template <class T>
Observable<T> AsyncSubject<T>::AsObservable() const {
  return Observable<T>([state = state_](const ObserverPtr<T>& observer) {
    if (state->core->Add(observer, [] {})) return;
    std::optional<T> value;
    {
      std::lock_guard lock(state->core->mutex_);
      value = state->last;
    }
    if (!state->core->Error() && value) observer->OnNext(*value);
    state->core->Replay(observer);
  });
}

}  // namespace qm

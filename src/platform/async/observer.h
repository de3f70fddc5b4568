#pragma once

// The receiving end of an observable: what a source calls with each item, then with at most one
// error or completion. After either, or after its subscription is disposed, it ignores what
// follows, and releases what it holds (`Add`): upstream subscriptions, timers, clean-ups.
//
// A source calls one observer from one thread at a time. What the item handler throws is
// logged and the subscription goes on; an error with no handler is logged.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/console.h"
#include "platform/base/event.h"

namespace qm {

template <class T>
class Observer {
 public:
  using NextHandler = std::function<void(const T&)>;
  using ErrorHandler = std::function<void(std::exception_ptr)>;
  using CompletedHandler = std::function<void()>;

  Observer(NextHandler onNext, ErrorHandler onError, CompletedHandler onCompleted)
      : onNext_(std::move(onNext)),
        onError_(std::move(onError)),
        onCompleted_(std::move(onCompleted)) {}
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;
  ~Observer() { Dispose(); }

  void OnNext(const T& value) {
    if (stopped_.load(std::memory_order_acquire) || !onNext_) return;
    try {
      onNext_(value);
    } catch (...) {
      Log::Exception(std::current_exception(), "an observer's item handler failed");
    }
  }

  void OnError(std::exception_ptr error) {
    if (stopped_.exchange(true, std::memory_order_acq_rel)) return;
    if (onError_) {
      try {
        onError_(std::move(error));
      } catch (...) {
        Log::Exception(std::current_exception(), "an observer's error handler failed");
      }
    } else {
      Log::Exception(error, "an observable failed and nobody handled it");
    }
    Dispose();
  }

  void OnCompleted() {
    if (stopped_.exchange(true, std::memory_order_acq_rel)) return;
    if (onCompleted_) {
      try {
        onCompleted_();
      } catch (...) {
        Log::Exception(std::current_exception(), "an observer's completion handler failed");
      }
    }
    Dispose();
  }

  bool IsStopped() const { return stopped_.load(std::memory_order_acquire); }
  std::size_t ResourceCount() const {
    std::lock_guard lock(mutex_);
    return resources_.size();
  }

  using ResourceId = std::uint64_t;

  // Keeps `resource` until this observer stops; releases it at once when stopped already (and
  // returns 0). Long-lived streams release what they no longer need with `Release`.
  ResourceId Add(Subscription resource) {
    {
      std::lock_guard lock(mutex_);
      if (!disposed_) {
        const auto id = ++lastId_;
        resources_.emplace(id, std::move(resource));
        return id;
      }
    }
    resource.Reset();
    return 0;
  }

  // Ends one resource now.
  void Release(ResourceId id) {
    Subscription released;
    std::lock_guard lock(mutex_);
    const auto it = resources_.find(id);
    if (it == resources_.end()) return;
    released = std::move(it->second);
    resources_.erase(it);
  }

  // Puts `next` in the place of resource `id`; ends `next` at once when `id` is gone.
  void Replace(ResourceId id, Subscription next) {
    {
      std::lock_guard lock(mutex_);
      const auto it = resources_.find(id);
      if (it != resources_.end()) {
        std::swap(it->second, next);
        return;
      }
    }
    next.Reset();
  }

  // Stops and releases everything added, newest first.
  void Dispose() {
    std::map<ResourceId, Subscription> resources;
    {
      std::lock_guard lock(mutex_);
      stopped_.store(true, std::memory_order_release);
      if (disposed_) return;
      disposed_ = true;
      resources.swap(resources_);
    }
    for (auto it = resources.rbegin(); it != resources.rend(); ++it)
      it->second.Reset();
  }

 private:
  const NextHandler onNext_;
  const ErrorHandler onError_;
  const CompletedHandler onCompleted_;
  std::atomic<bool> stopped_{false};
  mutable std::mutex mutex_;
  bool disposed_ = false;
  ResourceId lastId_ = 0;
  std::map<ResourceId, Subscription> resources_;
};

template <class T>
using ObserverPtr = std::shared_ptr<Observer<T>>;

template <class T>
ObserverPtr<T> MakeObserver(typename Observer<T>::NextHandler onNext,
                            typename Observer<T>::ErrorHandler onError = {},
                            typename Observer<T>::CompletedHandler onCompleted = {}) {
  return std::make_shared<Observer<T>>(std::move(onNext), std::move(onError),
                                       std::move(onCompleted));
}

// A subscription that ends `observer` without keeping it alive.
template <class T>
Subscription DisposeOf(const ObserverPtr<T>& observer) {
  return Subscription([weak = std::weak_ptr<Observer<T>>(observer)] {
    if (auto alive = weak.lock()) alive->Dispose();
  });
}

}  // namespace qm

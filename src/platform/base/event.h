#pragma once

// A multicast event with subscription tokens. Any thread may subscribe, unsubscribe or raise.
// A raise calls the handlers of a snapshot, in order of subscription, on the raising thread;
// a handler may unsubscribe itself or others during the raise. Raising allocates nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qm {

// Ends a subscription when destroyed or reset. Move-only. `Detach` keeps the handler for the
// event's whole life.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }
  void Detach() { cancel_ = nullptr; }
  bool Active() const { return cancel_ != nullptr; }

 private:
  std::function<void()> cancel_;
};

// Several subscriptions that end together.
class SubscriptionBag {
 public:
  void Add(Subscription subscription) { items_.push_back(std::move(subscription)); }
  SubscriptionBag& operator+=(Subscription subscription) {
    Add(std::move(subscription));
    return *this;
  }
  void Clear() { items_.clear(); }
  bool Empty() const { return items_.empty(); }

 private:
  std::vector<Subscription> items_;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : state_(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    const auto id = state_->Add(std::move(handler));
    return Subscription([weak = std::weak_ptr<State>(state_), id] {
      if (auto state = weak.lock()) state->Remove(id);
    });
  }

  // Raises over a snapshot: handlers added during the raise wait for the next one.
  void Raise(Args... args) const {
    const auto snapshot = state_->Snapshot();
    for (const auto& entry : *snapshot)
      entry.handler(args...);
  }
  void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

  std::size_t Count() const { return state_->Snapshot()->size(); }
  bool Empty() const { return Count() == 0; }
  void Clear() { state_->Clear(); }

 private:
  struct Entry {
    std::uint64_t id;
    Handler handler;
  };
  using List = std::vector<Entry>;

  // Copy on write: a raise shares the current list, so a change never disturbs it.
  class State {
   public:
    std::uint64_t Add(Handler handler) {
      std::lock_guard lock(mutex_);
      auto next = std::make_shared<List>(*list_);
      next->push_back({++lastId_, std::move(handler)});
      list_ = std::move(next);
      return lastId_;
    }
    void Remove(std::uint64_t id) {
      std::lock_guard lock(mutex_);
      auto next = std::make_shared<List>();
      next->reserve(list_->size());
      for (const auto& entry : *list_) {
        if (entry.id != id) next->push_back(entry);
      }
      list_ = std::move(next);
    }
    void Clear() {
      std::lock_guard lock(mutex_);
      list_ = std::make_shared<const List>();
    }
    std::shared_ptr<const List> Snapshot() const {
      std::lock_guard lock(mutex_);
      return list_;
    }

   private:
    mutable std::mutex mutex_;
    std::shared_ptr<const List> list_ = std::make_shared<const List>();
    std::uint64_t lastId_ = 0;
  };

  std::shared_ptr<State> state_;
};

}  // namespace qm

#pragma once

// The bus's listener lists. There is one list per message type, a runtime slot, so every event id
// under which listeners of T were registered shares it, and the game module shares the host's.
// Walking a list (newest first) stays valid when a listener adds or removes listeners, itself
// included: removals during a walk only mark the entry, which is dropped once the walk ends, and
// listeners added during a walk wait for the next one. Main thread only.

#include <cstddef>
#include <iterator>
#include <list>
#include <memory>

#include "launcher/framework/event_listener.h"
#include "platform/base/runtime.h"

namespace Builtin::Common::Framework {

template <class T>
class ListenerList {
 public:
  std::size_t Count() const { return count_; }

  bool Contains(const Listener<T>& listener) const { return Find(listener) != nodes_.end(); }

  // False when the list holds it already.
  bool AddLast(const Listener<T>& listener) {
    if (Contains(listener)) return false;
    nodes_.push_back({listener, false});
    ++count_;
    return true;
  }

  bool Remove(const Listener<T>& listener) {
    const auto found = Find(listener);
    if (found == nodes_.end()) return false;
    Drop(found);
    return true;
  }

  void Clear() {
    for (auto it = nodes_.begin(); it != nodes_.end();) {
      const auto next = std::next(it);
      if (!it->removed) Drop(it);
      it = next;
    }
  }

  // The newest listener, or null.
  const Listener<T>* Last() const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
      if (!it->removed) return &it->listener;
    }
    return nullptr;
  }

  // Calls the listeners present when the walk starts, newest first, skipping those removed
  // meanwhile. An exception ends the walk and reaches the caller.
  void Raise(const std::shared_ptr<T>& message) {
    if (nodes_.empty()) return;
    Walk walk(*this);
    auto it = std::prev(nodes_.end());
    while (true) {
      if (!it->removed) it->listener(message);
      if (it == nodes_.begin()) break;
      --it;
    }
  }

 private:
  struct Node {
    Listener<T> listener;
    bool removed;
  };
  using Iterator = typename std::list<Node>::iterator;
  using ConstIterator = typename std::list<Node>::const_iterator;

  struct Walk {
    explicit Walk(ListenerList& list) : list(list) { ++list.walking_; }
    ~Walk() {
      if (--list.walking_ == 0 && list.pending_) list.Sweep();
    }
    ListenerList& list;
  };

  ConstIterator Find(const Listener<T>& listener) const {
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
      if (!it->removed && it->listener == listener) return it;
    }
    return nodes_.end();
  }
  Iterator Find(const Listener<T>& listener) {
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
      if (!it->removed && it->listener == listener) return it;
    }
    return nodes_.end();
  }

  void Drop(Iterator it) {
    --count_;
    if (walking_ > 0) {
      it->removed = true;
      pending_ = true;
    } else {
      nodes_.erase(it);
    }
  }

  void Sweep() {
    pending_ = false;
    nodes_.remove_if([](const Node& node) { return node.removed; });
  }

  std::list<Node> nodes_;
  std::size_t count_ = 0;
  int walking_ = 0;
  bool pending_ = false;
};

// What the sender keeps per event id. The typed operations do nothing for a listener of another
// message type than the one that first registered under the id.
class ILinkedContainer {
 public:
  virtual ~ILinkedContainer() = default;
  virtual std::size_t Count() const = 0;
  virtual void Clear() = 0;

  template <class U>
  void Remove(const Listener<U>& listener);
  template <class U>
  bool Contains(const Listener<U>& listener) const;
  template <class U>
  void AddLast(const Listener<U>& listener);
  // The newest listener, or null.
  template <class U>
  const Listener<U>* Last() const;
};

template <class T>
class LinkedContainer final : public ILinkedContainer {
 public:
  // The one list of T, shared by every container of T.
  static ListenerList<T>& _listeners() { return qm::Slot<ListenerList<T>>(); }

  std::size_t Count() const override { return _listeners().Count(); }
  void Clear() override { _listeners().Clear(); }
};

template <class U>
void ILinkedContainer::Remove(const Listener<U>& listener) {
  if (dynamic_cast<const LinkedContainer<U>*>(this))
    LinkedContainer<U>::_listeners().Remove(listener);
}

template <class U>
bool ILinkedContainer::Contains(const Listener<U>& listener) const {
  return dynamic_cast<const LinkedContainer<U>*>(this) &&
         LinkedContainer<U>::_listeners().Contains(listener);
}

template <class U>
void ILinkedContainer::AddLast(const Listener<U>& listener) {
  if (dynamic_cast<const LinkedContainer<U>*>(this))
    LinkedContainer<U>::_listeners().AddLast(listener);
}

template <class U>
const Listener<U>* ILinkedContainer::Last() const {
  if (!dynamic_cast<const LinkedContainer<U>*>(this)) return nullptr;
  return LinkedContainer<U>::_listeners().Last();
}

}  // namespace Builtin::Common::Framework

#pragma once

// The engine's list of components for one hook. Adding and removing are constant time; removal
// during a walk leaves a hole that the walk skips and the end of the walk closes. A walk visits
// only what was listed when it began, so a component enabled inside a hook waits for the next
// frame. Walking allocates nothing. Main thread only; internal to the engine.

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"

namespace qm::engine {

class HookList {
 public:
  explicit HookList(Hook hook) : hook_(hook) {}

  void Add(Component& component) {
    auto& slot = component.hookSlots_[static_cast<std::size_t>(hook_)];
    if (slot >= 0) return;
    slot = static_cast<std::int32_t>(items_.size());
    items_.push_back(&component);
  }

  void Remove(Component& component) {
    auto& slot = component.hookSlots_[static_cast<std::size_t>(hook_)];
    if (slot < 0) return;
    items_[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    ++holes_;
    if (walking_ == 0) Compact();
  }

  template <class F>
  void ForEach(F&& visit) {
    ++walking_;
    const std::size_t count = items_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (Component* component = items_[i]) visit(*component);
    }
    --walking_;
    if (walking_ == 0 && holes_ > 0) Compact();
  }

  std::size_t Size() const { return items_.size() - holes_; }

 private:
  void Compact() {
    std::size_t kept = 0;
    for (Component* component : items_) {
      if (!component) continue;
      component->hookSlots_[static_cast<std::size_t>(hook_)] = static_cast<std::int32_t>(kept);
      items_[kept++] = component;
    }
    items_.resize(kept);
    holes_ = 0;
  }

  Hook hook_;
  std::vector<Component*> items_;
  std::size_t holes_ = 0;
  int walking_ = 0;
};

}  // namespace qm::engine

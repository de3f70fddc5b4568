#pragma once

// A bounded pool of reusable items: `Get` hands out an idle item or makes one, `Recycle` takes it
// back and keeps it while fewer than `size` items wait, else destroys it. The scroll list keeps
// its row objects here so that scrolling reuses them instead of instantiating. Main thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/object.h"

namespace ZaraDuz::Util::ScrollView {

template <class T>
class ItemPool {
 public:
  ItemPool(int max, std::function<void(T&)> onRecycle, std::function<T()> create,
           std::function<void(T&)> dtor)
      : create_(std::move(create)),
        onRecycle_(std::move(onRecycle)),
        dtor_(std::move(dtor)),
        size_(max) {}
  ItemPool(const ItemPool&) = delete;
  ItemPool& operator=(const ItemPool&) = delete;

  T Get() {
    T item{};
    if (!stack_.empty()) {
      item = std::move(stack_.back());
      stack_.pop_back();
    } else if (create_) {
      item = create_();
    }
    ++usedCount_;
    return item;
  }

  void Recycle(T item) {
    if (onRecycle_) onRecycle_(item);
    if (static_cast<int>(stack_.size()) < size_) {
      stack_.push_back(std::move(item));
    } else if (dtor_) {
      dtor_(item);
    }
    --usedCount_;
  }

  void Purge() {
    auto idle = std::move(stack_);
    stack_.clear();
    if (dtor_) {
      for (auto& item : idle)
        dtor_(item);
    }
  }

  int UsedCount() const { return usedCount_; }
  int IdleCount() const { return static_cast<int>(stack_.size()); }
  int Size() const { return size_; }

  std::string ToString() const {
    return "ItemPool: item=[" + qm::engine::DemangledName(typeid(T)) + "], inUse=[" +
           std::to_string(usedCount_) + "], restInPool=[" + std::to_string(stack_.size()) + "/" +
           std::to_string(size_) + "] ";
  }

 private:
  std::vector<T> stack_;
  std::function<T()> create_;
  std::function<void(T&)> onRecycle_;
  std::function<void(T&)> dtor_;
  int size_;
  int usedCount_ = 0;
};

}  // namespace ZaraDuz::Util::ScrollView

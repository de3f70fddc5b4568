#pragma once

// While a subtree is cloned: the clone of each source object and component, so that references
// inside the subtree are re-pointed at their copies. References that leave the subtree stay.
// Main thread, as the engine.

#include <unordered_map>

#include "platform/engine/object.h"

namespace qm::engine {

class CloneMap {
 public:
  void Add(const Object& source, Object& clone) { map_[&source] = &clone; }
  // The clone of `source`, or `source` itself when it lies outside the cloned subtree.
  Object* Map(Object* source) const {
    if (!source) return nullptr;
    auto found = map_.find(source);
    return found == map_.end() ? source : found->second;
  }
  template <class T>
  T* Map(T* source) const {
    return dynamic_cast<T*>(Map(static_cast<Object*>(source)));
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace qm::engine

#pragma once

// A value made on first use, once, whichever thread asks first; the others wait for it. When
// the factory throws, the caller gets the exception and the next call tries again.

#include <functional>
#include <mutex>
#include <optional>

namespace qm {

template <class T>
class Lazy {
 public:
  explicit Lazy(std::function<T()> factory) : factory_(std::move(factory)) {}
  Lazy(const Lazy&) = delete;
  Lazy& operator=(const Lazy&) = delete;

  const T& Value() const {
    std::lock_guard lock(mutex_);
    if (!value_) value_.emplace(factory_());
    return *value_;
  }

 private:
  std::function<T()> factory_;
  mutable std::mutex mutex_;
  mutable std::optional<T> value_;
};

}  // namespace qm

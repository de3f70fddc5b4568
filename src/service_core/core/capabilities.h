#pragma once

// Small capability interfaces that wire agents into facades: initialised once with one or two
// agents (`force` replaces them), or handed an implementation. `InitOnce` is the facades' own
// `InitEx`: any thread, the agents and the flag under one lock.

#include <any>
#include <cstddef>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/async/task.h"

namespace Quillmarsh::Services::Core::Libs {

template <class... A>
class InitEx {
 public:
  virtual ~InitEx() = default;
  virtual bool IsInit() const = 0;
  virtual void SetIsInit(bool value) = 0;
  virtual void Init(A... agents, bool force) = 0;
};

// Keeps the agents of the first `Init` (or of a forced one). A refused `Init` keeps them and hands
// them to `OnRepeatedInit`, outside the lock, so that it may log through them.
template <class... A>
class InitOnce : public InitEx<A...> {
 public:
  bool IsInit() const override {
    std::lock_guard lock(mutex_);
    return isInit_;
  }

  void SetIsInit(bool value) override {
    std::lock_guard lock(mutex_);
    isInit_ = value;
  }

  void Init(A... agents, bool force) override {
    std::tuple<A...> kept;
    {
      std::lock_guard lock(mutex_);
      if (!isInit_ || force) {
        agents_ = std::tuple<A...>(std::move(agents)...);
        isInit_ = true;
        return;
      }
      kept = agents_;
    }
    OnRepeatedInit(kept);
  }

 protected:
  virtual void OnRepeatedInit(const std::tuple<A...>& kept) = 0;

  // The `I`th agent as it is now; empty before `Init`.
  template <std::size_t I>
  std::tuple_element_t<I, std::tuple<A...>> AgentAt() const {
    std::lock_guard lock(mutex_);
    return std::get<I>(agents_);
  }

 private:
  mutable std::mutex mutex_;
  std::tuple<A...> agents_;
  bool isInit_ = false;
};

template <class... A>
class Inject {
 public:
  virtual ~Inject() = default;
  // `Inject` itself cannot be a member of `Inject`.
  virtual void InjectWith(A... parts) = 0;
};

// Declared for the game module; nothing in the SDK implements these two. The first is `IInit`
// because a type cannot have a member of its own name.
class IInit {
 public:
  virtual ~IInit() = default;
  virtual bool IsInit() const = 0;
  virtual void Init(std::vector<std::any> data) = 0;
};

class TaskInit {
 public:
  virtual ~TaskInit() = default;
  virtual bool IsInit() const = 0;
  virtual qm::Task<void> Init(std::vector<std::any> data) = 0;
};

}  // namespace Quillmarsh::Services::Core::Libs

#pragma once

// Small capability interfaces that wire agents into facades: initialised once with one or two
// agents (`force` replaces them), or handed an implementation.

#include <any>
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

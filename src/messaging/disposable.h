#pragma once

// The base of the messaging types that can be disposed: a disposed flag, the check that throws
// `ObjectDisposedError`, and a `Dispose` that runs the type's dispose step once. Any thread.

#include <atomic>
#include <string>

#include "platform/base/errors.h"

namespace Quillmarsh::Infra::Messaging {

class ObjectDisposedError : public qm::InvalidOperationError {
 public:
  explicit ObjectDisposedError(const std::string& objectName)
      : qm::InvalidOperationError("Cannot access a disposed object. Object name: '" + objectName +
                                  "'.") {}
};

class Disposable {
 public:
  virtual ~Disposable() = default;

  // Returns at once when already disposed; otherwise sets the flag, then runs the step.
  void Dispose() {
    if (disposed_.exchange(true)) return;
    DisposeCore(true);
  }
  bool IsDisposed() const { return disposed_.load(); }

 protected:
  virtual void DisposeCore(bool disposing) = 0;
  void ThrowIfDisposed(const char* objectName) const {
    if (disposed_.load()) throw ObjectDisposedError(objectName);
  }

 private:
  std::atomic<bool> disposed_{false};
};

}  // namespace Quillmarsh::Infra::Messaging

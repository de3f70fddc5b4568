#pragma once

// The one owner of everything process-wide: the device folder, the main thread, and a typed slot
// for each service, singleton or static event, made on first use. `Runtime::Current()` is the only
// global; everything else hangs off it, so a test restarts the app by ending one runtime and
// making another on the same device folder.
//
// Slots: `Get<T>()` makes T on first use from `T::MakeDefault(Runtime&)` when it has one, else from
// `T(Runtime&)`, else from `T()`. `Set<T>()` supplies one before first use (ports, stepped clock).
// Any thread may call them. Ending the runtime first calls `Stop()` on every slot that has one,
// newest first, then destroys the slots, newest first.
//
// A slot is found by its type's name, so that the game module, loaded on its own, shares the
// library's slots. A type in an unnamed namespace is the one exception: its name is the same in
// every file that declares one, so it is told apart by its type information, which is its file's
// own.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/base/errors.h"

namespace qm {

class Runtime {
 public:
  struct Options {
    // The simulated phone's storage: device paths such as "/data/data/..." map below it.
    std::filesystem::path deviceFolder;
  };

  // Makes the current runtime; the calling thread becomes the main thread. Only one runtime
  // exists at a time.
  explicit Runtime(Options options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The current runtime; throws `MissingObjectError` when there is none.
  static Runtime& Current();
  static Runtime* TryCurrent() noexcept;

  const std::filesystem::path& DeviceFolder() const { return options_.deviceFolder; }
  std::thread::id MainThreadId() const { return mainThread_; }
  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }
  // True once the runtime has begun to end: long-running work should give up.
  bool Ending() const;

  template <class T>
  T& Get() {
    std::unique_lock lock(mutex_);
    if (auto* found = Find(typeid(T))) return *static_cast<T*>(found);
    lock.unlock();
    // Made outside the lock: a constructor may ask for other slots or start threads that do.
    auto made = Make<T>();
    return Adopt<T>(std::move(made), /*supplied=*/false);
  }

  template <class T>
  T* TryGet() {
    std::lock_guard lock(mutex_);
    return static_cast<T*>(Find(typeid(T)));
  }

  // Supplies the slot's object; throws `InvalidOperationError` when the slot is already filled.
  template <class T, class U>
  T& Set(std::unique_ptr<U> value) {
    std::unique_ptr<T> typed(std::move(value));
    return Adopt<T>(std::move(typed), /*supplied=*/true);
  }

  // Runs `stop` when the runtime ends, before any slot is destroyed; newest first.
  void OnStop(std::function<void()> stop);

 private:
  // The slot's type: by name, except for a type of one file (see above).
  struct SlotKey {
    const std::type_info* type;
    bool operator==(const SlotKey& other) const;
  };
  struct SlotKeyHash {
    std::size_t operator()(const SlotKey& key) const { return key.type->hash_code(); }
  };
  struct Slot {
    SlotKey type;
    std::shared_ptr<void> object;  // the deleter knows the type
    void* raw;
  };

  template <class T>
  std::unique_ptr<T> Make() {
    if constexpr (requires(Runtime& r) { T::MakeDefault(r); }) {
      return std::unique_ptr<T>(T::MakeDefault(*this));
    } else if constexpr (std::is_constructible_v<T, Runtime&>) {
      return std::make_unique<T>(*this);
    } else if constexpr (std::is_default_constructible_v<T>) {
      return std::make_unique<T>();
    } else {
      ThrowNoDefault(typeid(T));
    }
  }

  template <class T>
  T& Adopt(std::unique_ptr<T> made, bool supplied) {
    std::lock_guard lock(mutex_);
    if (auto* found = Find(typeid(T))) {
      if (supplied) ThrowAlreadySet(typeid(T));
      // Another thread made it first; ours is dropped and theirs is kept.
      return *static_cast<T*>(found);
    }
    T* raw = made.get();
    std::shared_ptr<void> owner(made.release(), [](void* p) { delete static_cast<T*>(p); });
    index_.emplace(SlotKey{&typeid(T)}, slots_.size());
    slots_.push_back({SlotKey{&typeid(T)}, std::move(owner), raw});
    if constexpr (requires(T& t) { t.Stop(); }) {
      stops_.push_back([raw] { raw->Stop(); });
    }
    return *raw;
  }

  void* Find(const std::type_info& type) const;
  [[noreturn]] static void ThrowNoDefault(const std::type_info& type);
  [[noreturn]] static void ThrowAlreadySet(const std::type_info& type);

  Options options_;
  std::thread::id mainThread_;
  mutable std::mutex mutex_;
  std::unordered_map<SlotKey, std::size_t, SlotKeyHash> index_;
  std::vector<Slot> slots_;
  std::vector<std::function<void()>> stops_;
  bool ending_ = false;
};

// A slot's object for types that want a short accessor: `Clock::Current()` and the like.
template <class T>
T& Slot() {
  return Runtime::Current().Get<T>();
}

}  // namespace qm

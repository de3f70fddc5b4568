#pragma once

// A messenger between the account views and the login flow: a listener registers a callback
// under an enumeration value, a broadcaster names the same value with zero to six arguments, and
// every callback of that value runs with them, in the order added. The key is the value's number,
// so two enumerations with the same number share listeners. One key holds callbacks of one
// signature only. Adding gives a token; removing takes that listener out.
//
// Main thread (the table is locked, so any thread may add or remove). A broadcast with
// `onMainThread` hands its call to `relay`, which the host may set.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Quillmarsh::Services::Accounts::Sdk::UI {

enum class NewUIEventEnum : std::int32_t {
  OpenPhoneRegisteView = 0,
  OpenChangeAccountPasswordView = 1,
  CloseCloudSaveView = 2,
  OpenLoginView = 3,
  CloseLoginView = 4,
  OpenChangeEmailView = 5,
  AddUseAccount = 6,
  OpenEmailRegisteView = 7,
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI

namespace Quillmarsh::Services::Accounts::Utils {

class IRelay {
 public:
  virtual ~IRelay() = default;
  virtual void RunOnMainThread(std::function<void()> action, float delayTime) = 0;
  virtual void RunAsyncThread(std::function<void()> action) = 0;
};

using ListenerToken = std::uint64_t;

class EventSystem {
 public:
  class ListenerException : public std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  class BroadcastException : public std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  class RelayException : public std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  template <class... Args, class E>
  static ListenerToken AddListener(E eventType, std::function<void(Args...)> handler) {
    if (!handler) throw std::invalid_argument("EventSystem.AddListener: the handler is empty");
    return Table().Add(Key(eventType), typeid(std::function<void(Args...)>),
                       std::any(std::move(handler)));
  }

  template <class... Args, class E>
  static void RemoveListener(E eventType, ListenerToken token) {
    Table().Remove(Key(eventType), typeid(std::function<void(Args...)>), token);
  }

  template <class... Args, class E>
  static void Broadcast(E eventType, Args... args, bool onMainThread = false) {
    static_assert(sizeof...(Args) <= 6, "at most six arguments");
    const auto key = Key(eventType);
    auto list = Table().Snapshot(key, typeid(std::function<void(Args...)>));
    if (!list) return;
    auto call = [list, args...] {
      for (const auto& entry : *list)
        std::any_cast<const std::function<void(Args...)>&>(entry.handler)(args...);
    };
    if (!onMainThread) {
      call();
      return;
    }
    auto runner = relay();
    if (!runner) throw RelayException("Relay is null,please set relay .");
    runner->RunOnMainThread(call, 0);
  }

  // The main-thread runner for `onMainThread` broadcasts; empty unless the host sets it.
  static std::shared_ptr<IRelay> relay();
  static void SetRelay(std::shared_ptr<IRelay> runner);

  struct Entry {
    ListenerToken token;
    std::any handler;
  };
  using List = std::vector<Entry>;

  class EventTable {
   public:
    ListenerToken Add(std::uint32_t key, const std::type_info& type, std::any handler);
    void Remove(std::uint32_t key, const std::type_info& type, ListenerToken token);
    // Null when there is no entry; a `BroadcastException` when it holds another signature.
    std::shared_ptr<const List> Snapshot(std::uint32_t key, const std::type_info& type) const;

    std::shared_ptr<IRelay> Relay() const;
    void SetRelay(std::shared_ptr<IRelay> runner);

   private:
    struct Slot {
      // The listeners' signature, by type identity (platform/base/type_identity.h).
      const std::type_info* type = &typeid(void);
      std::shared_ptr<const List> list = std::make_shared<const List>();
    };
    mutable std::mutex mutex_;
    std::map<std::uint32_t, Slot> table_;
    ListenerToken last_ = 0;
    std::shared_ptr<IRelay> relay_;
  };

 private:
  static EventTable& Table();

  template <class E>
  static std::uint32_t Key(E eventType) {
    static_assert(std::is_enum_v<E>, "events are enumeration values");
    return static_cast<std::uint32_t>(static_cast<std::underlying_type_t<E>>(eventType));
  }
};

}  // namespace Quillmarsh::Services::Accounts::Utils

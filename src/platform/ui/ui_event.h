#pragma once

// The event type of UI widgets (a button's click, a toggle's change). Two kinds of listeners are
// kept apart: calls bound in the template (a target node, given by its path from the widget's
// object, and an operation name that the target's registered type offers as a message) and
// listeners added by code. `Invoke` runs the bound calls, then the code listeners, each in order of
// addition; `RemoveAllListeners` removes only code listeners. A listener may remove itself or
// destroy the widget while it runs. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/event.h"

namespace qm::engine {
class GameObject;
}

namespace qm::ui {

// A call bound in a template: from the widget's object go `up` parents, then down `path`
// ("" is that object), and send `operation` to its components, with `argument` when given.
struct BoundCall {
  int up = 0;
  std::string path;
  std::string operation;
  std::optional<std::string> argument;
  bool operator==(const BoundCall&) const = default;
};

// Runs `call` from `origin`; false when the target or the operation is not there (logged).
bool InvokeBoundCall(const engine::GameObject& origin, const BoundCall& call,
                     const std::optional<std::string>& eventText);

template <class... Args>
class UiEvent {
 public:
  // A code listener; it stays while the token lives (`Detach` keeps it for the event's life).
  [[nodiscard]] Subscription AddListener(std::function<void(Args...)> listener) {
    return listeners_.Subscribe(std::move(listener));
  }
  void RemoveAllListeners() { listeners_.Clear(); }
  std::size_t ListenerCount() const { return listeners_.Count(); }

  const std::vector<BoundCall>& BoundCalls() const { return bound_; }
  void SetBoundCalls(std::vector<BoundCall> calls) { bound_ = std::move(calls); }
  std::size_t BoundCallCount() const { return bound_.size(); }

  // `origin` is the widget's object, from which bound calls find their targets.
  void Invoke(const engine::GameObject* origin, Args... args) const {
    if (origin) {
      const auto bound = bound_;  // a call may change the list
      for (const auto& call : bound)
        InvokeBoundCall(*origin, call, TextOf(args...));
    }
    listeners_.Raise(args...);
  }

 private:
  static std::optional<std::string> TextOf() { return std::nullopt; }
  template <class A>
  static std::optional<std::string> TextOf(const A& value) {
    if constexpr (std::is_convertible_v<const A&, std::string>) {
      return std::string(value);
    } else if constexpr (std::is_same_v<A, bool>) {
      return value ? "True" : "False";
    } else if constexpr (std::is_arithmetic_v<A>) {
      return std::to_string(value);
    } else {
      return std::nullopt;
    }
  }

  Event<Args...> listeners_;
  std::vector<BoundCall> bound_;
};

// "a/b:Operation", "..:Operation(text)" (the parent), ":Operation" (the widget's own node);
// several separated by ";". Throws `ArgumentError`.
std::vector<BoundCall> ParseBoundCalls(std::string_view text);
std::string FormatBoundCalls(const std::vector<BoundCall>& calls);

}  // namespace qm::ui

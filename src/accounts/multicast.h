#pragma once

// An ordered list of handlers for one kind of request or notice. Adding gives a token; removing by
// token takes that one entry out, so a handler added twice runs twice and goes out one at a time.
// A raise runs over the list as it was when the raise began, so handlers may add or remove
// themselves while it runs. Function-valued lists answer with the value of the handler added last.
//
// Any thread may add and remove (the list is replaced whole under a lock); raising runs on the
// caller's thread, which is the main thread for everything in the accounts module.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "service_core/core/log_helper.h"

namespace Quillmarsh::Services::Accounts::Utils {

using SlotToken = std::uint64_t;

template <class Signature>
class Multicast;

template <class R, class... Args>
class Multicast<R(Args...)> {
 public:
  using Handler = std::function<R(Args...)>;

  SlotToken Add(Handler handler) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    next->push_back({++lastToken_, std::move(handler)});
    list_ = std::move(next);
    return lastToken_;
  }

  // An unknown token changes nothing.
  void Remove(SlotToken token) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    for (auto it = next->end(); it != next->begin();) {
      --it;
      if (it->token == token) {
        next->erase(it);
        list_ = std::move(next);
        return;
      }
    }
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    list_ = std::make_shared<const List>();
  }

  bool Empty() const { return Snapshot()->empty(); }
  std::size_t Count() const { return Snapshot()->size(); }

  // Every handler in order; a throw stops the raise and reaches the caller. The last handler's
  // value, none when the list is empty.
  auto Invoke(Args... args) const {
    const auto list = Snapshot();
    if constexpr (std::is_void_v<R>) {
      for (const auto& entry : *list)
        entry.handler(args...);
    } else {
      std::optional<R> last;
      for (const auto& entry : *list)
        last = entry.handler(args...);
      return last;
    }
  }

  // As `Invoke`, but a throw stops the raise and is logged as an error: `errorText` with "{0}"
  // replaced by the exception's text. The caller goes on.
  void InvokeLogged(std::string_view errorText, Args... args) const {
    try {
      Invoke(args...);
    } catch (...) {
      LogFailure(errorText, std::current_exception());
    }
  }

  static void LogFailure(std::string_view errorText, const std::exception_ptr& error) {
    std::string what = "unknown exception";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::string text(errorText);
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, what);
    Core::Libs::LogHelper::Instance().LogError(text);
  }

 private:
  struct Entry {
    SlotToken token;
    Handler handler;
  };
  using List = std::vector<Entry>;

  std::shared_ptr<const List> Snapshot() const {
    std::lock_guard lock(mutex_);
    return list_;
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_ = std::make_shared<const List>();
  SlotToken lastToken_ = 0;
};

}  // namespace Quillmarsh::Services::Accounts::Utils

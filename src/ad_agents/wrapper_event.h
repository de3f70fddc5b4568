#pragma once

// An event of the ad wrappers whose handler list can be handed on as it stands: `Snapshot`
// gives one function that runs the handlers held at that moment, or an empty function when
// there are none. Handlers added later are not part of a snapshot taken before. Any thread.
// The SDK runs a snapshot on a thread of its own, also while the app ends or after it has ended:
// it runs inside a visit to the runtime (runtime_visit.h), and nothing when none can be made. A
// handler's failure is logged, never thrown into the SDK's thread.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/async/foreign_report.h"
#include "platform/base/event.h"

namespace ZaraDuz::Wrapper {

template <class Sink>
class WrapperEvent {
 public:
  [[nodiscard]] qm::Subscription Subscribe(Sink handler) {
    std::lock_guard lock(state_->mutex);
    auto next = std::make_shared<List>(*state_->list);
    next->emplace_back(++state_->lastId, std::move(handler));
    state_->list = std::move(next);
    return qm::Subscription([weak = std::weak_ptr<State>(state_), id = state_->lastId] {
      auto state = weak.lock();
      if (!state) return;
      std::lock_guard lock(state->mutex);
      auto next = std::make_shared<List>(*state->list);
      std::erase_if(*next, [id](const auto& entry) { return entry.first == id; });
      state->list = std::move(next);
    });
  }

  Sink Snapshot() const {
    std::shared_ptr<const List> list;
    {
      std::lock_guard lock(state_->mutex);
      list = state_->list;
    }
    if (list->empty()) return {};
    return [list](const auto&... args) {
      const qm::RuntimeVisit visit;
      if (!visit) return;
      for (const auto& [id, handler] : *list) {
        try {
          handler(args...);
        } catch (...) {
          qm::Log::Exception(std::current_exception(), "an ad event handler failed");
        }
      }
    };
  }

  std::size_t Count() const {
    std::lock_guard lock(state_->mutex);
    return state_->list->size();
  }

 private:
  using List = std::vector<std::pair<std::uint64_t, Sink>>;
  struct State {
    std::mutex mutex;
    std::shared_ptr<const List> list = std::make_shared<const List>();
    std::uint64_t lastId = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace ZaraDuz::Wrapper

#pragma once

// The listeners of one owner: registers them with the `EventSender` under their type's id and
// remembers them, so the owner removes them all together (`RemoveAllListener`, `Dispose`, or
// destroying the group). The group keeps its record after removing: adding one of the same
// listeners again is refused with the warning. Main thread only.

#include <memory>
#include <unordered_map>
#include <vector>

#include "launcher/framework/debugger.h"
#include "launcher/framework/event_sender.h"
#include "launcher/framework/type_name.h"
#include "platform/base/runtime.h"
#include "platform/base/type_identity.h"
#include "platform/text/format.h"

namespace Builtin::Common::Framework {

class EventGroup {
 public:
  class ICacheContainer {
   public:
    virtual ~ICacheContainer() = default;
    // Removes the remembered listeners from the sender.
    virtual void Remove() = 0;
  };

  template <class T>
  class CacheContainer final : public ICacheContainer {
   public:
    std::vector<Listener<T>> cacheListener;

    bool Contains(const Listener<T>& listener) const {
      for (const auto& held : cacheListener) {
        if (held == listener) return true;
      }
      return false;
    }
    void Add(const Listener<T>& listener) { cacheListener.push_back(listener); }
    void Remove() override {
      for (const auto& held : cacheListener)
        EventSender::RemoveListener<T>(held);
    }
  };

  EventGroup() = default;
  EventGroup(const EventGroup&) = delete;
  EventGroup& operator=(const EventGroup&) = delete;
  ~EventGroup() { Dispose(); }

  // A listener already in the group: warning "Event listener is exist : <T's name>" (tag "W").
  template <class T>
  void AddListener(const Listener<T>& listener) {
    auto& slot = _container[qm::TypeKey{&typeid(T)}];
    if (!slot) slot = std::make_unique<CacheContainer<T>>();
    auto& cache = static_cast<CacheContainer<T>&>(*slot);
    if (cache.Contains(listener)) {
      Builtin::Log::Debugger::Warning(
          qm::text::Format("Event listener is exist : {0}", TypeNameOf<T>()), "W");
      return;
    }
    cache.Add(listener);
    EventSender::AddListener<T>(listener);
  }

  void RemoveAllListener() {
    for (auto& [type, cache] : _container)
      cache->Remove();
  }

  void Dispose() {
    // A group that outlives the runtime, or goes while it ends, has nobody left to unregister
    // from.
    auto* runtime = qm::Runtime::TryCurrent();
    if (runtime && !runtime->Ending()) RemoveAllListener();
  }

 private:
  std::unordered_map<qm::TypeKey, std::unique_ptr<ICacheContainer>, qm::TypeKeyHash> _container;
};

}  // namespace Builtin::Common::Framework

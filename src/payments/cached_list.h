#pragma once

// A list kept as a JSON array in the per-game cache (the order cache, the bound store order ids,
// the orders handed to the game), read entry by entry (`qm::json::ArrayEntries`): an entry that
// does not read is logged by its place, left out of `Items()` and written back as it was stored,
// so one damaged entry neither hides the others nor is wiped by the next write. Main thread.

#include <exception>
#include <optional>
#include <string>

#include "platform/base/console.h"
#include "platform/json/entries.h"
#include "service_core/core/sdk_cache.h"

namespace Quillmarsh::Services::Accounts::Features {

template <class T>
class CachedList : public qm::json::ArrayEntries<T> {
 public:
  static CachedList Read(const Core::Libs::SdkCache& cache, const std::string& tag) {
    const std::string what = "cached list \"" + tag + "\"";
    std::optional<qm::json::Value> value;
    try {
      value = cache.GetObject<qm::json::Value>(tag);
    } catch (...) {
      qm::Log::Exception(std::current_exception(), what);
      return {};
    }
    CachedList list;
    static_cast<qm::json::ArrayEntries<T>&>(list) =
        qm::json::ArrayEntries<T>::Read(value ? &*value : nullptr, what);
    return list;
  }

  void Save(Core::Libs::SdkCache& cache, const std::string& tag) const {
    cache.SaveObject(tag, this->Write());
  }
};

}  // namespace Quillmarsh::Services::Accounts::Features

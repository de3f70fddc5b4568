#pragma once

// A list kept as a JSON array in the per-game cache (the order cache, the bound store order ids,
// the orders handed to the game), read entry by entry (`qm::json::ArrayEntries`): an entry that
// does not read is logged by its place, left out of `Items()` and written back as it was stored,
// so one damaged entry neither hides the others nor is wiped by the next write. A stored value
// that does not read as a list at all (cut short, another kind of value) is moved to the first
// free tag "<tag>.damaged", "<tag>.damaged-1", ... and the list reads as empty, so the next write
// starts a new list without losing it. Main thread.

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
  static CachedList Read(Core::Libs::SdkCache& cache, const std::string& tag) {
    const std::string what = "cached list \"" + tag + "\"";
    std::optional<qm::json::Value> value;
    try {
      value = cache.GetObject<qm::json::Value>(tag);
    } catch (...) {
      qm::Log::Exception(std::current_exception(), what);
      SetAside(cache, tag, what);
      return {};
    }
    if (value && !value->IsArray() && !value->IsNull()) {
      SetAside(cache, tag, what);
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

 private:
  static void SetAside(Core::Libs::SdkCache& cache, const std::string& tag,
                       const std::string& what) {
    std::string aside = tag + ".damaged";
    for (int n = 1; !cache.GetString(aside).empty(); ++n)
      aside = tag + ".damaged-" + std::to_string(n);
    cache.SetString(aside, cache.GetString(tag));
    cache.Delete(tag);
    qm::Log::Error(what + " does not read; it is kept as \"" + aside + "\" and reads as empty");
  }
};

}  // namespace Quillmarsh::Services::Accounts::Features

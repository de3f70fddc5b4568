#pragma once

// A JSON array, or an object used as a map, read entry by entry, for lists kept on disk: an entry
// that does not read as `T` is logged by its place (index or key), left out of the items and
// written back as it was stored, so one damaged entry neither hides the others nor is lost at
// the next write. A value of another kind reads as no entries (logged unless it is null).
//
// Any thread; one object is not shared.

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/console.h"
#include "platform/json/binder.h"
#include "platform/json/value.h"

namespace qm::json {

namespace detail {
inline void LogUnreadEntry(std::string_view what, const std::string& place,
                           const std::exception& error) {
  Log::Error(std::string(what) + ": " + place + " does not read and is left out: " + error.what());
}
inline void LogNotOfKind(std::string_view what, const Value& value, std::string_view kind) {
  if (!value.IsNull()) {
    Log::Error(std::string(what) + " is not " + std::string(kind) + "; it reads as empty");
  }
}
}  // namespace detail

template <class T>
class ArrayEntries {
 public:
  struct Entry {
    std::optional<T> item;  // none for an entry that does not read
    Value stored{};         // the entry as stored, for one that does not read
  };

  std::vector<Entry> entries;

  // `what` names the list in log lines.
  static ArrayEntries Read(const Value* value, std::string_view what, const Options& options = {}) {
    ArrayEntries list;
    if (!value) return list;
    if (!value->IsArray()) {
      detail::LogNotOfKind(what, *value, "an array");
      return list;
    }
    const auto& array = value->AsArray();
    list.entries.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
      try {
        list.entries.push_back({FromValue<T>(array[i], options), {}});
      } catch (const std::exception& e) {
        detail::LogUnreadEntry(what, "entry " + std::to_string(i), e);
        list.entries.push_back({std::nullopt, array[i]});
      }
    }
    return list;
  }

  Value Write(const Options& options = {}) const {
    Array array;
    array.reserve(entries.size());
    for (const auto& entry : entries)
      array.push_back(entry.item ? ToValue(*entry.item, options) : entry.stored);
    return Value(std::move(array));
  }

  // The entries that read, in their order.
  std::vector<T> Items() const {
    std::vector<T> items;
    for (const auto& entry : entries)
      if (entry.item) items.push_back(*entry.item);
    return items;
  }
  void Add(T item) { entries.push_back({std::move(item), {}}); }
};

template <class T>
class ObjectEntries {
 public:
  struct Entry {
    std::string key;
    std::optional<T> item;  // none for an entry that does not read
    Value stored{};         // the entry as stored, for one that does not read
  };

  std::vector<Entry> entries;

  static ObjectEntries Read(const Value* value, std::string_view what,
                            const Options& options = {}) {
    ObjectEntries map;
    if (!value) return map;
    if (!value->IsObject()) {
      detail::LogNotOfKind(what, *value, "an object");
      return map;
    }
    for (const auto& member : value->AsObject()) {
      try {
        map.entries.push_back({member.key, FromValue<T>(member.value, options), {}});
      } catch (const std::exception& e) {
        detail::LogUnreadEntry(what, "entry \"" + member.key + "\"", e);
        map.entries.push_back({member.key, std::nullopt, member.value});
      }
    }
    return map;
  }

  Value Write(const Options& options = {}) const {
    Object object;
    for (const auto& entry : entries)
      object.Set(entry.key, entry.item ? ToValue(*entry.item, options) : entry.stored);
    return Value(std::move(object));
  }

  // Replaces the entry of `key`, read or not, in its place; appends a new key.
  void Set(const std::string& key, T item) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry& entry) { return entry.key == key; });
    if (found == entries.end()) {
      entries.push_back({key, std::move(item), {}});
      return;
    }
    found->item = std::move(item);
    found->stored = Value();
  }
};

}  // namespace qm::json

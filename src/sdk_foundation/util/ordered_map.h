#pragma once

// A map from text keys that keeps its entries in the order they were added, as the SDK's
// dictionaries do: parameters are signed and sent to Java in that order. Setting a key that
// exists replaces its value in place. Reading a missing key through `At` throws
// `MissingObjectError` naming the key. JSON reads and writes it as an object, in order.
//
// A plain value: one thread changes it at a time.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/errors.h"

namespace ZaraDuz::Util {

template <class V>
class OrderedMap {
 public:
  using key_type = std::string;
  using mapped_type = V;
  using value_type = std::pair<std::string, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& entry : entries)
      insert_or_assign(entry.first, entry.second);
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

  const V* Find(std::string_view key) const {
    auto found = Locate(key);
    return found == entries_.end() ? nullptr : &found->second;
  }
  V* Find(std::string_view key) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const value_type& entry) { return entry.first == key; });
    return found == entries_.end() ? nullptr : &found->second;
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  const V& At(std::string_view key) const {
    if (const V* found = Find(key)) return *found;
    throw qm::MissingObjectError("The given key '" + std::string(key) +
                                 "' was not present in the dictionary.");
  }

  // Replaces in place, or appends.
  V& insert_or_assign(std::string key, V value) {
    if (V* found = Find(key)) {
      *found = std::move(value);
      return *found;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    return entries_.back().second;
  }
  V& Set(std::string key, V value) { return insert_or_assign(std::move(key), std::move(value)); }

  // Appends; throws `ArgumentError` when the key is there already.
  void Add(std::string key, V value) {
    if (Contains(key)) {
      throw qm::ArgumentError("An item with the same key has already been added. Key: " + key);
    }
    entries_.emplace_back(std::move(key), std::move(value));
  }

  bool Remove(std::string_view key) {
    auto found = Locate(key);
    if (found == entries_.end()) return false;
    entries_.erase(found);
    return true;
  }

  // The value of `key`, appended as a default value when missing.
  V& operator[](std::string_view key) {
    if (V* found = Find(key)) return *found;
    entries_.emplace_back(std::string(key), V{});
    return entries_.back().second;
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

 private:
  const_iterator Locate(std::string_view key) const {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const value_type& entry) { return entry.first == key; });
  }

  std::vector<value_type> entries_;
};

}  // namespace ZaraDuz::Util

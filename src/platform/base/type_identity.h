#pragma once

// When two run-time types are the same type: what the runtime's slots, the singleton registry and
// the event bus agree on. A type is found by its name, so that the game module, loaded on its
// own, shares the library's types. A type of no external linkage has the same name in every file
// that declares one (in an unnamed namespace, local to a function of such a namespace or to a
// `static` function, or without a name) and is told apart by its type information, which is its
// file's own: two type informations of one name are one type only when they lie in two loaded
// objects and neither names an unnamed namespace. Any thread.

#include <cstddef>
#include <typeinfo>

namespace qm {

bool SameType(const std::type_info& left, const std::type_info& right);
// Equal for the same type; two types of one name in unnamed namespaces may share it.
std::size_t TypeHash(const std::type_info& type);

// A key of a hashed table by type, with the identity above (`std::type_index` compares names
// only, so two types of one name in unnamed namespaces would share a key).
struct TypeKey {
  const std::type_info* type;
  bool operator==(const TypeKey& other) const { return SameType(*type, *other.type); }
};
struct TypeKeyHash {
  std::size_t operator()(const TypeKey& key) const { return TypeHash(*key.type); }
};

}  // namespace qm

#include "platform/base/type_identity.h"

#include <cstring>

namespace qm {

namespace {

// The mangled names of types in unnamed namespaces carry this mark.
bool OfOneFile(const std::type_info& type) {
  return std::strstr(type.name(), "_GLOBAL__N") != nullptr;
}

}  // namespace

bool SameType(const std::type_info& left, const std::type_info& right) {
  if (&left == &right) return true;
  return !OfOneFile(left) && !OfOneFile(right) && left == right;
}

std::size_t TypeHash(const std::type_info& type) {
  return type.hash_code();
}

}  // namespace qm

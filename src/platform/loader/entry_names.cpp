#include "platform/loader/entry_names.h"

#include <vector>

#include "platform/base/errors.h"

namespace qm::loader {

namespace {

bool IsIdentifier(std::string_view name) {
  if (name.empty()) return false;
  const auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  };
  if (!letter(name.front())) return false;
  for (char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

std::vector<std::string_view> Components(std::string_view typeName) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto end = typeName.find("::", start);
    parts.push_back(typeName.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  for (auto part : parts) {
    if (!IsIdentifier(part)) {
      throw ArgumentError("Entry class name \"" + std::string(typeName) + "\" is no C++ name");
    }
  }
  return parts;
}

}  // namespace

std::string EncodedTypeName(std::string_view typeName) {
  std::string encoded;
  for (auto part : Components(typeName))
    encoded += std::to_string(part.size()) + std::string(part);
  return encoded;
}

std::string MangledEntryName(const EntryNames& names) {
  if (!IsIdentifier(names.methodName)) {
    throw ArgumentError("Entry method name \"" + names.methodName + "\" is no C++ name");
  }
  return "_ZN" + EncodedTypeName(names.typeName) + std::to_string(names.methodName.size()) +
         names.methodName + "EPKc";
}

bool IsSymbolOfType(std::string_view symbol, std::string_view encoded, bool nested) {
  for (std::string_view prefix : {"_ZN", "_ZNK"}) {
    if (!symbol.starts_with(prefix)) continue;
    const auto rest = symbol.substr(prefix.size());
    if (!rest.starts_with(encoded)) continue;
    const auto after = rest.substr(encoded.size());
    // A member's name length, or a constructor or destructor.
    if (!after.empty() &&
        ((after[0] >= '0' && after[0] <= '9') || after[0] == 'C' || after[0] == 'D')) {
      return true;
    }
  }
  for (std::string_view prefix : {"_ZTV", "_ZTI", "_ZTS"}) {
    if (!symbol.starts_with(prefix)) continue;
    const auto rest = symbol.substr(prefix.size());
    if (nested ? rest == "N" + std::string(encoded) + "E" : rest == encoded) return true;
  }
  return false;
}

}  // namespace qm::loader

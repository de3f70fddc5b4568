#include "platform/loader/module.h"

#include <dlfcn.h>

#include <algorithm>

#include "platform/loader/module_errors.h"

namespace qm::loader {

Module::Module(std::string simpleName, std::string origin, void* handle,
               std::vector<std::string> cppSymbols)
    : simpleName_(std::move(simpleName)),
      origin_(std::move(origin)),
      handle_(handle),
      cppSymbols_(std::move(cppSymbols)) {}

bool Module::HasType(std::string_view typeName) const {
  const auto encoded = EncodedTypeName(typeName);
  const bool nested = typeName.find("::") != std::string_view::npos;
  return std::any_of(cppSymbols_.begin(), cppSymbols_.end(), [&](const std::string& symbol) {
    return IsSymbolOfType(symbol, encoded, nested);
  });
}

EntryFunction Module::FindEntry(const EntryNames& names) const {
  const auto mangled = MangledEntryName(names);
  if (auto* found = FindSymbol(mangled)) return reinterpret_cast<EntryFunction>(found);
  if (!HasType(names.typeName)) {
    throw MissingTypeError("Module " + simpleName_ + " has no type " + names.typeName);
  }
  throw MissingMethodError("Module " + simpleName_ + " has no method static void " +
                           names.typeName + "::" + names.methodName + "(const char*)");
}

void* Module::FindSymbol(const std::string& name) const {
  return dlsym(handle_, name.c_str());
}

}  // namespace qm::loader

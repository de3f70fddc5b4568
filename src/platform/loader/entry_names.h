#pragma once

// The names of a game module's entry, `struct HotfixEntry { static void Main(const char* mode); }`
// unless the settings say otherwise, and their mangled forms. The entry is found by its mangled
// name, which carries the parameter list, so a `Main` taking anything but one C string is never
// called. (A non-static member of the same parameters mangles alike; that much the name cannot
// tell.) The module must export it: with hidden visibility, mark the class
// `__attribute__((visibility("default")))`. Any thread.

#include <string>
#include <string_view>

namespace qm::loader {

struct EntryNames {
  // The class, with "::" between enclosing namespaces or classes: "HotfixEntry", "game::Boot".
  std::string typeName = "HotfixEntry";
  std::string methodName = "Main";
};

// "_ZN11HotfixEntry4MainEPKc". Throws `ArgumentError` for a name that is no C++ identifier.
std::string MangledEntryName(const EntryNames& names);

// The encoded class as it appears inside member symbols: "11HotfixEntry", "4game4Boot".
std::string EncodedTypeName(std::string_view typeName);

// True when `symbol` belongs to the class encoded as `encoded`: a member, constructor or
// destructor, or its vtable or type information.
bool IsSymbolOfType(std::string_view symbol, std::string_view encoded, bool nested);

}  // namespace qm::loader

#pragma once

// A game module loaded into the process. Modules are never unloaded: listeners, singletons and
// templates that the module registered point into its code for the rest of the process's life.
// Any thread may look up symbols; the entry is called by the launcher on the main thread.

#include <string>
#include <string_view>
#include <vector>

#include "platform/loader/entry_names.h"

namespace qm::loader {

using EntryFunction = void (*)(const char* mode);

class Module {
 public:
  Module(std::string simpleName, std::string origin, void* handle,
         std::vector<std::string> cppSymbols);
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // The name the module goes by ("Assembly-Orvane").
  const std::string& SimpleName() const { return simpleName_; }
  // Where it came from, for messages: the label given with its bytes, or its file.
  const std::string& Origin() const { return origin_; }
  void* Handle() const { return handle_; }

  // True when the module has any symbol of that class.
  bool HasType(std::string_view typeName) const;
  // `static void <type>::<method>(const char*)`. Throws `MissingTypeError` when the module has
  // no symbol of the class at all, `MissingMethodError` when it has the class but not that
  // method of that shape.
  EntryFunction FindEntry(const EntryNames& names = {}) const;
  // Any symbol by its linkage name, or nullptr.
  void* FindSymbol(const std::string& name) const;

 private:
  std::string simpleName_;
  std::string origin_;
  void* handle_;
  std::vector<std::string> cppSymbols_;
};

}  // namespace qm::loader

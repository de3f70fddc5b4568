#pragma once

// Loads game modules from bytes and finds modules already in the process by their simple name.
// A runtime slot; any thread may call it (loading runs the module's static constructors on the
// calling thread).
//
// Loading writes the checked bytes to an anonymous memory file and opens it through
// "/proc/self/fd/N". The descriptor is never closed: were N reused, a later module would have the
// same path, and the dynamic loader would hand back the earlier one.

#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/loader/module.h"

namespace qm::loader {

class ModuleLoader {
 public:
  static ModuleLoader& Current();

  // Checks the image (`ElfImage::Check`), then loads it. `label` names it in messages and, when
  // the image has no SONAME, gives its simple name. Throws `ModuleLoadError`.
  std::shared_ptr<Module> LoadFromBytes(std::span<const std::byte> bytes, std::string_view label);

  // The first object in the process, in load order, that goes by that simple name: linked in,
  // opened by the host, or loaded from bytes. Null when there is none.
  std::shared_ptr<Module> FindLoaded(std::string_view simpleName);

 private:
  std::mutex mutex_;
  // By the path the dynamic loader knows them by ("/proc/self/fd/N" for those from bytes).
  std::unordered_map<std::string, std::shared_ptr<Module>> modules_;
  std::unordered_map<std::string, std::string> simpleNames_;
};

}  // namespace qm::loader

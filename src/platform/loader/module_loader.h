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

  // The module of that simple name: the newest one loaded here, else the first object in the
  // process that goes by it. Null when there is none.
  std::shared_ptr<Module> FindLoaded(std::string_view simpleName);

 private:
  std::shared_ptr<Module> FindInProcess(std::string_view simpleName);

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Module>> modules_;
};

}  // namespace qm::loader

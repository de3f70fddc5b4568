#pragma once

// Loads game modules from bytes and finds modules already in the process by their simple name.
// A runtime slot; any thread may call it (loading runs the module's static constructors on the
// calling thread). Loading comes in two halves for callers that keep the file work off their
// thread: `Prepare` (any thread) checks and writes the image, `Open` loads it where it is called.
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
#include <vector>

#include "platform/loader/module.h"

namespace qm::loader {

// A checked image in its memory file, not yet loaded. It closes the file when dropped unopened.
// One thread at a time.
class PreparedModule {
 public:
  PreparedModule(int fd, std::string simpleName, std::string label,
                 std::vector<std::string> cppSymbols);
  ~PreparedModule();
  PreparedModule(const PreparedModule&) = delete;
  PreparedModule& operator=(const PreparedModule&) = delete;

  const std::string& SimpleName() const { return simpleName_; }
  const std::string& Label() const { return label_; }

 private:
  friend class ModuleLoader;
  int fd_;
  std::string simpleName_;
  std::string label_;
  std::vector<std::string> cppSymbols_;
};

class ModuleLoader {
 public:
  static ModuleLoader& Current();

  // Checks the image (`ElfImage::Check`), then loads it. `label` names it in messages and, when
  // the image has no SONAME, gives its simple name. Throws `ModuleLoadError`.
  std::shared_ptr<Module> LoadFromBytes(std::span<const std::byte> bytes, std::string_view label);

  // The first half of `LoadFromBytes`: the checks and the write of the memory file, on any
  // thread. Throws `ModuleLoadError`.
  static std::shared_ptr<PreparedModule> Prepare(std::span<const std::byte> bytes,
                                                 std::string_view label);
  // The second half: loads a prepared image, running its static constructors on the calling
  // thread. A loaded image is used up; opening it again throws. Throws `ModuleLoadError`.
  std::shared_ptr<Module> Open(PreparedModule& prepared);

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

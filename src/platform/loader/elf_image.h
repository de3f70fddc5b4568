#pragma once

// Checks a shared object's bytes before anything maps them, and reads what the loader needs from
// them. The dynamic loader trusts the file: a segment that lies past the end of a cut image is
// mapped anyway and dies of SIGBUS when touched, and static constructors run during the load. So
// every check happens here first: an ELF header of this machine's class, byte order and machine,
// a shared object, and every header, segment and section inside the bytes.
//
// Pure computation over the bytes; any thread.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::loader {

class ElfImage {
 public:
  // Throws `ModuleLoadError` naming `label` and the fault. Without `readSymbols`, the C++
  // symbols are left unread (a cheaper look at a library's name).
  static ElfImage Check(std::span<const std::byte> bytes, std::string_view label,
                        bool readSymbols = true);

  // DT_SONAME, or empty when the image has none.
  const std::string& SoName() const { return soName_; }
  // The defined dynamic symbols with C++ names ("_Z..."), for telling a missing class from a
  // missing method.
  const std::vector<std::string>& CppSymbols() const { return cppSymbols_; }

 private:
  std::string soName_;
  std::vector<std::string> cppSymbols_;
};

// The name a module goes by: "libAssembly-Orvane.so" and "Assembly-Orvane.dll.bytes" are both
// "Assembly-Orvane". Leading folders go, then "lib" before ".so", then ".so" or the first
// extension and all after it.
std::string SimpleNameOf(std::string_view fileName);

}  // namespace qm::loader

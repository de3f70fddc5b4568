#include "platform/base/type_identity.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace qm {

namespace {

// The mangled names of types in unnamed namespaces carry this mark.
bool OfOneFile(const std::type_info& type) {
  return std::strstr(type.name(), "_GLOBAL__N") != nullptr;
}

// The loaded object (library, program, game module) that holds `address`, or null when none does.
// Not `dladdr`, which also looks for the nearest symbol and takes a long time over a library of
// many symbols.
const void* ModuleOf(const void* address) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
  dl_find_object found{};
  return _dl_find_object(const_cast<void*>(address), &found) == 0 ? found.dlfo_link_map : nullptr;
#else
  struct Search {
    ElfW(Addr) address;
    const void* module;
  } search{reinterpret_cast<ElfW(Addr)>(address), nullptr};
  dl_iterate_phdr(
      [](dl_phdr_info* object, std::size_t, void* data) {
        auto& search = *static_cast<Search*>(data);
        for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
          const auto& segment = object->dlpi_phdr[i];
          const ElfW(Addr) start = object->dlpi_addr + segment.p_vaddr;
          if (segment.p_type == PT_LOAD && search.address >= start &&
              search.address - start < segment.p_memsz) {
            search.module = object->dlpi_phdr;
            return 1;
          }
        }
        return 0;
      },
      &search);
  return search.module;
#endif
}

}  // namespace

bool SameType(const std::type_info& left, const std::type_info& right) {
  if (&left == &right) return true;
  if (OfOneFile(left) || OfOneFile(right) || !(left == right)) return false;
  // One name, two type informations. The linker keeps one per type of external linkage in each
  // loaded object, so two in the same object are two types that only share a spelling (local to
  // a `static` function of each file, say, or without a name); in two objects they are the
  // library's and the game module's copies of one type.
  const void* leftModule = ModuleOf(&left);
  return leftModule == nullptr || leftModule != ModuleOf(&right);
}

std::size_t TypeHash(const std::type_info& type) {
  return type.hash_code();
}

}  // namespace qm

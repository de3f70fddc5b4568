/*
 * Probes numbered names until one is free, then renames the file to it.
 */
#include "platform/files/set_aside.h"

#include <string>

namespace qm::files {

namespace fs = std::filesystem;

std::filesystem::path SetAside(const fs::path& file, std::error_code& error) {
  fs::path aside;
  for (int n = 0;; ++n) {
    aside = file;
    aside += ".damaged" + (n == 0 ? std::string() : "-" + std::to_string(n));
    // A probe that fails also reads as "not there" and ends the loop; the rename then reports its
    // own error.
    if (!fs::exists(aside, error)) break;
  }
  error.clear();
  fs::rename(file, aside, error);
  return aside;
}

}  // namespace qm::files

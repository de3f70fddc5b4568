#pragma once

// The case-blind comparison of JSON keys, literals and enumeration names: ASCII letters only,
// whatever the device's culture. Any thread.

#include <cstddef>
#include <string_view>

namespace qm::json::detail {

inline char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace qm::json::detail

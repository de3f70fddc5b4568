#pragma once

// Digit grouping shared by the number formats: "1234567" becomes "1,234,567" with the culture's
// separator, counted from the right in threes. Any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace qm::text::detail {

inline std::string GroupDigits(std::string_view digits, std::string_view separator) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace qm::text::detail

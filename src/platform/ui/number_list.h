#pragma once

// Reads the numbers of a template or theme attribute ("12, 4", "0 0 1 1"): exactly `count`
// numbers, separated by blanks or commas, with nothing but blanks after the last. Any thread.

#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace qm::ui {

template <class Number>
bool ReadNumberList(std::string_view text, Number* out, int count) {
  for (int i = 0; i < count; ++i) {
    while (!text.empty() && (text.front() == ' ' || text.front() == ','))
      text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out[i]);
    if (result.ec != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(result.ptr - text.data()));
  }
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace qm::ui

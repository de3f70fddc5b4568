/*
 * Converts colours between float channels and hexadecimal text, going through one byte per
 * channel.
 */
#include "platform/ui/color.h"

#include <cmath>
#include <cstdio>

namespace qm::ui {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Limits the channel to 0..1 first, so brighter values print as FF instead of wrapping.
std::uint8_t Byte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(channel, 0.0f), 1.0f) * 255));
}

}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  // Six digits leave alpha at 255, so "#FF8000" parses as opaque 255, 128, 0.
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Rgba(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string Color::ToHex() const {
  // Exactly fits "#", eight digits and the terminating zero.
  char buffer[10];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", Byte(r), Byte(g), Byte(b), Byte(a));
  return buffer;
}

}  // namespace qm::ui

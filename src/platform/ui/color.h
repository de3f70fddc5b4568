#pragma once

// A colour with straight (not premultiplied) alpha, each channel 0..1. Plain value; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::ui {

struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  static constexpr Color Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                              std::uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // "#RRGGBB" or "#RRGGBBAA", either case, "#" optional; none for anything else.
  static std::optional<Color> Parse(std::string_view text);
  // "#RRGGBBAA" in upper case.
  std::string ToHex() const;

  Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  Color Multiplied(const Color& other) const {
    return {r * other.r, g * other.g, b * other.b, a * other.a};
  }
  bool operator==(const Color&) const = default;
};

}  // namespace qm::ui

#pragma once

// A piece of text ready to be shaped: plain UTF-8 text with styled spans (bold, colour, link),
// and the style of the whole run. Rich-text markup becomes a run through `ParseRichText`.
// Plain value; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/color.h"

namespace qm::ui {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

// A styled byte range of the run's text; later spans win where they overlap.
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool bold = false;
  std::optional<Color> color;
  int link = -1;  // index into the run's links, or -1
  bool operator==(const TextSpan&) const = default;
};

struct TextLink {
  std::string id;
  std::string text;
  std::size_t begin = 0;  // byte range in the run's text
  std::size_t end = 0;
  bool operator==(const TextLink&) const = default;
};

struct TextRun {
  std::string text;
  std::vector<TextSpan> spans;
  std::vector<TextLink> links;
  float fontSize = 16;
  Color color;
  bool bold = false;
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  bool wrap = true;
  float lineSpacing = 1;

  bool operator==(const TextRun&) const = default;
};

}  // namespace qm::ui

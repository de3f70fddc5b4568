/*
 * Lays text out in three passes that keep nothing between calls: UTF-8 is decoded into items with
 * fixed advances, the items are cut into line ranges, and each range is aligned and turned into a
 * line, glyph boxes and caret stops. Ranges count items, while offsets in the result count bytes
 * of the input.
 */
#include "platform/ui/fixed_text_shaper.h"

#include <string_view>

namespace qm::ui {
namespace {

struct Item {
  std::size_t offset;
  std::size_t length;
  char32_t code;
  float advance;
};

// A no-break space is blank for measuring and drawing; `Layout` excludes it again where it looks
// for break points.
bool IsBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

// The share of the free space that goes before the text: 40 spare pixels, centred, put 20 on the
// left.
float AlignFactor(HorizontalAlign align) {
  return align == HorizontalAlign::Left ? 0.0f : align == HorizontalAlign::Center ? 0.5f : 1.0f;
}

float AlignFactor(VerticalAlign align) {
  return align == VerticalAlign::Top ? 0.0f : align == VerticalAlign::Middle ? 0.5f : 1.0f;
}

}  // namespace

bool IsWideCodePoint(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// `offset` must lie inside `text`. For E4 BD A0 the lead gives a count of 3 and, masked with 0x0F,
// the value 4; the next two bytes add six bits each, giving 0x4F60. Bad input has length 1, so a
// caller that steps by `length` always moves on.
char32_t DecodeUtf8(std::string_view text, std::size_t offset, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(offset);
  std::size_t count = lead < 0x80         ? 1
                      : (lead >> 5) == 6  ? 2
                      : (lead >> 4) == 14 ? 3
                      : (lead >> 3) == 30 ? 4
                                          : 0;
  if (count == 0 || offset + count > text.size()) {
    length = 1;
    return 0xFFFD;
  }
  char32_t code = count == 1 ? lead : lead & (0x7F >> count);
  for (std::size_t i = 1; i < count; ++i) {
    if ((byte(offset + i) & 0xC0) != 0x80) {
      length = 1;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(offset + i) & 0x3F);
  }
  length = count;
  return code;
}

TextLayout FixedTextShaper::Layout(const TextRun& run, float boxWidth, float boxHeight) {
  std::vector<Item> items;
  for (std::size_t offset = 0; offset < run.text.size();) {
    std::size_t length = 0;
    const char32_t code = DecodeUtf8(run.text, offset, length);
    const float advance =
        code == '\n' ? 0 : run.fontSize * (IsWideCodePoint(code) ? kWideAdvance : kAdvance);
    items.push_back({offset, length, code, advance});
    offset += length;
  }

  // Greedy breaking: [begin, end) item ranges; `next` is where the following line starts.
  struct LineRange {
    std::size_t begin, end;
  };
  std::vector<LineRange> ranges;
  // A box without width turns wrapping off instead of giving each character its own line.
  const bool wrap = run.wrap && boxWidth > 0;
  std::size_t begin = 0;
  // `<=` lets empty text through once, so it still gets one empty line and a caret.
  while (begin <= items.size()) {
    float width = 0;
    std::size_t i = begin;
    std::size_t lastBreak = begin;  // a line may end before item `lastBreak`
    bool forced = false;
    for (; i < items.size(); ++i) {
      const auto& item = items[i];
      if (item.code == '\n') {
        forced = true;
        break;
      }
      // A line may break after a blank, but never after a no-break space.
      if (i > begin && ((IsBlank(items[i - 1].code) && items[i - 1].code != 0xA0) ||
                        IsWideCodePoint(item.code) || IsWideCodePoint(items[i - 1].code))) {
        lastBreak = i;
      }
      // Blanks may hang over the edge, and the first item always stays, so even a box narrower
      // than one character makes progress. With 20-pixel type in a 50-pixel box, `abc defg`
      // overflows at `e` (60) and goes back to the break before `d`.
      if (wrap && !IsBlank(item.code) && width + item.advance > boxWidth + 0.01f && i > begin) {
        break;
      }
      width += item.advance;
    }
    if (forced || i == items.size()) {
      ranges.push_back({begin, i});
      if (!forced) break;
      begin = i + 1;
      // A final newline opens an empty last line: `a\n` gives ranges {0, 1} and {2, 2}.
      if (begin == items.size()) {
        ranges.push_back({begin, begin});
        break;
      }
      continue;
    }
    const std::size_t end = lastBreak > begin ? lastBreak : i;
    ranges.push_back({begin, end});
    begin = end;
    // Blanks at a wrap point belong to the line they end.
    while (begin < items.size() && IsBlank(items[begin].code) && items[begin].code != '\n')
      ++begin;
  }

  TextLayout layout;
  const float lineHeight = run.fontSize * kLineHeight * run.lineSpacing;
  const float textHeight = lineHeight * static_cast<float>(ranges.size());
  // Negative when the text is taller than the box: 60 in 40, centred, starts at -10.
  const float top = (boxHeight - textHeight) * AlignFactor(run.vertical);
  layout.height = textHeight;
  for (std::size_t n = 0; n < ranges.size(); ++n) {
    const auto& range = ranges[n];
    float width = 0;
    float visible = 0;
    for (std::size_t i = range.begin; i < range.end; ++i) {
      width += items[i].advance;
      // `visible` stops at the last non-blank, so trailing blanks do not shift centred or
      // right-aligned text.
      if (!IsBlank(items[i].code)) visible = width;
    }
    const float left = (boxWidth - visible) * AlignFactor(run.horizontal);
    const float lineTop = top + lineHeight * static_cast<float>(n);
    const int lineIndex = static_cast<int>(n);
    TextLine line;
    line.byteBegin = range.begin < items.size() ? items[range.begin].offset : run.text.size();
    line.byteEnd = range.end < items.size() ? items[range.end].offset : run.text.size();
    line.top = lineTop;
    line.height = lineHeight;
    line.left = left;
    line.width = visible;
    layout.lines.push_back(line);
    layout.width = std::max(layout.width, visible);

    float x = left;
    for (std::size_t i = range.begin; i < range.end; ++i) {
      const auto& item = items[i];
      layout.carets.push_back({item.offset, x, lineIndex});
      if (!IsBlank(item.code) && item.code != '\n') {
        layout.glyphs.push_back(
            {item.offset, item.length, Rect{x, lineTop, item.advance, lineHeight}, lineIndex});
      }
      x += item.advance;
    }
    // The line's end is a stop too; where a wrapped line ends, the next line's start follows it
    // and wins.
    layout.carets.push_back({line.byteEnd, x, lineIndex});
  }
  return layout;
}

}  // namespace qm::ui

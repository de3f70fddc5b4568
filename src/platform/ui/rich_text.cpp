/*
 * Scans the markup once, copying literal characters into the run's text and keeping a stack of the
 * tags open at that point. Each accepted tag cuts the text into a piece, and a piece becomes a
 * span when some tag is open over it. For example, "a<b>bc</b>" gives the text "abc" and one bold
 * span from 1 to 3. Link entries are created at their opening tag and completed at the closing tag
 * or at the end.
 */
#include "platform/ui/rich_text.h"

#include <vector>

namespace qm::ui {
namespace {

enum class TagKind { Bold, Color, Link };

struct OpenTag {
  TagKind kind;
  std::size_t begin;  // in the plain text
  std::optional<Color> color;
  // Index into the run's links, or -1 for other kinds. An index stays valid when the vector grows.
  int link = -1;
};

struct Tag {
  bool closing = false;
  TagKind kind = TagKind::Bold;
  std::optional<Color> color;
  std::string linkId;
};

std::string_view Unquote(std::string_view value) {
  // Only a matching pair is removed; a single quote character or mixed quotes stay part of the
  // value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Reads the tag body between "<" and ">"; false when it is not a known tag.
bool ReadTag(std::string_view body, Tag& tag) {
  if (body == "b") return tag.kind = TagKind::Bold, true;
  if (body == "/b") return tag.closing = true, tag.kind = TagKind::Bold, true;
  if (body == "/color") return tag.closing = true, tag.kind = TagKind::Color, true;
  if (body == "/link") return tag.closing = true, tag.kind = TagKind::Link, true;
  if (body.starts_with("color=")) {
    tag.color = Color::Parse(Unquote(body.substr(6)));
    tag.kind = TagKind::Color;
    // The "#" test leaves a tag literal when its color is written in some other form, even one
    // that `Color::Parse` accepts.
    return tag.color.has_value() && Unquote(body.substr(6)).starts_with('#');
  }
  if (body.starts_with("link=")) {
    tag.kind = TagKind::Link;
    tag.linkId = std::string(Unquote(body.substr(5)));
    return true;
  }
  return false;
}

}  // namespace

void ParseRichText(std::string_view markup, TextRun& run) {
  run.text.clear();
  run.spans.clear();
  run.links.clear();
  std::vector<OpenTag> open;
  // Spans are cut at every tag edge, so each piece carries the styles open over it.
  std::size_t pieceBegin = 0;
  auto flushPiece = [&] {
    const std::size_t end = run.text.size();
    if (end == pieceBegin) return;
    TextSpan span;
    span.begin = pieceBegin;
    span.end = end;
    bool styled = false;
    // Runs from the outermost tag to the innermost, so an inner color or link overrides an outer
    // one.
    for (const auto& tag : open) {
      styled = true;
      if (tag.kind == TagKind::Bold) span.bold = true;
      if (tag.kind == TagKind::Color) span.color = tag.color;
      if (tag.kind == TagKind::Link) span.link = tag.link;
    }
    if (styled) run.spans.push_back(span);
    pieceBegin = end;
  };

  std::size_t i = 0;
  while (i < markup.size()) {
    const char c = markup[i];
    if (c == '<') {
      const auto close = markup.find('>', i + 1);
      // A second "<" before the next ">" makes the first one literal: in "1 < 2 <b>x</b>" the bold
      // tag is still found.
      const auto nextOpen = markup.find('<', i + 1);
      Tag tag;
      if (close != std::string_view::npos &&
          (nextOpen == std::string_view::npos || close < nextOpen) &&
          ReadTag(markup.substr(i + 1, close - i - 1), tag)) {
        bool consumed = true;
        if (!tag.closing) {
          // The piece must be cut before the stack changes, or the text before the tag would take
          // the new style.
          flushPiece();
          OpenTag entry{tag.kind, run.text.size(), tag.color, -1};
          if (tag.kind == TagKind::Link) {
            entry.link = static_cast<int>(run.links.size());
            run.links.push_back(TextLink{tag.linkId, {}, run.text.size(), run.text.size()});
          }
          open.push_back(entry);
        } else {
          // The innermost open tag of the same kind closes; without one the text is literal.
          auto it = open.rbegin();
          // Tags may close out of order: in "<b><color=#FF0000>x</b>y</color>" the bold ends after
          // x and the color runs on over y.
          while (it != open.rend() && it->kind != tag.kind)
            ++it;
          if (it == open.rend()) {
            consumed = false;
          } else {
            flushPiece();
            if (it->kind == TagKind::Link) {
              auto& link = run.links[static_cast<std::size_t>(it->link)];
              link.end = run.text.size();
              link.text = run.text.substr(link.begin, link.end - link.begin);
            }
            // A reverse iterator's base lies one element further on, so the base of the next one
            // is the matched tag itself.
            open.erase(std::next(it).base());
          }
        }
        if (consumed) {
          i = close + 1;
          continue;
        }
      }
    }
    run.text.push_back(c);
    ++i;
  }
  flushPiece();
  // Links still open take the rest of the text.
  for (const auto& tag : open) {
    if (tag.kind != TagKind::Link) continue;
    auto& link = run.links[static_cast<std::size_t>(tag.link)];
    link.end = run.text.size();
    link.text = run.text.substr(link.begin, link.end - link.begin);
  }
}

}  // namespace qm::ui

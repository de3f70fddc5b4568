/*
 * Reads the theme XML into two maps, one of value texts keyed by kind and name, one of sprites
 * keyed by name, and answers lookups from them. Values are checked while loading but kept as text,
 * so GetColor and Number parse them again at each call. A later entry replaces an earlier one with
 * the same key. A missing value gives nullopt or an exception, whereas an unknown sprite name
 * gives a new sprite with that name as its path.
 */
#include "platform/ui/theme.h"

#include <pugixml.hpp>

#include "platform/base/errors.h"
#include "platform/ui/number_list.h"

namespace qm::ui {
namespace {

int LineOf(const std::string& buffer, std::ptrdiff_t offset) {
  int line = 1;
  for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(buffer.size()); ++i)
    line += buffer[static_cast<std::size_t>(i)] == '\n';
  return line;
}

}  // namespace

Theme Theme::Load(const std::filesystem::path& file) {
  std::string buffer;
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
      buffer.append(chunk, n);
    std::fclose(f);
  } else {
    throw ArgumentError(file.string() + ": cannot be read");
  }
  pugi::xml_document document;
  // load_buffer leaves the text unchanged, and LineOf needs it afterwards to turn a node's offset
  // into a line number.
  const auto result = document.load_buffer(buffer.data(), buffer.size());
  if (!result) throw ArgumentError(file.string() + ": " + result.description());
  Theme theme;
  const auto root = document.child("theme");
  if (!root) throw ArgumentError(file.string() + ": the root element must be <theme>");
  for (const auto& node : root.children()) {
    if (node.type() != pugi::node_element) continue;
    const std::string kind = node.name();
    const std::string name = node.attribute("name").value();
    // Captured by reference and called only for a bad entry, so valid entries never pay for
    // counting lines.
    const auto where = [&](const std::string& attribute) {
      return file.string() + ":" + std::to_string(LineOf(buffer, node.offset_debug())) +
             ": attribute \"" + attribute + "\" of <" + kind + ">";
    };
    if (name.empty()) throw ArgumentError(where("name") + " is missing");
    if (kind == "sprite") {
      auto sprite = std::make_shared<Sprite>();
      sprite->name = name;
      sprite->path = node.attribute("path").value();
      if (sprite->path.empty()) throw ArgumentError(where("path") + " is missing");
      // Size and border are optional: without them the sprite keeps its default values.
      if (auto size = node.attribute("size")) {
        float v[2];
        if (!ReadNumberList(size.value(), v, 2))
          throw ArgumentError(where("size") + " must be \"width,height\"");
        sprite->size = {v[0], v[1]};
      }
      if (auto border = node.attribute("border")) {
        float v[4];
        if (!ReadNumberList(border.value(), v, 4))
          throw ArgumentError(where("border") + " must be \"left,top,right,bottom\"");
        sprite->border = {v[0], v[1], v[2], v[3]};
      }
      theme.AddSprite(std::move(sprite));
      // Sprites end here because they carry no value attribute, which the other kinds must have.
      continue;
    }
    const std::string value = node.attribute("value").value();
    if (value.empty()) throw ArgumentError(where("value") + " is missing");
    if (kind == "color") {
      // Parsed only to reject a bad entry while its line is known; the text is what gets stored.
      if (!Color::Parse(value))
        throw ArgumentError(where("value") + " must be #RRGGBB or #RRGGBBAA");
    } else if (kind == "radius" || kind == "type" || kind == "space") {
      float number;
      if (!ReadNumberList(value, &number, 1))
        throw ArgumentError(where("value") + " must be a number");
    } else {
      throw ArgumentError(file.string() + ":" +
                          std::to_string(LineOf(buffer, node.offset_debug())) +
                          ": unknown theme entry <" + kind + ">");
    }
    // A radius entry named card is stored under radius.card, the key that Value and Number take.
    // GetColor adds its prefix itself.
    theme.Set(kind + "." + name, value);
  }
  return theme;
}

std::optional<std::string> Theme::Value(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

Color Theme::GetColor(std::string_view name) const {
  const auto value = Value("color." + std::string(name));
  if (!value) throw MissingObjectError("The theme has no colour \"" + std::string(name) + "\"");
  const auto color = Color::Parse(*value);
  if (!color)
    throw ArgumentError("The theme's colour \"" + std::string(name) + "\" is not a colour");
  return *color;
}

float Theme::Number(std::string_view key) const {
  const auto value = Value(key);
  if (!value) throw MissingObjectError("The theme has no value \"" + std::string(key) + "\"");
  float number = 0;
  ReadNumberList(*value, &number, 1);
  return number;
}

// The sprite must not be null, since its name is read. The name is copied for the key, so the
// sprite keeps its own.
void Theme::AddSprite(SpritePtr sprite) {
  auto name = sprite->name;
  sprites_[std::move(name)] = std::move(sprite);
}

SpritePtr Theme::FindSprite(std::string_view nameOrPath) const {
  if (auto found = sprites_.find(nameOrPath); found != sprites_.end()) return found->second;
  // This sprite is not stored, so two calls with the same unknown name return two separate
  // objects.
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::string(nameOrPath);
  sprite->path = std::string(nameOrPath);
  return sprite;
}

}  // namespace qm::ui

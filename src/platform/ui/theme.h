#pragma once

// The one look of every window: named colours, corner radii, type sizes and spacings, and the
// sprites with their nine-slice borders, read from `ui/theme.xml` in the resources. Templates
// refer to them as "$color.primary", "$radius.card", "$type.body", "$space.m", and to sprites by
// name. Main thread.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/color.h"
#include "platform/ui/sprite.h"

namespace qm::ui {

class Theme {
 public:
  // Reads a theme file; throws `ArgumentError` naming the file and line of a bad entry.
  static Theme Load(const std::filesystem::path& file);

  // The text of "$kind.name", or none when the theme has no such value.
  std::optional<std::string> Value(std::string_view key) const;
  Color GetColor(std::string_view name) const;  // throws `MissingObjectError`
  float Number(std::string_view key) const;     // "radius.card", "type.body"
  // A named sprite, or one made from a resource path (size 24 x 24, no borders).
  SpritePtr FindSprite(std::string_view nameOrPath) const;

  void Set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  void AddSprite(SpritePtr sprite);

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, SpritePtr, std::less<>> sprites_;
};

}  // namespace qm::ui

/*
 * Fills a map of sprites by name, either from the SVG and PNG files of a folder or from an XML
 * list. The folder is tried first, so it hides a list of the same name. Lookups afterwards use the
 * map alone and read no files.
 */
#include "platform/ui/sprite_atlas.h"

#include <filesystem>
#include <pugixml.hpp>

#include "platform/base/errors.h"
#include "platform/ui/number_list.h"
#include "platform/ui/template_loader.h"

namespace qm::ui {

std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(std::string_view path) {
  const auto& folder = TemplateLoader::Current().ResourceFolder();
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->path_ = std::string(path);
  const auto directory = folder / std::string(path);
  const auto list = folder / (std::string(path) + ".xml");
  std::error_code code;
  // Given an error code, is_directory answers false for a path that does not exist instead of
  // throwing, and loading goes on to the list.
  if (std::filesystem::is_directory(directory, code)) {
    for (const auto& entry : std::filesystem::directory_iterator(directory, code)) {
      const auto extension = entry.path().extension();
      if (extension != ".svg" && extension != ".png") continue;
      auto sprite = std::make_shared<Sprite>();
      // The file "ui/sprites/check.svg" becomes the sprite "check". Files with the same stem share
      // one entry, and the one read later replaces the earlier.
      sprite->name = entry.path().stem().string();
      sprite->path = std::string(path) + "/" + entry.path().filename().string();
      atlas->sprites_[sprite->name] = std::move(sprite);
    }
    return atlas;
  }
  pugi::xml_document document;
  const auto result = document.load_file(list.c_str());
  // Only an absent file counts as "no such atlas"; a list that exists but cannot be parsed is
  // reported as a bad argument below.
  if (result.status == pugi::status_file_not_found) {
    throw MissingObjectError("There is no sprite atlas \"" + std::string(path) + "\" in " +
                             folder.string());
  }
  if (!result) throw ArgumentError(list.string() + ": " + result.description());
  for (const auto& node : document.child("atlas").children("sprite")) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = node.attribute("name").value();
    sprite->path = node.attribute("path").value();
    if (sprite->name.empty() || sprite->path.empty()) {
      throw ArgumentError(list.string() + ": a sprite needs a name and a path");
    }
    float size[2];
    // The size is optional: when it is absent or cannot be read, the sprite keeps its default of
    // 24 by 24.
    if (auto attribute = node.attribute("size");
        attribute && ReadNumberList(attribute.value(), size, 2)) {
      sprite->size = {size[0], size[1]};
    }
    float border[4];
    if (auto attribute = node.attribute("border")) {
      if (!ReadNumberList(attribute.value(), border, 4)) {
        throw ArgumentError(list.string() + ": sprite \"" + sprite->name +
                            "\": border must be four numbers");
      }
      sprite->border = {border[0], border[1], border[2], border[3]};
    }
    atlas->sprites_[sprite->name] = std::move(sprite);
  }
  return atlas;
}

SpritePtr SpriteAtlas::GetSprite(std::string_view name) const {
  // The map's std::less<> allows a search by string_view without building a string.
  const auto found = sprites_.find(name);
  return found == sprites_.end() ? nullptr : found->second;
}

std::vector<std::string> SpriteAtlas::SpriteNames() const {
  std::vector<std::string> names;
  // The map is ordered, so the names come out sorted.
  for (const auto& [name, sprite] : sprites_)
    names.push_back(name);
  return names;
}

}  // namespace qm::ui

#pragma once

// Resources by path: the templates, sprites and text tables under one root folder, looked up by
// a path such as "Prefabs/SDKCanvas" with or without its extension. Nothing outside the root is
// ever read: a path that climbs out is refused, and so is a file that a link places outside.
//
// A runtime slot: `Resources::Current()`. Any thread. The embedder sets the root; by default it is
// the project's "resources" folder.

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {
class Runtime;
}

namespace qm::files {

class Resources {
 public:
  // The extensions that a text resource may have, tried in this order.
  static constexpr std::array<std::string_view, 8> kTextExtensions = {
      ".txt", ".json", ".bytes", ".xml", ".csv", ".tsv", ".html", ".md"};

  explicit Resources(Runtime& runtime);
  Resources();
  static Resources& Current();
  static std::filesystem::path DefaultRoot();

  void SetRoot(std::filesystem::path root);
  std::filesystem::path Root() const;

  // The file of `path`: the path itself when it names a file, else the path with the first of
  // `extensions` that names one. None when there is no such file. Throws `PathError` for a path
  // that is absolute or leaves the root.
  std::optional<std::filesystem::path> Locate(
      std::string_view path, std::initializer_list<std::string_view> extensions = {}) const;

  // A text resource, with a leading byte-order mark dropped; none when it does not exist.
  std::optional<std::string> ReadText(std::string_view path) const;
  std::optional<std::vector<std::uint8_t>> ReadBytes(
      std::string_view path, std::initializer_list<std::string_view> extensions = {}) const;

 private:
  std::optional<std::filesystem::path> LocateAny(
      std::string_view path, std::span<const std::string_view> extensions) const;

  mutable std::mutex mutex_;
  std::filesystem::path root_;
};

}  // namespace qm::files

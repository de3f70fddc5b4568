/*
 * Turns a resource path into a file on disk below one root folder and reads it. Lookups end in
 * `LocateAny`, which copies the root, joins the path to it with `ResolveInside`, then tries the
 * bare path and each extension in turn. The two readers load whatever file it settles on. The
 * mutex guards the root alone, so no disk access happens while it is held.
 */
#include "platform/files/resources.h"

#include "platform/base/runtime.h"
#include "platform/files/file_error.h"
#include "platform/files/file_reader.h"
#include "platform/files/safe_path.h"

#ifndef QM_RESOURCE_DIR
#define QM_RESOURCE_DIR "resources"
#endif

namespace qm::files {

namespace fs = std::filesystem;

Resources::Resources() : root_(DefaultRoot()) {}

Resources::Resources(Runtime&) : Resources() {}

Resources& Resources::Current() {
  return Runtime::Current().Get<Resources>();
}

fs::path Resources::DefaultRoot() {
  return QM_RESOURCE_DIR;
}

void Resources::SetRoot(fs::path root) {
  std::lock_guard lock(mutex_);
  root_ = std::move(root);
}

fs::path Resources::Root() const {
  std::lock_guard lock(mutex_);
  return root_;
}

std::optional<fs::path> Resources::Locate(
    std::string_view path, std::initializer_list<std::string_view> extensions) const {
  // The span only borrows the list's array, which outlives this call, so nothing may keep it
  // afterwards.
  return LocateAny(path, std::span(extensions.begin(), extensions.size()));
}

std::optional<fs::path> Resources::LocateAny(std::string_view path,
                                             std::span<const std::string_view> extensions) const {
  // One copy serves the whole lookup, so a `SetRoot` on another thread cannot mix two roots in one
  // answer.
  const fs::path root = Root();
  const fs::path base = ResolveInside(root, path);
  // An empty path, "." or "a/.." resolves to the root itself. Adding an extension to that would
  // name a sibling of the root: "resources" would become "resources.txt".
  if (base == root) return std::nullopt;
  std::error_code error;
  const fs::path realRoot = fs::weakly_canonical(root, error);
  const auto inside = [&](const fs::path& candidate) {
    std::error_code ignored;
    if (!fs::is_regular_file(candidate, ignored)) return false;
    // A link may point anywhere; only what really lies under the root is served.
    return IsInside(realRoot, fs::weakly_canonical(candidate, ignored));
  };
  if (inside(base)) return base;
  for (const auto extension : extensions) {
    fs::path candidate = base;
    // `+=` adds to the last name without a separator, so "Prefabs/SDKCanvas" with ".json" gives
    // "Prefabs/SDKCanvas.json". An extension already there stays: "a.txt" becomes "a.txt.json".
    candidate += extension;
    if (inside(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::ReadText(std::string_view path) const {
  const auto file = LocateAny(path, kTextExtensions);
  if (!file) return std::nullopt;
  return ReadFileText(*file);
}

std::optional<std::vector<std::uint8_t>> Resources::ReadBytes(
    std::string_view path, std::initializer_list<std::string_view> extensions) const {
  const auto file = LocateAny(path, std::span(extensions.begin(), extensions.size()));
  if (!file) return std::nullopt;
  return ReadFileBytes(*file);
}

}  // namespace qm::files

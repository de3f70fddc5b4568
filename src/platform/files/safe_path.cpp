/*
 * Checks where a path leads, in two ways. `ResolveInside` and `IsInside` work on the spelling
 * alone and never touch the disk; `PassesThroughLink` and `LandsIn` ask the disk about links as
 * they stand at the call. `WritesInside` joins both kinds, the spelling first.
 */
#include "platform/files/safe_path.h"

#include <string>

#include "platform/files/file_error.h"
#include "platform/text/utf.h"

namespace qm::files {

namespace fs = std::filesystem;

std::string QuotedPath(std::string_view path) {
  if (!text::IsPrintableText(path)) return "(a path that is not printable text)";
  return "\"" + std::string(path) + "\"";
}

fs::path ResolveInside(const fs::path& root, std::string_view relative) {
  // System calls end a name at its first NUL, so the file opened would differ from the path
  // checked here.
  if (relative.find('\0') != std::string_view::npos) {
    throw PathError("path " + QuotedPath(relative.substr(0, relative.find('\0'))) +
                    " holds a NUL character after these bytes");
  }
  const fs::path given(relative);
  // Joining a path that has a root of its own can discard `root` altogether, so this must come
  // before the join.
  if (given.has_root_directory() || given.has_root_name()) {
    throw PathError("path " + QuotedPath(relative) +
                    " is absolute where a relative one is expected");
  }
  const fs::path normal = given.lexically_normal();
  if (normal.empty() || normal == ".") return root;
  // Normalising leaves a ".." in front only when the path climbs out: "a/../b" becomes "b" and
  // passes, "a/../../b" becomes "../b" and is refused.
  if (*normal.begin() == "..") {
    throw PathError("path " + QuotedPath(relative) + " climbs out of its folder");
  }
  return root / normal;
}

bool PassesThroughLink(const fs::path& root, const fs::path& target) {
  const fs::path relative = target.lexically_relative(root);
  fs::path walk = root;
  for (const auto& part : relative) {
    walk /= part;
    std::error_code error;
    // `symlink_status` looks at the link itself; `status` would follow it and never report one.
    const auto status = fs::symlink_status(walk, error);
    if (error || !fs::exists(status)) return false;  // nothing further exists yet
    if (fs::is_symlink(status)) return true;
  }
  return false;
}

bool IsInside(const fs::path& folder, const fs::path& path) {
  const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  // The result is empty when the two cannot be related, such as an absolute path and a relative
  // one. Equal paths give ".", which counts as inside.
  if (relative.empty()) return false;
  return *relative.begin() != "..";
}

bool WritesInside(const fs::path& root, const fs::path& target) {
  // The order matters: the link walk steps down from `root` part by part, which has meaning only
  // for a target below it.
  return IsInside(root, target) &&
         !PassesThroughLink(root.lexically_normal(), target.lexically_normal());
}

bool LandsIn(const fs::path& folder, const fs::path& target) {
  std::error_code error;
  const fs::path place = fs::weakly_canonical(folder, error);
  if (error) return true;
  const fs::path landing = fs::weakly_canonical(target, error);
  if (error) return true;
  return landing == place || IsInside(place, landing);
}

}  // namespace qm::files

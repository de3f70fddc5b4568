#pragma once

// Joins outside names (device paths, resource paths, archive entries) to a root folder so that
// the result can never lie outside it. Any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace qm::files {

// `root` joined with `relative`, lexically normalised. Throws `PathError` naming `relative` when
// it is absolute, holds a NUL, or climbs above `root` with "..".
std::filesystem::path ResolveInside(const std::filesystem::path& root, std::string_view relative);

// True when some folder between `root` (exclusive) and `target` (inclusive), as it exists on
// disk now, is a symbolic link: writing through it could land outside `root`.
bool PassesThroughLink(const std::filesystem::path& root, const std::filesystem::path& target);

// `path` in double quotes for an error text, or "(a path that is not printable text)" when it
// holds control bytes or invalid UTF-8, so that no stray byte reaches a log line.
std::string QuotedPath(std::string_view path);

// True when `path` lies in `folder` or below it, compared lexically after normalisation.
bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& path);

// True when a write to `target` stays in `root`: `target` lies below `root` once normalised, and
// no folder (nor the file itself) between them is a symbolic link as the disk stands now.
bool WritesInside(const std::filesystem::path& root, const std::filesystem::path& target);

// True when `target`, with every link on its way that exists now followed, is `folder` or lies
// below it (followed too): where a write to it would land, however the path is spelled. A path
// whose links cannot be followed counts as landing there.
bool LandsIn(const std::filesystem::path& folder, const std::filesystem::path& target);

}  // namespace qm::files

#pragma once

// Unpacks a zip archive into a folder. Entries are streamed to disk in pieces, never read whole.
// An entry whose path would leave the folder ("../", an absolute path, or a path through a
// symbolic link already in the folder) stops the unpack with an error naming the entry; so does
// a damaged entry. Blocking: callers run it on a worker thread. Pair it with `StagingFolder` so
// that a failed unpack leaves the target as it was.

#include <filesystem>
#include <functional>
#include <stop_token>

#include "platform/archive/zip_reader.h"

namespace qm::archive {

struct UnzipOptions {
  // Whether to write an entry; all when empty.
  std::function<bool(const ZipEntry&)> accept = {};
  // Called after each entry is written, for progress (sizes are in the entry).
  std::function<void(const ZipEntry&)> written = {};
  // False: a file entry's folder must already exist (made by a folder entry before it), else
  // the entry fails with `Io`.
  bool createFolders = true;
  // Stops between pieces with `ArchiveError` of kind `Cancelled`.
  std::stop_token stop = {};
};

// Creates `folder` when missing. Entries with an empty name are skipped. Files are private to
// their owner. Throws `ArchiveError`; entries written before the failure stay.
void Unzip(ZipReader& archive, const std::filesystem::path& folder,
           const UnzipOptions& options = {});

// The path below `folder` where `entry` goes. Throws `ArchiveError` of kind `UnsafeEntry`.
std::filesystem::path EntryTarget(const ZipReader& archive, const ZipEntry& entry,
                                  const std::filesystem::path& folder);

}  // namespace qm::archive

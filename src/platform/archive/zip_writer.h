#pragma once

// Writes a new zip archive: files (streamed from disk), bytes, and folder entries, each with its
// modification time, deflated at the chosen level (6 by default) and, with a password,
// encrypted with AES-256. The archive appears whole at `Commit`, or not at all. One thread uses a
// writer at a time; the work is blocking.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/crypto/bytes.h"

struct zip;

namespace qm::archive {

struct ZipWriteOptions {
  int level = 6;
  std::optional<std::string> password = {};  // none or empty: not encrypted
};

class ZipWriter {
 public:
  // Throws `ArchiveError` of kind `Io`.
  explicit ZipWriter(std::filesystem::path file, ZipWriteOptions options = {});
  // Discards the archive unless `Commit` succeeded.
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // `name` is the entry's path in the archive, with "/" between folders. Each throws
  // `ArchiveError` naming the entry; a missing file is `Io`.
  void AddFile(const std::string& name, const std::filesystem::path& source,
               std::chrono::sys_seconds modified);
  void AddBytes(const std::string& name, crypto::ByteView data, std::chrono::sys_seconds modified);
  // A folder entry; a "/" is added to `name` when it lacks one.
  void AddFolder(const std::string& name, std::chrono::sys_seconds modified);

  // Compresses and writes everything; the files added are read now. An archive without entries
  // is written as an empty archive. Throws `ArchiveError`.
  void Commit();

  const std::filesystem::path& File() const { return file_; }

 private:
  void Configure(long long index, const std::string& name, std::chrono::sys_seconds modified,
                 bool compress);

  std::filesystem::path file_;
  ZipWriteOptions options_;
  zip* archive_ = nullptr;
  std::size_t entries_ = 0;
};

}  // namespace qm::archive

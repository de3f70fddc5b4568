#pragma once

// Replaces a file whole, so that a reader or a crash sees either the old file or the new one,
// never half of it. The new content goes to a temporary sibling, is flushed to disk and is then
// renamed over the target. The file is private to its owner (mode 0600). The temporary file is
// locked while it is open; `RemoveStaleTemporaries` clears those of writers that were killed.
//
// One thread uses an `AtomicFile` at a time. Writing is blocking: callers on the main thread keep
// to small files.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::files {

class AtomicFile {
 public:
  // Creates the target's folder when missing and opens the temporary sibling. Throws `FileError`.
  explicit AtomicFile(std::filesystem::path target);
  // Removes the temporary file unless `Commit` succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  void Write(std::string_view text);
  // Flushes and renames the temporary file over the target. Throws `FileError`; the target is
  // then untouched.
  void Commit();

  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& TemporaryPath() const { return temporary_; }

 private:
  void Discard() noexcept;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int descriptor_ = -1;
  bool committed_ = false;
};

// Deletes the temporary siblings of `target` that a killed writer left behind. A writer holds a
// lock on its temporary file while it is open, so one still being written is left alone.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// Replaces `target` whole with `contents` through an `AtomicFile`.
void ReplaceFile(const std::filesystem::path& target, std::string_view contents);
void ReplaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> contents);

}  // namespace qm::files

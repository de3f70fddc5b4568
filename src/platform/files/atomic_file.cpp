/*
 * Writes new content to a randomly named hidden file beside the target and renames it into place.
 * The constructor opens and locks that file, `Write` appends to it, and `Commit` closes and
 * renames it; once the descriptor is closed, both throw. `committed_` tells the destructor whether
 * to unlink the temporary file. The cleanup of leftovers finds them by the name prefix that the
 * constructor uses.
 */
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/file_error.h"
#include "platform/files/temporary_name.h"

namespace qm::files {

namespace fs = std::filesystem;

namespace {

// A target "save.json" gives ".save.json.tmp-".
std::string TemporaryPrefix(const fs::path& target) {
  return "." + target.filename().string() + ".tmp-";
}

std::string ErrorText(int error) {
  return std::strerror(error);
}

// Makes a rename durable. Best effort: some file systems refuse to sync a folder.
void SyncFolder(const fs::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target)) {
  if (target_.filename().empty()) throw FileError(target_, "is not a file path");
  std::error_code error;
  if (target_.has_parent_path()) fs::create_directories(target_.parent_path(), error);
  if (error) throw FileError(target_.parent_path(), "cannot create folder: " + error.message());
  for (int attempt = 0; attempt < 8 && descriptor_ < 0; ++attempt) {
    temporary_ = target_;
    temporary_.replace_filename(TemporaryPrefix(target_) + RandomNameSuffix());
    // `O_EXCL` refuses a name that exists, so no other writer's file is opened. A taken name draws
    // a new suffix, up to eight tries; another error ends the loop at once.
    descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor_ < 0 && errno != EEXIST) break;
  }
  if (descriptor_ < 0)
    throw FileError(target_, "cannot create temporary file: " + ErrorText(errno));
  // Released by the kernel however the process ends, so a held lock means a live writer.
  ::flock(descriptor_, LOCK_EX | LOCK_NB);
}

AtomicFile::~AtomicFile() {
  if (!committed_) Discard();
}

void AtomicFile::Discard() noexcept {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  // Separate from the descriptor test: when closing or renaming failed in `Commit`, the descriptor
  // is already -1 but the file may still be there.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::Write(std::span<const std::uint8_t> bytes) {
  if (descriptor_ < 0) throw FileError(target_, "is not open for writing");
  const std::uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor_, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FileError(target_, "cannot write: " + ErrorText(errno));
    }
    // A write may take only part: of 10 bytes, 6 written moves `next` on by 6 and leaves `left` at
    // 4.
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}

void AtomicFile::Write(std::string_view text) {
  Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void AtomicFile::Commit() {
  if (descriptor_ < 0) throw FileError(target_, "is not open for writing");
  // Must come before the rename, or a power loss could leave the target's name on content that
  // never reached the disk.
  if (::fsync(descriptor_) != 0) throw FileError(target_, "cannot flush: " + ErrorText(errno));
  const int closed = ::close(descriptor_);
  // Cleared before the result is checked, so that the destructor does not close the same number
  // again after a failure.
  descriptor_ = -1;
  if (closed != 0) throw FileError(target_, "cannot close: " + ErrorText(errno));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw FileError(target_, "cannot replace: " + ErrorText(errno));
  }
  committed_ = true;
  SyncFolder(target_.has_parent_path() ? target_.parent_path() : fs::path("."));
}

void RemoveStaleTemporaries(const fs::path& target) {
  const auto folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const auto prefix = TemporaryPrefix(target);
  std::error_code error;
  // A missing folder sets `error`, so the loop does not run and nothing is thrown for it.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const auto& path = entry->path();
    if (!path.filename().string().starts_with(prefix)) continue;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) continue;
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(descriptor);
  }
}

void ReplaceFile(const fs::path& target, std::string_view contents) {
  AtomicFile file(target);
  file.Write(contents);
  file.Commit();
}

void ReplaceFile(const fs::path& target, std::span<const std::uint8_t> contents) {
  AtomicFile file(target);
  file.Write(contents);
  file.Commit();
}

}  // namespace qm::files

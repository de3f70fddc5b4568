#include "platform/archive/unzip.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/archive/archive_error.h"
#include "platform/files/file_error.h"
#include "platform/files/safe_path.h"

namespace qm::archive {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPiece = 64 * 1024;

// Closes the descriptor on every path out.
struct Descriptor {
  int value = -1;
  ~Descriptor() {
    if (value >= 0) ::close(value);
  }
};

[[noreturn]] void Unsafe(const ZipReader& archive, const ZipEntry& entry, const std::string& why) {
  throw ArchiveError(ArchiveErrorKind::UnsafeEntry,
                     archive.Name() + ": entry \"" + entry.name + "\" " + why);
}

void WriteEntry(ZipReader& archive, const ZipEntry& entry, const fs::path& target,
                const UnzipOptions& options) {
  const auto label = archive.Name() + ": entry \"" + entry.name + "\"";
  auto stream = archive.OpenEntry(entry);
  Descriptor file;
  // No link is followed at the last step either: the check above saw the folders only as they
  // were then.
  file.value = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file.value < 0) {
    throw ArchiveError(ArchiveErrorKind::Io,
                       label + ": cannot write " + target.string() + ": " + std::strerror(errno));
  }
  std::vector<std::uint8_t> piece(kPiece);
  while (true) {
    if (options.stop.stop_requested()) {
      throw ArchiveError(ArchiveErrorKind::Cancelled, label + ": unpacking stopped");
    }
    const std::size_t got = stream.Read(piece);
    if (got == 0) break;
    std::size_t done = 0;
    while (done < got) {
      const ssize_t wrote = ::write(file.value, piece.data() + done, got - done);
      if (wrote < 0) {
        if (errno == EINTR) continue;
        throw ArchiveError(ArchiveErrorKind::Io, label + ": cannot write " + target.string() +
                                                     ": " + std::strerror(errno));
      }
      done += static_cast<std::size_t>(wrote);
    }
  }
  if (::close(std::exchange(file.value, -1)) != 0) {
    throw ArchiveError(ArchiveErrorKind::Io,
                       label + ": cannot write " + target.string() + ": " + std::strerror(errno));
  }
}

}  // namespace

fs::path EntryTarget(const ZipReader& archive, const ZipEntry& entry, const fs::path& folder) {
  // Archives made on Windows may separate folders with "\".
  std::string name = entry.name;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.starts_with('/') || (name.size() >= 2 && name[1] == ':')) {
    Unsafe(archive, entry, "has an absolute path");
  }
  fs::path target;
  try {
    target = files::ResolveInside(folder, name);
  } catch (const files::PathError&) {
    Unsafe(archive, entry, "climbs out of the folder");
  }
  if (target == folder) Unsafe(archive, entry, "names the folder itself");
  if (files::PassesThroughLink(folder, target)) {
    Unsafe(archive, entry, "leads through a symbolic link");
  }
  return target;
}

void Unzip(ZipReader& archive, const fs::path& folder, const UnzipOptions& options) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    throw ArchiveError(ArchiveErrorKind::Io,
                       folder.string() + ": cannot create folder: " + error.message());
  }
  for (const auto& entry : archive.Entries()) {
    if (entry.name.empty()) continue;
    if (options.accept && !options.accept(entry)) continue;
    const fs::path target = EntryTarget(archive, entry, folder);
    const fs::path made = entry.isFolder ? target : target.parent_path();
    if (entry.isFolder || options.createFolders) fs::create_directories(made, error);
    if (error) {
      throw ArchiveError(ArchiveErrorKind::Io, archive.Name() + ": entry \"" + entry.name +
                                                   "\": cannot create " + made.string() + ": " +
                                                   error.message());
    }
    if (!entry.isFolder) WriteEntry(archive, entry, target, options);
    if (options.written) options.written(entry);
  }
}

}  // namespace qm::archive

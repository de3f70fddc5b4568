/*
 * Gathers entries for a new zip archive in a libzip handle and writes them out together. Each add
 * method creates an entry, then passes its index to `Configure`, which counts it and sets its
 * time, compression and encryption. `Commit` closes the handle, and only then does libzip read the
 * sources and write the file; an archive without entries takes a separate path. A handle that is
 * still open at destruction is discarded.
 */
#include "platform/archive/zip_writer.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/archive/archive_error.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_error.h"

namespace qm::archive {

namespace fs = std::filesystem;

namespace {

// The library's last error, for the entry `name` of `file`.
[[noreturn]] void ThrowEntryError(zip_t* archive, const fs::path& file, const std::string& name) {
  throw ArchiveError(ArchiveErrorKind::Io, file.string() + ": entry \"" + name +
                                               "\": " + zip_error_strerror(zip_get_error(archive)));
}

// Adds `data` as the file entry `name` and answers its index; the archive owns `data` once it is
// added, and it is freed here when it is not.
zip_int64_t AddSource(zip_t* archive, const fs::path& file, const std::string& name,
                      zip_source_t* data) {
  // With `ZIP_FL_OVERWRITE` a second file entry of the same name replaces the first instead of
  // failing. A null `data` means the source could not be made, and the reason is already in
  // `archive`.
  const zip_int64_t index =
      data ? zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
  if (index < 0) {
    if (data) zip_source_free(data);
    ThrowEntryError(archive, file, name);
  }
  return index;
}

}  // namespace

ZipWriter::ZipWriter(fs::path file, ZipWriteOptions options)
    : file_(std::move(file)), options_(std::move(options)) {
  int code = 0;
  // `ZIP_TRUNCATE` ignores what an existing file holds, but that file stays in place until the
  // archive is closed.
  archive_ = zip_open(file_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive_) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ArchiveError(ArchiveErrorKind::Io, file_.string() + ": cannot create: " + text);
  }
}

ZipWriter::~ZipWriter() {
  if (archive_) zip_discard(archive_);
}

void ZipWriter::Configure(long long index, const std::string& name,
                          std::chrono::sys_seconds modified, bool compress) {
  ++entries_;
  const auto at = static_cast<zip_uint64_t>(index);
  // Each step runs only if the one before succeeded, so the library's last error belongs to the
  // step that failed. Folders come with `compress` false and so are neither deflated nor
  // encrypted, even when a password is set.
  bool ok = zip_file_set_mtime(archive_, at,
                               static_cast<time_t>(modified.time_since_epoch().count()), 0) == 0;
  if (ok && compress) {
    ok = zip_set_file_compression(archive_, at, ZIP_CM_DEFLATE,
                                  static_cast<zip_uint32_t>(options_.level)) == 0;
  }
  if (ok && compress && options_.password && !options_.password->empty()) {
    // AES only: the traditional scheme is weak, and this library writes it with a check byte
    // that does not match a set modification time.
    ok = zip_file_set_encryption(archive_, at, ZIP_EM_AES_256, options_.password->c_str()) == 0;
  }
  if (!ok) ThrowEntryError(archive_, file_, name);
}

void ZipWriter::AddFile(const std::string& name, const fs::path& source,
                        std::chrono::sys_seconds modified) {
  std::error_code error;
  if (!fs::is_regular_file(source, error)) {
    throw ArchiveError(ArchiveErrorKind::Io, file_.string() + ": entry \"" + name + "\": " +
                                                 source.string() + " is not a readable file");
  }
  // Start 0 and length -1 stand for the whole file. Its contents are read at `Commit`, so it must
  // stay in place until then.
  zip_source_t* data = zip_source_file(archive_, source.c_str(), 0, -1);
  Configure(AddSource(archive_, file_, name, data), name, modified, true);
}

void ZipWriter::AddBytes(const std::string& name, crypto::ByteView bytes,
                         std::chrono::sys_seconds modified) {
  // libzip frees the copy once the archive is written.
  void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
  // One byte is requested for empty data because `malloc(0)` may return null, which would pass for
  // lack of memory here.
  if (!copy) throw ArchiveError(ArchiveErrorKind::Io, "out of memory for entry \"" + name + "\"");
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  zip_source_t* data = zip_source_buffer(archive_, copy, bytes.size(), 1);
  // The source owns `copy` only if it was created; otherwise it is still ours to free.
  if (!data) std::free(copy);
  Configure(AddSource(archive_, file_, name, data), name, modified, true);
}

void ZipWriter::AddFolder(const std::string& name, std::chrono::sys_seconds modified) {
  const std::string folder = name.ends_with('/') ? name : name + "/";
  // No overwrite flag here, unlike for files: adding a folder that the archive already has fails.
  const zip_int64_t index = zip_dir_add(archive_, folder.c_str(), ZIP_FL_ENC_UTF_8);
  if (index < 0) ThrowEntryError(archive_, file_, folder);
  Configure(index, folder, modified, false);
}

void ZipWriter::Commit() {
  if (!archive_) throw ArchiveError(ArchiveErrorKind::Io, file_.string() + ": already written");
  if (entries_ == 0) {
    // The library writes no file at all for an archive without entries.
    zip_discard(std::exchange(archive_, nullptr));
    // Four bytes are given, and the language sets the other 18 to zero.
    static constexpr std::uint8_t kEmptyArchive[22] = {'P', 'K', 5, 6};
    try {
      files::ReplaceFile(file_, kEmptyArchive);
    } catch (const files::FileError& failure) {
      throw ArchiveError(ArchiveErrorKind::Io, failure.what());
    }
    return;
  }
  // A failed `zip_close` leaves the handle open, so its error can still be read and the destructor
  // discards it.
  if (zip_close(archive_) != 0) {
    const std::string text = zip_error_strerror(zip_get_error(archive_));
    throw ArchiveError(ArchiveErrorKind::Io, file_.string() + ": cannot write: " + text);
  }
  // A successful close has freed the handle. Null keeps the destructor away from it and makes a
  // second `Commit` throw.
  archive_ = nullptr;
}

}  // namespace qm::archive

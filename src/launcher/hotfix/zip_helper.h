#pragma once

// Packs files and folders into zip archives and unpacks them, with an optional password and
// optional callbacks. Blocking: the launcher runs it on a pool thread; a callback runs on the
// thread that called. Entries are streamed, never held whole; an entry that would land outside
// the output folder fails the unpack. Folders inside the output are made only from the
// archive's folder entries, so a file entry needs its folder's entry before it.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive/zip_reader.h"

namespace qm::archive {
class ZipWriter;
}

namespace Builtin::Common {

class ZipHelper {
 public:
  // What an unpack tells its caller. `OnPreUnzip` answers whether to write the entry.
  class UnzipCallback {
   public:
    virtual ~UnzipCallback() = default;
    virtual bool OnPreUnzip(const qm::archive::ZipEntry&) { return true; }
    virtual void OnPostUnzip(const qm::archive::ZipEntry&) {}
    virtual void OnFinished(bool) {}
  };

  // An entry being packed: its name in the archive ("dir/file", a folder's ends with "/").
  struct ZipEntry {
    std::string name;
    bool isFolder = false;
    std::int64_t size = 0;
  };

  class ZipCallback {
   public:
    virtual ~ZipCallback() = default;
    virtual bool OnPreZip(const ZipEntry&) { return true; }
    virtual void OnPostZip(const ZipEntry&) {}
    virtual void OnFinished(bool) {}
  };

  // An archive being written, for a caller that adds items itself with `ZipFile` and
  // `ZipDirectory` (`Zip` makes one of its own): a new archive at `outputPathName`, a host path,
  // deflated at level 6 and AES-encrypted with a non-empty `password`. The archive appears whole
  // when `Finish` succeeds; one dropped unfinished leaves nothing behind.
  class ZipOutputStream {
   public:
    // Throws `qm::archive::ArchiveError` when the archive cannot be created.
    explicit ZipOutputStream(const std::filesystem::path& outputPathName,
                             const std::string& password = {});
    ~ZipOutputStream();
    ZipOutputStream(const ZipOutputStream&) = delete;
    ZipOutputStream& operator=(const ZipOutputStream&) = delete;

    // Compresses and writes everything added; the files are read now. False, logged, when the
    // archive cannot be written or was finished before.
    bool Finish();

   private:
    friend class ZipHelper;
    std::unique_ptr<qm::archive::ZipWriter> writer_;
  };

  // Paths here are host paths. All return true on success; a failure is logged.
  static bool UnzipFile(const std::filesystem::path& filePathName,
                        const std::filesystem::path& outputPath, const std::string& password = {},
                        UnzipCallback* unzipCallback = nullptr);
  static bool UnzipFile(const std::vector<std::uint8_t>* fileBytes,
                        const std::filesystem::path& outputPath, const std::string& password = {},
                        UnzipCallback* unzipCallback = nullptr);
  // The archive read from a seekable stream, which stays the caller's.
  static bool UnzipFile(std::istream* inputStream, const std::filesystem::path& outputPath,
                        const std::string& password = {}, UnzipCallback* unzipCallback = nullptr);

  // A new archive at `outputPathName` holding each file or folder (recursively) at its top
  // level, deflated at level 6, AES-encrypted with a non-empty `password`. Nothing is left at
  // `outputPathName` on failure.
  static bool Zip(const std::vector<std::filesystem::path>& fileOrDirectoryArray,
                  const std::filesystem::path& outputPathName, const std::string& password = {},
                  ZipCallback* zipCallback = nullptr);
  // Adds one file as `parentRelPath`/<its name>.
  static bool ZipFile(const std::filesystem::path& filePathName, const std::string& parentRelPath,
                      ZipOutputStream& zipOutputStream, ZipCallback* zipCallback = nullptr);
  // Adds a folder entry and the folder's contents below `parentRelPath`/<its name>/; false when
  // any file or sub-folder failed.
  static bool ZipDirectory(const std::filesystem::path& path, const std::string& parentRelPath,
                           ZipOutputStream& zipOutputStream, ZipCallback* zipCallback = nullptr);
};

}  // namespace Builtin::Common

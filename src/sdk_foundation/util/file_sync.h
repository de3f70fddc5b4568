#pragma once

// Mirrors a folder that a remote manifest describes into a folder below the persistent data
// folder: the manifest ("manifest.json", remotely and locally) lists each file's path and MD5;
// files whose MD5 differs (ignoring case) are downloaded, files it no longer lists are deleted.
// A download goes to "<file>_2" and replaces the file only when it has the listed MD5, so a
// failed one keeps the old copy. Paths that are absolute, climb out of the folder or lead through a
// symbolic link below it are refused. Each segment of a path is percent-encoded in its address.
//
// Any thread. Tasks answer on pool or HTTP threads; the per-file downloads run at once.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/task.h"
#include "platform/json/fields.h"
#include "platform/text/enum_names.h"

namespace ZaraDuz::Util {

enum class FileSyncResult { UpToDate = 0, Downloaded = 1, DownloadFailed = 2 };
QM_ENUM_NAMES(FileSyncResult, UpToDate, Downloaded, DownloadFailed)

struct FileEntry {
  std::string path;
  std::string md5;

  static constexpr auto kFields = qm::json::Fields(qm::json::Required("path", &FileEntry::path),
                                                   qm::json::Optional("md5", &FileEntry::md5))
                                      .Named("ZaraDuz.Util.FileSync.FileEntry");
};

struct Manifest {
  std::vector<FileEntry> files;

  static constexpr auto kFields = qm::json::Fields(qm::json::Required("files", &Manifest::files))
                                      .Named("ZaraDuz.Util.FileSync.Manifest");
};

class FileSync {
 public:
  // Local file path (a device path) -> what became of it.
  using SyncResult = std::map<std::string, FileSyncResult>;

  static constexpr std::string_view kManifestFile = "manifest.json";
  // The persistent data folder: the root of every local sync folder.
  static std::string kClientRootDir();

  // Fails only for a manifest that lists one file twice; download failures are results.
  static qm::Task<SyncResult> SyncFileWithServer(std::string remoteUrl, std::string syncFolder);
  // The local paths that were downloaded, in the result's order.
  static qm::Task<std::vector<std::string>> Refresh(std::string remoteUrl, std::string syncFolder);
  static bool IsSyncSuccessful(const SyncResult& result);

  static std::string Combine(std::string_view uri1, std::string_view uri2);
  static std::string Combine(std::string_view uri1, std::string_view uri2, std::string_view uri3);
};

}  // namespace ZaraDuz::Util

/*
 * Brings a local folder in line with a remote manifest in a fixed order: fetch and parse the
 * manifest, check each entry, delete unlisted files, then download what differs. The checks come
 * first because deletion relies on the set of accepted paths, and because a duplicate entry has to
 * fail the task before any listed file is touched. Outcomes are keyed by device path. An empty
 * result means that the manifest could not be fetched or parsed, or that it lists no files.
 */
#include "sdk_foundation/util/file_sync.h"

#include <filesystem>
#include <set>
#include <utility>

#include "platform/async/delay.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/engine/device_port.h"
#include "platform/files/device_files.h"
#include "platform/files/safe_path.h"
#include "platform/http/url.h"
#include "platform/json/binder.h"
#include "platform/text/strings.h"
#include "sdk_foundation/util/file_util.h"
#include "sdk_foundation/util/http_download.h"

namespace ZaraDuz::Util {
namespace fs = std::filesystem;
namespace {

// A leftover "_2" file from an interrupted run is normally not in the manifest, so the deletion
// pass of the next sync removes it.
constexpr std::string_view kSavedSuffix = "_2";

std::string Slashes(std::string_view path) {
  return qm::text::ReplaceAll(path, "\\", "/");
}

// A manifest path as it goes into an address: each segment percent-encoded, so that blanks,
// "%", "?" and "#" in a name are that name.
std::string EscapedPath(std::string_view path) {
  // Splitting first keeps the separators from being escaped: "a b/c#.txt" becomes
  // "a%20b/c%23.txt".
  auto segments = qm::text::Split(path, "/");
  for (auto& segment : segments)
    segment = qm::http::Url::Escape(segment);
  return qm::text::Join(segments, "/");
}

// What one manifest entry comes to.
struct Planned {
  std::string fileUrl;
  std::string localName;  // device path, the result's key
  std::string md5;
  bool refused = false;
};

// Takes the entry by value so that the coroutine owns it across its suspensions; `localName`
// inside refers to that copy.
qm::Task<std::pair<std::string, FileSyncResult>> DownloadFileIfMD5NotMatch(Planned entry) {
  co_await qm::SwitchToPool();
  const auto& localName = entry.localName;
  const auto current = FileUtil::GetMD5HashFromFile(localName);
  // A missing file has no digest, so it is never current, whatever the manifest lists.
  if (!current.empty() && qm::text::EqualsIgnoreCase(current, entry.md5)) {
    co_return std::pair(localName, FileSyncResult::UpToDate);
  }
  const auto saved = localName + std::string(kSavedSuffix);
  bool ok = co_await HttpDownload::Download(entry.fileUrl, saved, false, 2).ResumeAnywhere();
  // The download may resume on an HTTP thread; hashing and renaming belong on the pool.
  co_await qm::SwitchToPool();
  try {
    // An entry without an MD5 cannot be verified: it matches no digest above, so it is fetched on
    // each sync and accepted as received.
    if (ok && !entry.md5.empty()) {
      const auto received = FileUtil::GetMD5HashFromFile(saved);
      if (!qm::text::EqualsIgnoreCase(received, entry.md5)) {
        qm::Log::Error("[FileSync]" + saved + " has the MD5 " + received + ", not " + entry.md5);
        ok = false;
      }
    }
    if (ok) {
      // Both names lie in the same folder, so the rename replaces the old file in one step and a
      // reader does not meet a half-written one.
      fs::rename(FileUtil::HostPath(saved), FileUtil::HostPath(localName));
      qm::Log::Info("[FileSync]Http Download: " + localName);
      co_return std::pair(localName, FileSyncResult::Downloaded);
    }
    fs::remove(FileUtil::HostPath(saved));
  } catch (...) {
    // A disk error ends as this file's failure instead of an exception that would fail the whole
    // sync.
    qm::Log::Exception(std::current_exception(), "[FileSync]" + localName);
  }
  qm::Log::Info("[FileSync]download fail : " + saved);
  co_return std::pair(localName, FileSyncResult::DownloadFailed);
}

}  // namespace

std::string FileSync::kClientRootDir() {
  return qm::engine::PersistentDataPath();
}

// Leaves exactly one slash at the seam: "a//" and "/b" give "a/b". An empty second part leaves a
// trailing slash, "a/".
std::string FileSync::Combine(std::string_view uri1, std::string_view uri2) {
  while (!uri1.empty() && uri1.back() == '/')
    uri1.remove_suffix(1);
  while (!uri2.empty() && uri2.front() == '/')
    uri2.remove_prefix(1);
  std::string joined(uri1);
  joined += '/';
  joined += uri2;
  return joined;
}

std::string FileSync::Combine(std::string_view uri1, std::string_view uri2, std::string_view uri3) {
  return Combine(uri1, Combine(uri2, uri3));
}

qm::Task<FileSync::SyncResult> FileSync::SyncFileWithServer(std::string remoteUrl,
                                                            std::string syncFolder) {
  co_await qm::SwitchToPool();
  const auto localRoot = Combine(kClientRootDir(), syncFolder);
  const auto localManifest = Combine(localRoot, kManifestFile);
  const auto remoteRoot = Combine(remoteUrl, syncFolder);
  const auto manifestUrl = Combine(remoteRoot, kManifestFile);
  qm::Log::Info("[FileSync]Starting sync: " + remoteRoot + " to " + localRoot);
  SyncResult result;

  if (!co_await HttpDownload::Download(manifestUrl, localManifest, true, 3).ResumeAnywhere()) {
    qm::Log::Info("[FileSync]Sync done");
    co_return result;
  }
  co_await qm::SwitchToPool();

  Manifest manifest;
  try {
    manifest =
        qm::json::Read<Manifest>(FileUtil::ReadFile(localManifest), {.source = localManifest});
  } catch (...) {
    // Stopping here also protects the local files: with no entries to expect, the deletion pass
    // would remove everything but the manifests.
    qm::Log::Info("[FileSync]Failed parsing manifest");
    qm::Log::Exception(std::current_exception(), "[FileSync]" + localManifest);
    co_return result;
  }

  // Every entry's place; refused paths are planned as failures and never touch the disk.
  const auto hostRoot = FileUtil::HostPath(localRoot).lexically_normal();
  std::vector<Planned> planned;
  std::set<fs::path> expected;
  for (const auto& entry : manifest.files) {
    const auto path = Slashes(entry.path);
    Planned plan{Combine(remoteRoot, EscapedPath(path)), path, entry.md5};
    // Joined as paths are: an absolute path stands for itself.
    if (!path.starts_with('/')) {
      plan.localName = localRoot;
      // The sync folder may be empty or end in a slash; trimming keeps the key at one separator,
      // so "/data/cfg/" and "a.txt" give "/data/cfg/a.txt".
      while (!plan.localName.empty() && plan.localName.back() == '/')
        plan.localName.pop_back();
      plan.localName += '/';
      plan.localName += path;
    }
    try {
      const auto host = qm::files::ResolveInside(hostRoot, path);
      // A path that resolves to the folder itself would make the folder the target of the rename.
      if (host == hostRoot) throw qm::files::PathError("\"" + path + "\" names no file");
      // A link below the folder (made by anything else on the device) could carry the download,
      // or its temporary sibling, out of it.
      const auto saved = fs::path(host.string() + std::string(kSavedSuffix));
      if (!qm::files::WritesInside(hostRoot, host) || !qm::files::WritesInside(hostRoot, saved)) {
        throw qm::files::PathError(qm::files::QuotedPath(path) + " leads through a symbolic link");
      }
      // Compares resolved places, so "a\b" and "a/b" count as the same file. Two downloads of it
      // would share one "_2" file. The handler below takes only `PathError`, so this error leaves
      // the coroutine. The insert comes after the other checks, so `expected` holds accepted paths
      // only.
      if (!expected.insert(host).second) {
        throw qm::ArgumentError(localManifest + " lists \"" + entry.path + "\" twice");
      }
    } catch (const qm::files::PathError& error) {
      qm::Log::Error(std::string("[FileSync]refused: ") + error.what());
      plan.refused = true;
    }
    planned.push_back(std::move(plan));
  }
  qm::Log::Info("[FileSync]Syncing " + std::to_string(manifest.files.size()) + " files");

  if (fs::exists(hostRoot)) {
    qm::Log::Info("[FileSync]deleting existing files in [" + localRoot + "]");
    auto& device = qm::files::DeviceFiles::Current();
    // Collected first and removed after the walk, since deleting during a directory iteration
    // leaves it unspecified what the iterator still visits.
    std::vector<fs::path> doomed;
    for (const auto& item : fs::recursive_directory_iterator(hostRoot)) {
      // Folders stay, even when the pass empties them.
      if (item.is_directory()) continue;
      // `expected` compares paths by their spelling, so the path found on disk has to be
      // normalized before the lookup.
      const auto host = item.path().lexically_normal();
      const auto name = Slashes(device.ToDevice(host));
      // Spares a manifest at any depth, so one in a nested folder survives although the list does
      // not name it.
      if (name.ends_with("/" + std::string(kManifestFile))) continue;
      if (expected.contains(host)) continue;
      qm::Log::Info("Delete: " + name);
      doomed.push_back(host);
    }
    for (const auto& host : doomed)
      fs::remove(host);
    qm::Log::Info("[FileSync]delete done");
  }

  std::vector<qm::Task<std::pair<std::string, FileSyncResult>>> downloads;
  for (auto& plan : planned) {
    if (plan.refused) {
      // Recorded without a download, so a single refused entry is enough to make
      // `IsSyncSuccessful` answer false.
      result[plan.localName] = FileSyncResult::DownloadFailed;
      continue;
    }
    downloads.push_back(DownloadFileIfMD5NotMatch(std::move(plan)));
  }
  const auto finished = co_await qm::WhenAll(std::move(downloads)).ResumeAnywhere();
  // The map sorts by path, so the order in which downloads finish does not show in the result or
  // in what `Refresh` returns.
  for (const auto& [name, outcome] : finished)
    result[name] = outcome;
  qm::Log::Info("[FileSync]Sync done");
  co_return result;
}

qm::Task<std::vector<std::string>> FileSync::Refresh(std::string remoteUrl,
                                                     std::string syncFolder) {
  const auto result =
      co_await SyncFileWithServer(std::move(remoteUrl), std::move(syncFolder)).ResumeAnywhere();
  std::vector<std::string> downloaded;
  for (const auto& [name, outcome] : result) {
    // Files that were already current and failed ones are both left out, so an empty list does not
    // tell success from failure.
    if (outcome == FileSyncResult::Downloaded) downloaded.push_back(name);
  }
  co_return downloaded;
}

bool FileSync::IsSyncSuccessful(const SyncResult& result) {
  // Without this check a manifest that could not be fetched would pass, as the loop would find no
  // failure.
  if (result.empty()) return false;
  for (const auto& [name, outcome] : result) {
    if (outcome == FileSyncResult::DownloadFailed) return false;
  }
  return true;
}

}  // namespace ZaraDuz::Util

#include "platform/archive/staging_folder.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/archive/archive_error.h"
#include "platform/files/temporary_name.h"

namespace qm::archive {

namespace fs = std::filesystem;

namespace {

std::string Prefix(const fs::path& target, const char* kind) {
  return "." + target.filename().string() + "." + kind + "-";
}

void RemoveLeftovers(const fs::path& target) {
  std::error_code error;
  const fs::path parent = target.parent_path();
  for (const char* kind : {"staging", "old"}) {
    const std::string prefix = Prefix(target, kind);
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(parent, error)) {
      if (item.path().filename().string().starts_with(prefix)) found.push_back(item.path());
    }
    for (const auto& path : found)
      fs::remove_all(path, error);
  }
}

[[noreturn]] void Fail(const fs::path& path, const std::string& what) {
  throw ArchiveError(ArchiveErrorKind::Io, path.string() + ": " + what);
}

}  // namespace

StagingFolder::StagingFolder(fs::path target, fs::path path)
    : target_(std::move(target)), path_(std::move(path)) {}

StagingFolder StagingFolder::For(const fs::path& given) {
  const fs::path target = fs::absolute(given).lexically_normal();
  if (target.filename().empty()) Fail(given, "is not a folder path");
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) Fail(target.parent_path(), "cannot create folder: " + error.message());
  RemoveLeftovers(target);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path path =
        target.parent_path() / (Prefix(target, "staging") + files::RandomNameSuffix());
    if (fs::create_directory(path, error)) return StagingFolder(target, path);
    if (error) Fail(path, "cannot create staging folder: " + error.message());
  }
  Fail(target, "cannot find a free name for a staging folder");
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : target_(std::move(other.target_)),
      path_(std::move(other.path_)),
      committed_(std::exchange(other.committed_, true)) {}

StagingFolder::~StagingFolder() {
  if (committed_ || path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void StagingFolder::Commit() {
  if (committed_) Fail(target_, "staging folder already committed");
  std::error_code error;
  if (!fs::exists(target_, error)) {
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
      Fail(target_, std::string("cannot put the staging folder in place: ") + std::strerror(errno));
    }
    committed_ = true;
    return;
  }
  // Swap the two in one step where the file system can; else move the old one aside first.
  if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    committed_ = true;
    fs::remove_all(path_, error);  // now the old contents
    return;
  }
  const fs::path old = target_.parent_path() / (Prefix(target_, "old") + files::RandomNameSuffix());
  if (::rename(target_.c_str(), old.c_str()) != 0) {
    Fail(target_, std::string("cannot move the old folder aside: ") + std::strerror(errno));
  }
  if (::rename(path_.c_str(), target_.c_str()) != 0) {
    const int cause = errno;
    ::rename(old.c_str(), target_.c_str());
    Fail(target_, std::string("cannot put the staging folder in place: ") + std::strerror(cause));
  }
  committed_ = true;
  fs::remove_all(old, error);
}

}  // namespace qm::archive

#include "launcher/hotfix/zip_helper.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <utility>

#include "launcher/framework/debugger.h"
#include "platform/archive/archive_error.h"
#include "platform/archive/unzip.h"
#include "platform/archive/zip_writer.h"
#include "platform/base/errors.h"

namespace Builtin::Common {

namespace fs = std::filesystem;
using Builtin::Log::Debugger;

ZipHelper::ZipOutputStream::ZipOutputStream(const fs::path& outputPathName,
                                            const std::string& password)
    : writer_(std::make_unique<qm::archive::ZipWriter>(
          outputPathName,
          qm::archive::ZipWriteOptions{.level = 6,
                                       .password = password.empty()
                                                       ? std::nullopt
                                                       : std::optional<std::string>(password)})) {}

ZipHelper::ZipOutputStream::~ZipOutputStream() = default;

bool ZipHelper::ZipOutputStream::Finish() {
  try {
    writer_->Commit();
  } catch (...) {
    Debugger::Error("[ZipUtility.Zip]: " + qm::DescribeException(std::current_exception()), "E");
    return false;
  }
  return true;
}

namespace {

std::chrono::sys_seconds Now() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::string JoinEntry(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

void Finished(ZipHelper::UnzipCallback* callback, bool result) {
  if (callback) callback->OnFinished(result);
}

void Finished(ZipHelper::ZipCallback* callback, bool result) {
  if (callback) callback->OnFinished(result);
}

// The unpack that every form shares, once the archive is open.
bool UnzipArchive(qm::archive::ZipReader& archive, const fs::path& outputPath,
                  ZipHelper::UnzipCallback* callback) {
  qm::archive::UnzipOptions options;
  options.createFolders = false;
  if (callback) {
    options.accept = [callback](const qm::archive::ZipEntry& entry) {
      return callback->OnPreUnzip(entry);
    };
    options.written = [callback](const qm::archive::ZipEntry& entry) {
      if (!entry.isFolder) callback->OnPostUnzip(entry);
    };
  }
  qm::archive::Unzip(archive, outputPath, options);
  return true;
}

// Runs `open` and the unpack; any failure is logged once and reported once.
template <class Open>
bool UnzipGuarded(Open open, const fs::path& outputPath, const std::string& password,
                  ZipHelper::UnzipCallback* callback) {
  bool result = false;
  try {
    const auto secret = password.empty() ? std::nullopt : std::optional<std::string>(password);
    auto archive = open(secret);
    result = UnzipArchive(archive, outputPath, callback);
  } catch (...) {
    Debugger::Error("[ZipUtility.UnzipFile]: " + qm::DescribeException(std::current_exception()),
                    "E");
    result = false;
  }
  Finished(callback, result);
  return result;
}

}  // namespace

bool ZipHelper::UnzipFile(const fs::path& filePathName, const fs::path& outputPath,
                          const std::string& password, UnzipCallback* unzipCallback) {
  if (filePathName.empty() || outputPath.empty()) {
    Finished(unzipCallback, false);
    return false;
  }
  return UnzipGuarded(
      [&](const std::optional<std::string>& secret) {
        return qm::archive::ZipReader::Open(filePathName, secret);
      },
      outputPath, password, unzipCallback);
}

bool ZipHelper::UnzipFile(const std::vector<std::uint8_t>* fileBytes, const fs::path& outputPath,
                          const std::string& password, UnzipCallback* unzipCallback) {
  if (!fileBytes || outputPath.empty()) {
    Finished(unzipCallback, false);
    return false;
  }
  return UnzipGuarded(
      [&](const std::optional<std::string>& secret) {
        return qm::archive::ZipReader::FromMemory(*fileBytes, secret);
      },
      outputPath, password, unzipCallback);
}

bool ZipHelper::UnzipFile(std::istream* inputStream, const fs::path& outputPath,
                          const std::string& password, UnzipCallback* unzipCallback) {
  if (!inputStream || outputPath.empty()) {
    Finished(unzipCallback, false);
    return false;
  }
  return UnzipGuarded(
      [&](const std::optional<std::string>& secret) {
        return qm::archive::ZipReader::FromStream(*inputStream, secret);
      },
      outputPath, password, unzipCallback);
}

bool ZipHelper::Zip(const std::vector<fs::path>& fileOrDirectoryArray,
                    const fs::path& outputPathName, const std::string& password,
                    ZipCallback* zipCallback) {
  if (outputPathName.empty()) {
    Finished(zipCallback, false);
    return false;
  }
  try {
    ZipOutputStream stream(outputPathName, password);
    for (const auto& item : fileOrDirectoryArray) {
      std::error_code error;
      bool added = false;
      if (fs::is_directory(item, error)) {
        added = ZipDirectory(item, "", stream, zipCallback);
      } else if (fs::is_regular_file(item, error)) {
        added = ZipFile(item, "", stream, zipCallback);
      } else {
        Debugger::Error("[ZipUtility.Zip]: " + item.string() + " is neither a file nor a folder",
                        "E");
      }
      if (!added) {
        Finished(zipCallback, false);
        return false;
      }
    }
    if (!stream.Finish()) {
      Finished(zipCallback, false);
      return false;
    }
  } catch (...) {
    Debugger::Error("[ZipUtility.Zip]: " + qm::DescribeException(std::current_exception()), "E");
    Finished(zipCallback, false);
    return false;
  }
  Finished(zipCallback, true);
  return true;
}

bool ZipHelper::ZipFile(const fs::path& filePathName, const std::string& parentRelPath,
                        ZipOutputStream& zipOutputStream, ZipCallback* zipCallback) {
  ZipEntry entry{.name = JoinEntry(parentRelPath, filePathName.filename().string())};
  try {
    std::ifstream probe(filePathName, std::ios::binary);
    if (!probe)
      throw qm::archive::ArchiveError(qm::archive::ArchiveErrorKind::Io,
                                      filePathName.string() + ": cannot be read");
    entry.size = static_cast<std::int64_t>(fs::file_size(filePathName));
    if (zipCallback && !zipCallback->OnPreZip(entry)) return true;
    // The writer streams the file from disk when the archive is finished.
    zipOutputStream.writer_->AddFile(entry.name, filePathName, Now());
  } catch (...) {
    Debugger::Error("[ZipUtility.ZipFile]: " + qm::DescribeException(std::current_exception()),
                    "E");
    return false;
  }
  if (zipCallback) zipCallback->OnPostZip(entry);
  return true;
}

bool ZipHelper::ZipDirectory(const fs::path& path, const std::string& parentRelPath,
                             ZipOutputStream& zipOutputStream, ZipCallback* zipCallback) {
  // A path given with a trailing separator still names its folder.
  const fs::path folder = path.has_filename() ? path : path.parent_path();
  const std::string relative = JoinEntry(parentRelPath, folder.filename().string());
  ZipEntry entry{.name = relative + "/", .isFolder = true};
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  try {
    if (zipCallback && !zipCallback->OnPreZip(entry)) return true;
    zipOutputStream.writer_->AddFolder(entry.name, Now());
    for (const auto& item : fs::directory_iterator(folder)) {
      if (item.is_directory()) {
        folders.push_back(item.path());
      } else {
        files.push_back(item.path());
      }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const auto& file : files) {
      if (file.filename().string().ends_with(".meta")) {
        Debugger::Warning(file.string() + " not to zip", "W");
        continue;
      }
      // A file that cannot be added leaves the archive short: the whole pack has failed.
      if (!ZipFile(file, relative, zipOutputStream, zipCallback)) return false;
    }
  } catch (...) {
    Debugger::Error("[ZipUtility.ZipDirectory]: " + qm::DescribeException(std::current_exception()),
                    "E");
    return false;
  }
  for (const auto& sub : folders) {
    if (!ZipDirectory(sub, relative, zipOutputStream, zipCallback)) return false;
  }
  if (zipCallback) zipCallback->OnPostZip(entry);
  return true;
}

}  // namespace Builtin::Common

#pragma once

// File access as the SDK needs it, by device path: reads that also serve the files packed into
// the app (a path that begins with the streaming-assets path is read through the engine's
// blocking streaming-asset read), the app's internal files directory as the Android activity
// reports it, guarded writes, and the MD5 of a file.
//
// Any thread; every call blocks on the file system, so the main thread keeps to small files.
// Writes replace the file whole through a private temporary sibling.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_error.h"

namespace ZaraDuz::Util {

// A read of a device file that does not exist.
class FileNotFoundError : public qm::files::FileError {
 public:
  using qm::files::FileError::FileError;
};

class FileUtil {
 public:
  // The activity's files directory ("getFilesDir()"), asked on every call; when that fails, the
  // failure is logged and the engine's persistent data path is the answer.
  static std::string InternalPersistentPath();

  // The whole file as text (a leading byte-order mark dropped). A streaming asset that is
  // missing reads as empty text; any other missing file throws `FileNotFoundError`.
  static std::string ReadFile(std::string_view path);
  static std::vector<std::uint8_t> ReadByte(std::string_view path);
  // A file (not a folder) is there; never throws.
  static bool Exists(std::string_view path);

  // Refuses (logs, writes nothing) a path that resolves into the streaming assets, however it
  // is spelled or linked.
  static void WriteFile(std::string_view path, std::string_view contents);
  // Writes only where the path resolves below the engine's persistent data path, through no
  // link below it; refuses (logs) any other path.
  static void WriteByte(std::string_view path, std::span<const std::uint8_t> contents);

  // 32 upper-case digits; empty text when the file does not exist.
  static std::string GetMD5HashFromFile(std::string_view fileName);

  static bool IsStreamingAssetsPath(std::string_view path);
  // The host path of a device path (the simulated phone's storage).
  static std::filesystem::path HostPath(std::string_view path);
};

}  // namespace ZaraDuz::Util

#pragma once

// Reads a zip archive from a file or from memory: its entries in archive order, with their
// sizes and times, and each entry's data as a stream. Passwords open encrypted entries
// (traditional and AES). One thread uses a reader at a time; the work is blocking, so the main
// thread leaves large archives to a worker.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/crypto/bytes.h"

struct zip;
struct zip_file;

namespace qm::archive {

struct ZipEntry {
  std::uint64_t index = 0;
  std::string name;  // as stored: "/" separates folders, a folder's name ends with "/"
  std::uint64_t size = 0;
  std::uint64_t compressedSize = 0;
  std::chrono::sys_seconds modified{};
  std::uint32_t crc = 0;
  bool isFolder = false;
  bool encrypted = false;
};

// An entry's data, read in pieces. Lives no longer than its reader.
class ZipEntryStream {
 public:
  ~ZipEntryStream();
  ZipEntryStream(ZipEntryStream&& other) noexcept;
  ZipEntryStream& operator=(ZipEntryStream&&) = delete;
  ZipEntryStream(const ZipEntryStream&) = delete;

  // Fills `buffer`; fewer bytes only at the end, 0 at the end. Throws `ArchiveError` (`Damaged`
  // for a wrong checksum or cut data).
  std::size_t Read(std::span<std::uint8_t> buffer);

 private:
  friend class ZipReader;
  ZipEntryStream(zip_file* file, std::string label) : file_(file), label_(std::move(label)) {}
  zip_file* file_;
  std::string label_;
};

class ZipReader {
 public:
  // Throws `ArchiveError`: `Io` for a file that cannot be opened, `Damaged` for one that is not
  // a sound zip archive.
  static ZipReader Open(const std::filesystem::path& file,
                        const std::optional<std::string>& password = std::nullopt);
  static ZipReader FromMemory(crypto::Bytes data,
                              const std::optional<std::string>& password = std::nullopt);
  // Reads a seekable stream in pieces; the stream stays the caller's and must outlive the
  // reader. `Io` for a stream that fails to read or seek.
  static ZipReader FromStream(std::istream& stream,
                              const std::optional<std::string>& password = std::nullopt);

  ~ZipReader();
  ZipReader(ZipReader&& other) noexcept;
  ZipReader& operator=(ZipReader&& other) noexcept;
  ZipReader(const ZipReader&) = delete;

  // The archive's name for messages: its file, or "archive in memory".
  const std::string& Name() const { return name_; }
  const std::vector<ZipEntry>& Entries() const { return entries_; }
  // None when no entry has that exact name.
  std::optional<ZipEntry> Find(const std::string& name) const;

  // Throws `ArchiveError` (`WrongPassword` for an encrypted entry without the right password).
  ZipEntryStream OpenEntry(const ZipEntry& entry);
  // The whole entry, for small entries.
  crypto::Bytes ReadAll(const ZipEntry& entry);

 private:
  struct StreamSource;
  ZipReader(zip* archive, std::string name, std::shared_ptr<crypto::Bytes> data);
  void LoadEntries();

  zip* archive_ = nullptr;
  std::string name_;
  std::shared_ptr<crypto::Bytes> data_;   // the bytes of an archive in memory
  std::shared_ptr<StreamSource> stream_;  // the reading state of an archive from a stream
  std::vector<ZipEntry> entries_;
};

}  // namespace qm::archive

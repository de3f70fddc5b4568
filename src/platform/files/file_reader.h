#pragma once

// Reads a file in pieces, so that large files (packages, archives) never sit whole in memory,
// and whole small files. Blocking; one thread uses a reader at a time.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qm::files {

class FileReader {
 public:
  // Throws `FileError` when the file cannot be opened (a missing file included).
  explicit FileReader(std::filesystem::path path);
  ~FileReader();
  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&& other) noexcept;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Fills `buffer` from the current position; fewer bytes only at the end, 0 at the end.
  std::size_t Read(std::span<std::uint8_t> buffer);
  std::uint64_t Size() const { return size_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

// The whole file. Throws `FileError`.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
// The whole file as text, as `text::DecodeText` reads it: a byte-order mark (UTF-8, UTF-16,
// UTF-32) chooses the encoding and is dropped, and invalid bytes read as U+FFFD. Throws
// `FileError`.
std::string ReadFileText(const std::filesystem::path& path);

}  // namespace qm::files

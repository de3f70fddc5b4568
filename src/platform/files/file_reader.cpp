/*
 * Reads regular files through a descriptor that one `FileReader` owns. The constructor opens it
 * and records the size, `Read` advances it, and a move hands it over. The two whole-file functions
 * build on the reader: one collects the bytes, and the other decodes them as text.
 */
#include "platform/files/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files/file_error.h"
#include "platform/text/utf.h"

namespace qm::files {

FileReader::FileReader(std::filesystem::path path) : path_(std::move(path)) {
  descriptor_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) throw FileError(path_, std::string("cannot open: ") + std::strerror(errno));
  // Asks the open descriptor, not the path, so the answer is about the very file that will be
  // read.
  struct stat info{};
  if (::fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor_);
    descriptor_ = -1;
    throw FileError(path_, "is not a regular file");
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

FileReader::~FileReader() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

// The moved-from reader keeps -1, so the descriptor is closed only once and a `Read` on that
// reader throws.
FileReader::FileReader(FileReader&& other) noexcept
    : path_(std::move(other.path_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      size_(other.size_) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    path_ = std::move(other.path_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    size_ = other.size_;
  }
  return *this;
}

std::size_t FileReader::Read(std::span<std::uint8_t> buffer) {
  if (descriptor_ < 0) throw FileError(path_, "is not open");
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    // One `read` may return less than asked, so only 0 counts as the end.
    const ssize_t got = ::read(descriptor_, buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(path_, std::string("cannot read: ") + std::strerror(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  FileReader reader(path);
  std::vector<std::uint8_t> bytes(reader.Size());
  // A file that shrank since it was opened gives less: 100 bytes expected and 60 read leave 60,
  // with no zero padding.
  bytes.resize(reader.Read(bytes));
  // A file that grew since it was opened is read to its real end.
  std::uint8_t more[4096];
  while (const std::size_t got = reader.Read(more))
    bytes.insert(bytes.end(), more, more + got);
  return bytes;
}

std::string ReadFileText(const std::filesystem::path& path) {
  const auto bytes = ReadFileBytes(path);
  return text::DecodeText(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qm::files

#include "platform/archive/zip_reader.h"

#include <zip.h>

#include <utility>

#include "platform/archive/archive_error.h"

namespace qm::archive {

namespace {

std::string OpenErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

ArchiveErrorKind OpenErrorKind(int code) {
  switch (code) {
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_MEMORY:
    case ZIP_ER_NOENT:
      return ArchiveErrorKind::Io;
    default:
      return ArchiveErrorKind::Damaged;
  }
}

ArchiveErrorKind KindOf(zip_error_t* error) {
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
      return ArchiveErrorKind::WrongPassword;
    case ZIP_ER_READ:
    case ZIP_ER_MEMORY:
      return ArchiveErrorKind::Io;
    default:
      return ArchiveErrorKind::Damaged;
  }
}

}  // namespace

ZipEntryStream::~ZipEntryStream() {
  if (file_) zip_fclose(file_);
}

ZipEntryStream::ZipEntryStream(ZipEntryStream&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), label_(std::move(other.label_)) {}

std::size_t ZipEntryStream::Read(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const zip_int64_t got = zip_fread(file_, buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      zip_error_t* error = zip_file_get_error(file_);
      throw ArchiveError(KindOf(error), label_ + ": " + zip_error_strerror(error));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

ZipReader::ZipReader(zip* archive, std::string name, std::shared_ptr<crypto::Bytes> data)
    : archive_(archive), name_(std::move(name)), data_(std::move(data)) {}

ZipReader::~ZipReader() {
  if (archive_) zip_discard(archive_);
}

ZipReader::ZipReader(ZipReader&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)),
      name_(std::move(other.name_)),
      data_(std::move(other.data_)),
      entries_(std::move(other.entries_)) {}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
  if (this != &other) {
    if (archive_) zip_discard(archive_);
    archive_ = std::exchange(other.archive_, nullptr);
    name_ = std::move(other.name_);
    data_ = std::move(other.data_);
    entries_ = std::move(other.entries_);
  }
  return *this;
}

ZipReader ZipReader::Open(const std::filesystem::path& file,
                          const std::optional<std::string>& password) {
  // The library takes an empty file for an empty archive; here it is a cut download.
  std::error_code sizeError;
  if (std::filesystem::is_regular_file(file, sizeError) &&
      std::filesystem::file_size(file, sizeError) == 0) {
    throw ArchiveError(ArchiveErrorKind::Damaged, file.string() + ": empty, not a zip archive");
  }
  int code = 0;
  zip* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    throw ArchiveError(OpenErrorKind(code),
                       file.string() + ": cannot open as a zip archive: " + OpenErrorText(code));
  }
  ZipReader reader(archive, file.string(), nullptr);
  if (password && !password->empty()) zip_set_default_password(archive, password->c_str());
  reader.LoadEntries();
  return reader;
}

ZipReader ZipReader::FromMemory(crypto::Bytes data, const std::optional<std::string>& password) {
  if (data.empty()) {
    throw ArchiveError(ArchiveErrorKind::Damaged, "archive in memory: empty, not a zip archive");
  }
  auto owned = std::make_shared<crypto::Bytes>(std::move(data));
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(owned->data(), owned->size(), 0, &error);
  zip* archive =
      source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (!archive) {
    if (source) zip_source_free(source);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ArchiveError(ArchiveErrorKind::Damaged,
                       "archive in memory: cannot open as a zip archive: " + text);
  }
  zip_error_fini(&error);
  ZipReader reader(archive, "archive in memory", std::move(owned));
  if (password && !password->empty()) zip_set_default_password(archive, password->c_str());
  reader.LoadEntries();
  return reader;
}

void ZipReader::LoadEntries() {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
      throw ArchiveError(ArchiveErrorKind::Damaged,
                         name_ + ": entry " + std::to_string(i) +
                             " cannot be read: " + zip_error_strerror(zip_get_error(archive_)));
    }
    ZipEntry entry;
    entry.index = static_cast<std::uint64_t>(i);
    entry.name = stat.name ? stat.name : "";
    entry.size = stat.size;
    entry.compressedSize = stat.comp_size;
    entry.modified = std::chrono::sys_seconds(std::chrono::seconds(stat.mtime));
    entry.crc = stat.crc;
    entry.isFolder = !entry.name.empty() && entry.name.back() == '/';
    entry.encrypted = stat.encryption_method != ZIP_EM_NONE;
    entries_.push_back(std::move(entry));
  }
}

std::optional<ZipEntry> ZipReader::Find(const std::string& name) const {
  for (const auto& entry : entries_) {
    if (entry.name == name) return entry;
  }
  return std::nullopt;
}

ZipEntryStream ZipReader::OpenEntry(const ZipEntry& entry) {
  const std::string label = name_ + ": entry \"" + entry.name + "\"";
  zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
  if (!file) {
    zip_error_t* error = zip_get_error(archive_);
    const auto kind = KindOf(error);
    const std::string text = zip_error_strerror(error);
    zip_error_clear(archive_);
    throw ArchiveError(kind, label + ": " + text);
  }
  return ZipEntryStream(file, label);
}

crypto::Bytes ZipReader::ReadAll(const ZipEntry& entry) {
  auto stream = OpenEntry(entry);
  crypto::Bytes data;
  crypto::Bytes piece(64 * 1024);
  while (const std::size_t got = stream.Read(piece)) {
    data.insert(data.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
  }
  return data;
}

}  // namespace qm::archive

/*
 * Opens zip archives through libzip from a path, from bytes or from a stream, lists their entries
 * once, and hands out entry data in pieces. The three factories end alike: a `ZipReader` takes the
 * libzip handle first, then the password is set and `LoadEntries` fills the list, so a throw there
 * still discards the handle. `OpenEntry` uses the index stored in that list, and `ReadAll` is
 * built on it. Whatever libzip reads from, the bytes or the stream state, must outlive the handle.
 */
#include "platform/archive/zip_reader.h"

#include <zip.h>

#include <utility>

#include "platform/archive/archive_error.h"

namespace qm::archive {

namespace {

std::string OpenErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to `error`, so it is copied before `zip_error_fini` releases it.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Codes for a file that cannot be reached or read, or for lack of memory, become `Io`; other
// codes, such as `ZIP_ER_NOZIP` for content that is no zip archive, fall to `Damaged`.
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

// Used for entry errors once the archive is open. Codes without a case of their own, such as
// `ZIP_ER_CRC` for a checksum that does not match, count as `Damaged`.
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

// `other` is left with a null handle, so the handle is closed once, by its new owner.
ZipEntryStream::ZipEntryStream(ZipEntryStream&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), label_(std::move(other.label_)) {}

std::size_t ZipEntryStream::Read(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  // `zip_fread` may give less than was asked for: with a buffer of 65536 bytes, pieces of 40000
  // and 25536 make one full result. The end shows only when a call gives 0, so an entry that
  // exactly fills the buffer reports its end at the next `Read`.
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

// This body runs before the members are destroyed, so libzip lets go of the archive while `data_`
// and `stream_` still exist.
ZipReader::~ZipReader() {
  if (archive_) zip_discard(archive_);
}

// libzip holds the addresses of the bytes and of the stream state. Both sit behind shared
// pointers, so moving the reader does not change them.
ZipReader::ZipReader(ZipReader&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)),
      name_(std::move(other.name_)),
      data_(std::move(other.data_)),
      stream_(std::move(other.stream_)),
      entries_(std::move(other.entries_)) {}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
  if (this != &other) {
    // The old archive goes first, because the assignments below may free the bytes or the stream
    // state it reads from.
    if (archive_) zip_discard(archive_);
    archive_ = std::exchange(other.archive_, nullptr);
    name_ = std::move(other.name_);
    data_ = std::move(other.data_);
    stream_ = std::move(other.stream_);
    entries_ = std::move(other.entries_);
  }
  return *this;
}

ZipReader ZipReader::Open(const std::filesystem::path& file,
                          const std::optional<std::string>& password) {
  // The library takes an empty file for an empty archive; here it is a cut download.
  std::error_code sizeError;
  // With an error code these calls do not throw. A missing file gives false, and a failed
  // `file_size` gives the largest value rather than 0, so both cases go on to `zip_open`, which
  // reports them.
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
  // The 0 tells libzip not to free the bytes. It keeps a bare pointer to them, which is why the
  // reader holds `owned` for as long as the archive is open.
  zip_source_t* source = zip_source_buffer_create(owned->data(), owned->size(), 0, &error);
  zip* archive =
      source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (!archive) {
    // `zip_open_from_source` takes over the source only when it succeeds; after a failure it must
    // be freed here.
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

// The library reads a stream through a callback source: open, read, seek, tell and stat.
struct ZipReader::StreamSource {
  std::istream& in;
  zip_error_t error;
  // Stays -1 until the first open has measured the stream; until then the stat command reports no
  // size.
  std::int64_t size = -1;

  explicit StreamSource(std::istream& stream) : in(stream) { zip_error_init(&error); }
  ~StreamSource() { zip_error_fini(&error); }

  // Notes a read error, which libzip fetches with `ZIP_SOURCE_ERROR`. `FromStream` turns that code
  // into `Io`.
  zip_int64_t Fail() {
    zip_error_set(&error, ZIP_ER_READ, 0);
    return -1;
  }

  // `self` is the pointer given to `zip_source_function_create`. A result of -1 means failure,
  // with the reason in `error`.
  static zip_int64_t Call(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto& source = *static_cast<StreamSource*>(self);
    auto& in = source.in;
    switch (command) {
      case ZIP_SOURCE_OPEN:
        // End or fail bits left from earlier use would make `seekg` fail. The size is the position
        // at the stream's end, so the archive is taken to begin at position 0, wherever the stream
        // stood.
        in.clear();
        if (!in.seekg(0, std::ios::end)) return source.Fail();
        source.size = static_cast<std::int64_t>(in.tellg());
        if (source.size < 0 || !in.seekg(0, std::ios::beg)) return source.Fail();
        return 0;
      case ZIP_SOURCE_READ: {
        in.read(static_cast<char*>(data), static_cast<std::streamsize>(length));
        if (in.bad()) return source.Fail();
        const auto got = in.gcount();
        // Asking for 4096 bytes with 100 left gives 100 and sets the end and fail bits. That is no
        // error, but `tellg` would answer -1 until they are cleared.
        if (in.eof()) in.clear();
        return got;
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.error);
        if (!stat) return -1;
        zip_stat_init(stat);
        if (source.size >= 0) {
          stat->size = static_cast<zip_uint64_t>(source.size);
          stat->valid |= ZIP_STAT_SIZE;
        }
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_SEEK: {
        // Works out the target from the offset and origin in `data`, and refuses one outside the
        // stream. With a size of 1000, an offset of -22 from the end gives 978.
        const zip_int64_t at = zip_source_seek_compute_offset(
            static_cast<zip_uint64_t>(in.tellg()), static_cast<zip_uint64_t>(source.size), data,
            length, &source.error);
        if (at < 0) return -1;
        in.clear();
        if (!in.seekg(at, std::ios::beg)) return source.Fail();
        return 0;
      }
      case ZIP_SOURCE_TELL: {
        const auto at = in.tellg();
        if (at < 0) return source.Fail();
        return static_cast<zip_int64_t>(at);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source.error, data, length);
      // Nothing is freed here: the state belongs to the shared pointer and the stream to the
      // caller.
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

ZipReader ZipReader::FromStream(std::istream& stream, const std::optional<std::string>& password) {
  auto state = std::make_shared<StreamSource>(stream);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(&StreamSource::Call, state.get(), &error);
  zip* archive =
      source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (!archive) {
    if (source) zip_source_free(source);
    const auto kind = zip_error_code_zip(&error) == ZIP_ER_READ ? ArchiveErrorKind::Io
                                                                : ArchiveErrorKind::Damaged;
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ArchiveError(kind, "archive from a stream: cannot open as a zip archive: " + text);
  }
  zip_error_fini(&error);
  ZipReader reader(archive, "archive from a stream", nullptr);
  // libzip has only the raw pointer from `state.get()`. Without this the state would be freed on
  // return while the archive still calls into it.
  reader.stream_ = std::move(state);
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
    // The library may give a null name, which becomes an empty one.
    entry.name = stat.name ? stat.name : "";
    entry.size = stat.size;
    entry.compressedSize = stat.comp_size;
    entry.modified = std::chrono::sys_seconds(std::chrono::seconds(stat.mtime));
    entry.crc = stat.crc;
    // "docs/" is a folder and "docs/a.txt" is not. The empty check comes first because `back()`
    // needs a character.
    entry.isFolder = !entry.name.empty() && entry.name.back() == '/';
    entry.encrypted = stat.encryption_method != ZIP_EM_NONE;
    entries_.push_back(std::move(entry));
  }
}

std::optional<ZipEntry> ZipReader::Find(const std::string& name) const {
  // When names repeat, the first in archive order wins. The result is a copy.
  for (const auto& entry : entries_) {
    if (entry.name == name) return entry;
  }
  return std::nullopt;
}

ZipEntryStream ZipReader::OpenEntry(const ZipEntry& entry) {
  const std::string label = name_ + ": entry \"" + entry.name + "\"";
  // Opening by index keeps entries that share a name apart, so `entry` must come from this
  // reader's own list.
  zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
  if (!file) {
    zip_error_t* error = zip_get_error(archive_);
    const auto kind = KindOf(error);
    const std::string text = zip_error_strerror(error);
    // Kind and text are taken before this, since clearing resets the error they come from.
    zip_error_clear(archive_);
    throw ArchiveError(kind, label + ": " + text);
  }
  return ZipEntryStream(file, label);
}

crypto::Bytes ZipReader::ReadAll(const ZipEntry& entry) {
  auto stream = OpenEntry(entry);
  crypto::Bytes data;
  crypto::Bytes piece(64 * 1024);
  // An entry of 150000 bytes arrives as 65536, 65536 and 18928, then 0 ends the loop. The result
  // grows with the bytes really read, not by the size the entry states.
  while (const std::size_t got = stream.Read(piece)) {
    data.insert(data.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
  }
  return data;
}

}  // namespace qm::archive

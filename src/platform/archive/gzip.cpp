#include "platform/archive/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "platform/archive/archive_error.h"

namespace qm::archive {

namespace {

constexpr std::size_t kPiece = 64 * 1024;
// zlib counts in 32 bits: larger inputs go in slices.
constexpr std::size_t kMaxSlice = std::size_t{1} << 30;

int WindowBits(Wrapper wrapper) {
  switch (wrapper) {
    case Wrapper::Gzip:
      return 15 + 16;
    case Wrapper::Zlib:
      return 15;
    case Wrapper::Raw:
      return -15;
    case Wrapper::Auto:
      return 15 + 32;
  }
  return 15;
}

std::string ZlibText(const z_stream& stream, int code) {
  if (stream.msg) return stream.msg;
  return "zlib error " + std::to_string(code);
}

}  // namespace

struct Deflater::State {
  z_stream stream{};
  Sink sink;
  bool finished = false;
  Bytes out = Bytes(kPiece);

  void Pump(int flush) {
    int code = Z_OK;
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      code = deflate(&stream, flush);
      if (code == Z_STREAM_ERROR) {
        throw ArchiveError(ArchiveErrorKind::Damaged, "cannot compress: " + ZlibText(stream, code));
      }
      const std::size_t made = out.size() - stream.avail_out;
      if (made > 0) sink(ByteView(out).first(made));
    } while (stream.avail_out == 0 || (flush == Z_FINISH && code != Z_STREAM_END));
  }
};

Deflater::Deflater(Sink sink, int level, Wrapper wrapper) : state_(std::make_unique<State>()) {
  state_->sink = std::move(sink);
  if (wrapper == Wrapper::Auto) wrapper = Wrapper::Gzip;
  const int code = deflateInit2(&state_->stream, std::clamp(level, 0, 9), Z_DEFLATED,
                                WindowBits(wrapper), 8, Z_DEFAULT_STRATEGY);
  if (code != Z_OK) throw ArchiveError(ArchiveErrorKind::Io, "cannot start compression");
}

Deflater::~Deflater() {
  deflateEnd(&state_->stream);
}

void Deflater::Write(ByteView data) {
  if (state_->finished) throw ArchiveError(ArchiveErrorKind::Io, "compressed stream is finished");
  while (!data.empty()) {
    const std::size_t slice = std::min(data.size(), kMaxSlice);
    state_->stream.next_in = const_cast<Bytef*>(data.data());
    state_->stream.avail_in = static_cast<uInt>(slice);
    state_->Pump(Z_NO_FLUSH);
    data = data.subspan(slice);
  }
}

void Deflater::Finish() {
  if (state_->finished) return;
  state_->stream.next_in = nullptr;
  state_->stream.avail_in = 0;
  state_->Pump(Z_FINISH);
  state_->finished = true;
}

struct Inflater::State {
  z_stream stream{};
  Sink sink;
  Wrapper wrapper = Wrapper::Gzip;
  std::size_t maxSize = 0;
  std::size_t produced = 0;
  bool ended = false;  // the last member ended and no byte followed yet
  bool anyInput = false;
  Bytes out = Bytes(kPiece);
};

Inflater::Inflater(Sink sink, Wrapper wrapper, std::size_t maxSize)
    : state_(std::make_unique<State>()) {
  state_->sink = std::move(sink);
  state_->wrapper = wrapper;
  state_->maxSize = maxSize;
  if (inflateInit2(&state_->stream, WindowBits(wrapper)) != Z_OK) {
    throw ArchiveError(ArchiveErrorKind::Io, "cannot start decompression");
  }
}

Inflater::~Inflater() {
  inflateEnd(&state_->stream);
}

void Inflater::Write(ByteView data) {
  auto& s = *state_;
  while (!data.empty()) {
    if (s.ended) {
      // Another gzip member follows the one that ended; other wrappers hold one stream only.
      if (s.wrapper == Wrapper::Raw || s.wrapper == Wrapper::Zlib) {
        throw ArchiveError(ArchiveErrorKind::Damaged,
                           "data after the end of the compressed stream");
      }
      inflateReset(&s.stream);
      s.ended = false;
    }
    s.anyInput = true;
    const std::size_t slice = std::min(data.size(), kMaxSlice);
    s.stream.next_in = const_cast<Bytef*>(data.data());
    s.stream.avail_in = static_cast<uInt>(slice);
    // Output may still be pending inside zlib after the input is used up: pump while the last
    // call filled the whole output buffer.
    bool full = true;
    while (!s.ended && (s.stream.avail_in > 0 || full)) {
      s.stream.next_out = s.out.data();
      s.stream.avail_out = static_cast<uInt>(s.out.size());
      const int code = inflate(&s.stream, Z_NO_FLUSH);
      if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
        throw ArchiveError(ArchiveErrorKind::Damaged,
                           "damaged compressed data: " + ZlibText(s.stream, code));
      }
      const std::size_t made = s.out.size() - s.stream.avail_out;
      s.produced += made;
      if (s.produced > s.maxSize) {
        throw ArchiveError(ArchiveErrorKind::TooLarge, "compressed data inflates beyond " +
                                                           std::to_string(s.maxSize) + " bytes");
      }
      if (made > 0) s.sink(ByteView(s.out).first(made));
      if (code == Z_STREAM_END) s.ended = true;
      full = s.stream.avail_out == 0;
      if (code == Z_BUF_ERROR) break;  // zlib needs more input
    }
    const std::size_t used = slice - s.stream.avail_in;
    if (used == 0 && !s.ended) {
      throw ArchiveError(ArchiveErrorKind::Damaged, "damaged compressed data: no progress");
    }
    data = data.subspan(used);
  }
}

void Inflater::Finish() {
  if (!state_->ended || !state_->anyInput) {
    throw ArchiveError(ArchiveErrorKind::Damaged, "compressed data is cut short");
  }
}

Bytes GzipCompress(ByteView data, int level) {
  Bytes result;
  Deflater deflater(
      [&result](ByteView piece) { result.insert(result.end(), piece.begin(), piece.end()); }, level,
      Wrapper::Gzip);
  deflater.Write(data);
  deflater.Finish();
  return result;
}

Bytes Inflate(ByteView data, Wrapper wrapper, std::size_t maxSize) {
  Bytes result;
  Inflater inflater(
      [&result](ByteView piece) { result.insert(result.end(), piece.begin(), piece.end()); },
      wrapper, maxSize);
  inflater.Write(data);
  inflater.Finish();
  return result;
}

Bytes GzipDecompress(ByteView data, std::size_t maxSize) {
  return Inflate(data, Wrapper::Gzip, maxSize);
}

}  // namespace qm::archive

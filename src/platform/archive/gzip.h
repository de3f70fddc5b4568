#pragma once

// gzip and deflate streams. Whole buffers for small data (request bodies, log batches), and
// writers that take data in pieces and hand compressed or inflated pieces to a sink, so that a
// large stream never sits whole in memory. Stateless functions may run on any thread; a writer
// is used by one thread at a time.

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/crypto/bytes.h"

namespace qm::archive {

using crypto::Bytes;
using crypto::ByteView;

// zlib's levels: 1 is the fastest (logs), 6 the usual balance, 9 the smallest.
inline constexpr int kFastest = 1;
inline constexpr int kDefaultLevel = 6;
inline constexpr int kSmallest = 9;
// The most that a whole-buffer decompression gives unless the caller says otherwise.
inline constexpr std::size_t kDefaultMaxSize = std::size_t{256} << 20;

// How compressed data is wrapped. `Auto` tells gzip and zlib apart by their headers.
enum class Wrapper { Gzip, Zlib, Raw, Auto };

using Sink = std::function<void(ByteView)>;

Bytes GzipCompress(ByteView data, int level = kDefaultLevel);
// Throws `ArchiveError`: `Damaged` for data that is not whole and valid, `TooLarge` beyond
// `maxSize` bytes of output. Concatenated gzip members are read one after another.
Bytes GzipDecompress(ByteView data, std::size_t maxSize = kDefaultMaxSize);
Bytes Inflate(ByteView data, Wrapper wrapper, std::size_t maxSize = kDefaultMaxSize);

// Compresses pieces written to it and passes the output to `sink`.
class Deflater {
 public:
  explicit Deflater(Sink sink, int level = kDefaultLevel, Wrapper wrapper = Wrapper::Gzip);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Write(ByteView data);
  // Ends the stream; nothing may be written after it.
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Inflates pieces written to it and passes the output to `sink`. Throws `ArchiveError` as
// `GzipDecompress` does; `Finish` throws `Damaged` for a stream cut short.
class Inflater {
 public:
  explicit Inflater(Sink sink, Wrapper wrapper = Wrapper::Gzip,
                    std::size_t maxSize = static_cast<std::size_t>(-1));
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  void Write(ByteView data);
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qm::archive

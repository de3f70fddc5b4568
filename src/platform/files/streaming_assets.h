#pragma once

// Blocking reads of the files packed into the app (streaming assets). They need no frame, so a
// start-up step may wait for one on any thread. A path is the streaming-assets path or a path
// below it, or a path relative to the streaming-assets folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_reader.h"

namespace qm::files {

// What a blocking read gives: on failure an empty text, `error` set and the reason.
struct AssetText {
  std::string text;
  bool error = false;
  std::string errorText;
};

struct AssetBytes {
  std::vector<std::uint8_t> bytes;
  bool error = false;
  std::string errorText;
};

// A leading UTF-8 byte-order mark is dropped from the text.
AssetText ReadStreamingAssetText(std::string_view path);
AssetBytes ReadStreamingAssetBytes(std::string_view path);
bool StreamingAssetExists(std::string_view path);
// A reader for large files. Throws `FileError` for a missing file, `PathError` for a path that
// leaves the streaming assets.
FileReader OpenStreamingAsset(std::string_view path);

}  // namespace qm::files

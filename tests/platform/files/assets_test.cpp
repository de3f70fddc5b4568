/*
 * Checks the two read-only sources of files: streaming assets, found through the current device
 * files, and resources, found below a root folder that the caller sets. Each test writes its files
 * into temporary folders first and then reads them back by name. The whole-file readers for assets
 * report a failure in their result, while opening an asset as a stream throws. Resources give no
 * value for something not found and throw for a path that leaves the root.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "platform/files/atomic_file.h"
#include "platform/files/device_files.h"
#include "platform/files/file_error.h"
#include "platform/files/resources.h"
#include "platform/files/streaming_assets.h"
#include "support/test_runtime.h"

namespace qm::files {
namespace {

namespace fs = std::filesystem;

TEST(StreamingAssets, ReadsWithoutAFrameAndFlagsAMissingFile) {
  testing::TestRuntime runtime;
  auto& device = DeviceFiles::Current();
  // The file is a 3-byte UTF-8 byte-order mark and 7 characters of JSON. The text form drops the
  // mark, while the byte form keeps it and so counts 10.
  ReplaceFile(device.StreamingAssetsFolder() / "distroConfig.bytes", "\xEF\xBB\xBF{\"a\":1}");
  const auto byFullPath =
      ReadStreamingAssetText(device.StreamingAssetsPath() + "/distroConfig.bytes");
  EXPECT_FALSE(byFullPath.error);
  EXPECT_EQ(byFullPath.text, "{\"a\":1}");
  EXPECT_EQ(ReadStreamingAssetBytes("distroConfig.bytes").bytes.size(), 10u);
  EXPECT_TRUE(StreamingAssetExists("distroConfig.bytes"));

  // A missing name, a path that climbs out and an absolute path are all answered alike: error flag
  // set, empty text and a message, with no exception.
  for (const char* bad : {"project.bytes", "../../../../../etc/passwd", "/etc/passwd"}) {
    const auto missing = ReadStreamingAssetText(bad);
    EXPECT_TRUE(missing.error) << bad;
    EXPECT_EQ(missing.text, "");
    EXPECT_FALSE(missing.errorText.empty());
    EXPECT_FALSE(StreamingAssetExists(bad));
  }
  EXPECT_THROW(OpenStreamingAsset("project.bytes"), FileError);
}

TEST(StreamingAssets, StreamsALargeFileInPieces) {
  testing::TestRuntime runtime;
  // 3 MiB is 48 pieces of 64 KiB, and the 17 extra bytes make sure that the end of the file does
  // not fall on a piece boundary.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  // Multiplying by 7 gives a pattern that repeats after 256 bytes, so a piece that is shifted by a
  // few bytes does not match.
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 7);
  DeviceFiles::Current().SetStreamingAssetsFolder(runtime.DeviceFolder() / "apk");
  ReplaceFile(runtime.DeviceFolder() / "apk/yoo/DefaultPackage/big.bundle", big);
  auto reader = OpenStreamingAsset("yoo/DefaultPackage/big.bundle");
  EXPECT_EQ(reader.Size(), big.size());
  std::vector<std::uint8_t> piece(64 * 1024);
  std::size_t total = 0;
  bool same = true;
  // A read of zero bytes marks the end. `total` is the offset of the current piece in the expected
  // data, so it may grow only after the comparison.
  while (const std::size_t got = reader.Read(piece)) {
    same = same && std::equal(piece.begin(), piece.begin() + static_cast<long>(got),
                              big.begin() + static_cast<long>(total), [](std::uint8_t a, char b) {
                                return a == static_cast<std::uint8_t>(b);
                              });
    total += got;
  }
  EXPECT_EQ(total, big.size());
  EXPECT_TRUE(same);
}

TEST(Resources, FindsByPathWithOrWithoutExtensionAndStaysInsideTheRoot) {
  testing::TempFolder root;
  testing::TempFolder outside;
  ReplaceFile(root / "Builtin/Language/easy.txt", "Builtin/StartLoading=Loading");
  ReplaceFile(root / "Prefabs/SDKCanvas.xml", "<canvas/>");
  ReplaceFile(outside / "secret.txt", "secret");
  // The link itself lies inside the root but its target does not, so the check has to follow links
  // and not just look at the path's text.
  fs::create_symlink(outside / "secret.txt", root / "Builtin/leak.txt");
  Resources resources;
  resources.SetRoot(root.Path());
  EXPECT_EQ(resources.ReadText("Builtin/Language/easy"), "Builtin/StartLoading=Loading");
  EXPECT_EQ(resources.ReadText("Builtin/Language/easy.txt"), "Builtin/StartLoading=Loading");
  EXPECT_EQ(resources.Locate("Prefabs/SDKCanvas", {".xml"}), root / "Prefabs/SDKCanvas.xml");
  // Without `.xml` in the list of extensions the file is not found, although it exists.
  EXPECT_EQ(resources.Locate("Prefabs/SDKCanvas"), std::nullopt);
  EXPECT_EQ(resources.ReadText("Builtin/Language/none"), std::nullopt);
  // A link that leads out reads as not found, and so does a folder. The two paths further down
  // that leave the root by their own text throw instead.
  EXPECT_EQ(resources.ReadText("Builtin/leak"), std::nullopt);
  EXPECT_EQ(resources.ReadText("Builtin"), std::nullopt);
  EXPECT_THROW(resources.ReadText("../" + outside.Path().filename().string() + "/secret"),
               PathError);
  EXPECT_THROW(resources.ReadText(outside.Path().string() + "/secret"), PathError);
}

TEST(Resources, DefaultsToTheProjectResources) {
  EXPECT_EQ(Resources::DefaultRoot(), testing::SourceFolder() / "resources");
}

}  // namespace
}  // namespace qm::files

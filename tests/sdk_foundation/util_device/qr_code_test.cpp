/*
 * Makes QR codes and reads them back, and checks pixels of camera captures. The QR tests go
 * through the public generate and scan calls, so a change to size, colour or layout that harms a
 * code shows up as a failed scan. The capture test needs an EngineRuntime because its camera is a
 * component on a game object, and it also covers which folders a capture may be written to.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/game_object.h"
#include "platform/files/device_files.h"
#include "platform/files/file_reader.h"
#include "sdk_foundation/util/camera_capturer.h"
#include "sdk_foundation/util/qr_code_utils.h"
#include "support/engine_fixture.h"
#include "support/test_runtime.h"

namespace ZaraDuz::Util {
namespace {

using qm::ui::Color;
using qm::ui::Color32;

TEST(QRCodeUtilsTest, GeneratedCodesScanBackAtAnySize) {
  qm::testing::TestRuntime runtime;
  const std::string text = "https://pay.example.test/order?id=42&amount=6.00";
  // The second size is not square, so swapped width and height would show in the size checks.
  for (const auto& [width, height] : {std::pair{256, 256}, std::pair{200, 320}}) {
    const auto code =
        QRCodeUtils::GenerateByMultiFormatWriter(text, width, height, Color::Rgba(0, 0, 128));
    EXPECT_EQ(code->Width(), width);
    EXPECT_EQ(code->Height(), height);
    EXPECT_EQ(QRCodeUtils::ScanQrCode(*code, width, height), text) << width << "x" << height;
  }
  const auto plain = QRCodeUtils::GenerateByBarcodeWriter("plain 文字", 180, 180);
  EXPECT_EQ(QRCodeUtils::ScanQrCode(plain->GetPixels32(), 180, 180), "plain 文字");
  // A picture without a code is an ordinary outcome and gives nullopt, while a buffer of 10 pixels
  // for a 64 x 64 picture, which needs 4096, is a caller's error and throws.
  EXPECT_EQ(QRCodeUtils::ScanQrCode(qm::ui::Texture(64, 64), 64, 64), std::nullopt);
  EXPECT_THROW(QRCodeUtils::ScanQrCode(std::vector<Color32>(10), 64, 64), qm::ArgumentError);
}

TEST(QRCodeUtilsTest, AnIconCoversTheSixtyFiveSquareInTheMiddle) {
  qm::testing::TestRuntime runtime;
  // Each icon pixel stores its own x and y in red and green, so an icon that is shifted, flipped
  // or scaled fails at the exact pixel.
  qm::ui::Texture icon(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x)
      icon.SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200, 255});
  }
  const auto black = Color::Rgba(0, 0, 0);
  const auto plain = QRCodeUtils::GenerateByMultiFormatWriter("icon", 256, 256, black);
  const auto withIcon = QRCodeUtils::GenerateWithIcon("icon", black, icon);
  ASSERT_EQ(withIcon->Width(), 256);
  int replaced = 0;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The icon starts at (256 - 64) / 2 = 96 and both ends are included, which gives 65 columns
      // and rows for a 64 pixel icon.
      const bool inside = x >= 96 && x <= 160 && y >= 96 && y <= 160;
      if (!inside) {
        // Outside the square the code must equal the one made without an icon, pixel for pixel.
        ASSERT_EQ(withIcon->GetPixel(x, y), plain->GetPixel(x, y)) << x << "," << y;
        continue;
      }
      ++replaced;
      // The last column and row repeat the icon's edge.
      const auto expected = icon.GetPixel(std::min(x - 96, 63), std::min(y - 96, 63));
      ASSERT_EQ(withIcon->GetPixel(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(replaced, 65 * 65);
  EXPECT_EQ(QRCodeUtils::ScanQrCode(*withIcon, 256, 256), "icon");  // level M survives it
}

TEST(CameraCapturerTest, ACaptureIsOpaqueAndSavesOnlyBelowThePersistentFolder) {
  qm::testing::EngineRuntime runtime;
  auto& camera = qm::engine::GameObject::Create("shot camera").AddComponent<qm::ui::Camera>();
  // The background is half transparent on purpose: the capture must still come out with alpha 255.
  camera.SetBackgroundColor({1, 0, 0, 0.5f});
  const auto capture = CameraCapturer::CaptureCamera({0, 0, 32, 16}, {&camera});
  ASSERT_EQ(capture->Width(), 32);
  ASSERT_EQ(capture->Height(), 16);
  EXPECT_EQ(capture->GetPixel(5, 5), (Color32{255, 0, 0, 255}));
  // The capture must leave no render target behind on the camera, which had none before.
  EXPECT_EQ(camera.TargetTexture(), nullptr);
  // With no cameras at all the result is still an opaque picture.
  EXPECT_EQ(CameraCapturer::CaptureCamera({0, 0, 4, 4}, {})->GetPixel(1, 1).a, 255);

  const auto path = qm::files::DeviceFiles::Current().PersistentDataPath() + "/shots/a.png";
  CameraCapturer::CaptureCameraAndSave(path, {0, 0, 8, 8}, {&camera});
  const auto bytes = qm::files::ReadFileBytes(qm::files::DeviceFiles::Current().ToHost(path));
  ASSERT_GT(bytes.size(), 8u);
  // A PNG file opens with an 8-byte signature whose second to fourth bytes are these letters.
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

  // This path is under the files folder but not the persistent one, so the save must leave no file
  // there.
  const auto outside = qm::files::DeviceFiles::Current().FilesPath() + "/a.png";
  CameraCapturer::CaptureCameraAndSave(outside, {0, 0, 8, 8}, {});
  EXPECT_FALSE(std::filesystem::exists(qm::files::DeviceFiles::Current().ToHost(outside)));
}

}  // namespace
}  // namespace ZaraDuz::Util

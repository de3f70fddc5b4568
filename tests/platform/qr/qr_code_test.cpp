/*
 * Encodes text into a matrix, renders that as an image and reads the text back, so each step is
 * checked by the next. Bad sizes, text that is too long and coordinates outside the matrix throw
 * ArgumentError, whereas an image without a readable code gives nullopt.
 */
#include "platform/qr/qr_code.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/errors.h"

namespace qm::qr {
namespace {

const std::string kAddress = "weixin://wxpay/bizpayurl?pr=AbCdEf1&order=订单123";

TEST(QrCode, AGeneratedCodeScansBack) {
  const QrMatrix matrix = Encode(kAddress, 256, 256);
  ASSERT_EQ(matrix.Width(), 256);
  ASSERT_EQ(matrix.Height(), 256);
  const Rgba blue{20, 40, 160, 255};
  const Image image = Render(matrix, blue);
  EXPECT_EQ(image.At(0, 0), (Rgba{255, 255, 255, 255}));  // the quiet zone
  // Counts only pixels of exactly this colour, so blended edges would not help; more than 16384 of
  // the 65536 are needed.
  EXPECT_TRUE(std::count(image.pixels.begin(), image.pixels.end(), blue) > 256 * 256 / 4);
  EXPECT_EQ(Decode(image), kAddress);

  // The default error correction is level M.
  const auto result = ZXing::ReadBarcode(
      ZXing::ImageView(reinterpret_cast<const std::uint8_t*>(image.pixels.data()), 256, 256,
                       ZXing::ImageFormat::RGBX));
  EXPECT_EQ(result.ecLevel(), "M");
}

TEST(QrCode, ScansAnImageKeptBottomRowFirst) {
  Image image = Render(Encode(kAddress, 200, 300, {.margin = 4}));
  EXPECT_EQ(image.width, 200);
  EXPECT_EQ(image.height, 300);
  // Stops at the middle row, because going on would swap the rows back.
  for (int y = 0; y < image.height / 2; ++y) {
    for (int x = 0; x < image.width; ++x)
      std::swap(image.At(x, y), image.At(x, image.height - 1 - y));
  }
  image.bottomUp = true;
  EXPECT_EQ(Decode(image), kAddress);
}

TEST(QrCode, GrowsPastATooSmallSizeAndRefusesBadInput) {
  const QrMatrix small = Encode("hi", 10, 10, {.errorCorrection = ErrorCorrection::High});
  // The smallest QR symbol is 21 modules wide, so a requested size of 10 has to grow.
  EXPECT_GE(small.Width(), 21);
  EXPECT_EQ(Decode(Render(small)), "hi");
  EXPECT_THROW(small.IsDark(small.Width(), 0), ArgumentError);
  EXPECT_THROW(Encode("x", 0, 10), ArgumentError);
  // Even the largest QR symbol holds only 7089 digits.
  EXPECT_THROW(Encode(std::string(8000, '9'), 256, 256), ArgumentError);

  Image blank{64, 64, std::vector<Rgba>(64 * 64, Rgba{255, 255, 255, 255})};
  EXPECT_EQ(Decode(blank), std::nullopt);
  // Leaves 4095 pixels for a 64 by 64 image.
  blank.pixels.pop_back();
  EXPECT_EQ(Decode(blank), std::nullopt);
}

}  // namespace
}  // namespace qm::qr

/*
 * Wraps ZXing for writing and reading QR codes. Encoding copies the library's bit matrix into a
 * plain cell array, rendering turns those cells into pixels, and decoding lends an image's pixels
 * to the reader without copying them. Bad sizes and encoder failures surface as `ArgumentError`,
 * whereas an image that cannot be read simply gives no text.
 */
#include "platform/qr/qr_code.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <string>

#include "platform/base/errors.h"

namespace qm::qr {

namespace {

// The writer's scale of error-correction levels runs 0 to 8; the QR levels sit at these points.
int WriterEccLevel(ErrorCorrection level) {
  switch (level) {
    case ErrorCorrection::Low:
      return 1;
    case ErrorCorrection::Medium:
      return 4;
    case ErrorCorrection::Quartile:
      return 6;
    case ErrorCorrection::High:
      return 8;
  }
  // Reached only by a value outside the enumerators; it then counts as Medium.
  return 4;
}

}  // namespace

// `cells` must hold width times height entries, row by row, because lookups compute their index
// from the two sizes.
QrMatrix::QrMatrix(int width, int height, std::vector<std::uint8_t> cells)
    : width_(width), height_(height), cells_(std::move(cells)) {}

bool QrMatrix::IsDark(int x, int y) const {
  // Each coordinate is checked by itself, since an `x` equal to the width would otherwise land on
  // the first cell of the next row. In a matrix 5 wide, cell (2, 3) is entry 3 * 5 + 2 = 17. A
  // default matrix is 0 x 0 and refuses every cell.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw ArgumentError("cell (" + std::to_string(x) + ", " + std::to_string(y) +
                        ") lies outside the " + std::to_string(width_) + " x " +
                        std::to_string(height_) + " code");
  }
  return cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)] != 0;
}

QrMatrix Encode(std::string_view text, int width, int height, const EncodeOptions& options) {
  if (width < 1 || height < 1) {
    throw ArgumentError("QR code size " + std::to_string(width) + " x " + std::to_string(height) +
                        " is not positive");
  }
  ZXing::BitMatrix bits;
  try {
    bits = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
               .setEncoding(ZXing::CharacterSet::UTF8)
               .setMargin(options.margin)
               .setEccLevel(WriterEccLevel(options.errorCorrection))
               .encode(std::string(text), width, height);
  } catch (const std::exception& failure) {
    // Callers thus see one error type, whether the size was refused above or the library refused
    // the text.
    throw ArgumentError(std::string("cannot encode a QR code: ") + failure.what());
  }
  // Sized from the result, not from the request, as the library may return a matrix larger than
  // asked for.
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(bits.width()) *
                                  static_cast<std::size_t>(bits.height()));
  for (int y = 0; y < bits.height(); ++y) {
    for (int x = 0; x < bits.width(); ++x) {
      cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(bits.width()) +
            static_cast<std::size_t>(x)] = bits.get(x, y) ? 1 : 0;
    }
  }
  return QrMatrix(bits.width(), bits.height(), std::move(cells));
}

Image Render(const QrMatrix& matrix, Rgba dark, Rgba light) {
  Image image{matrix.Width(), matrix.Height(), {}, false};
  // The pixels must exist before the loop, because `At` indexes the vector without growing it.
  image.pixels.resize(static_cast<std::size_t>(matrix.Width()) *
                      static_cast<std::size_t>(matrix.Height()));
  for (int y = 0; y < matrix.Height(); ++y) {
    for (int x = 0; x < matrix.Width(); ++x)
      image.At(x, y) = matrix.IsDark(x, y) ? dark : light;
  }
  return image;
}

std::optional<std::string> Decode(const Image& image) {
  // The reader gets a bare pointer and trusts the sizes, so the pixel count must match them
  // exactly or it could read past the buffer. An empty image ends here as well.
  if (image.width < 1 || image.height < 1 ||
      image.pixels.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.pixels.data());
  // Four bytes a pixel, so 100 pixels make a row of 400. For a bottom-up image of 3 such rows the
  // view starts at byte 800 and steps by -400, reaching the first stored row last.
  const int rowBytes = image.width * static_cast<int>(sizeof(Rgba));
  // A bottom-up image is read from its last row upwards, so the code is not seen mirrored.
  const ZXing::ImageView view =
      image.bottomUp
          ? ZXing::ImageView(bytes + static_cast<std::size_t>(image.height - 1) * rowBytes,
                             image.width, image.height, ZXing::ImageFormat::RGBX, -rowBytes)
          : ZXing::ImageView(bytes, image.width, image.height, ZXing::ImageFormat::RGBX, rowBytes);
  const auto hints =
      ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true);
  const auto result = ZXing::ReadBarcode(view, hints);
  // Covers an image without a code as well as a code that was found but could not be decoded.
  if (!result.isValid()) return std::nullopt;
  return result.text();
}

}  // namespace qm::qr

#include "sdk_foundation/util/string_hash.h"

#include "platform/text/utf.h"

namespace ZaraDuz::Utils {

namespace {

constexpr auto kTable = StringHash::InitCRCTable();
static_assert(kTable[1] == 0x04C11DB7 && kTable[255] == 0xB1F740B4);

std::uint32_t Step(std::uint32_t hash, std::uint32_t unit) {
  return kTable[(unit ^ hash) & 0xFF] ^ (hash >> 8);
}

}  // namespace

std::uint32_t StringHash::Hash(std::string_view str) {
  std::uint32_t hash = 0;
  for (char16_t unit : qm::text::Utf8ToUtf16(str))
    hash = Step(hash, unit);
  return hash;
}

std::uint32_t StringHash::Hash(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = 0;
  for (std::uint8_t byte : bytes)
    hash = Step(hash, byte);
  return hash;
}

}  // namespace ZaraDuz::Utils

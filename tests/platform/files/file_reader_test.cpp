#include "platform/files/file_reader.h"

#include <gtest/gtest.h>

#include "platform/files/atomic_file.h"
#include "support/test_runtime.h"

namespace qm::files {
namespace {

// A file is read as text is: its byte-order mark chooses the encoding, bad bytes read as U+FFFD.
TEST(FileReader, TextHonoursTheByteOrderMarkAndReadsBadBytesAsReplacements) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"{\"a\":\"\u4E2D\"}", "{\"a\":\"\u4E2D\"}"},
      {"\xEF\xBB\xBF{}", "{}"},
      {"\xFF\xFE{\0}\0"s, "{}"},
      {"\xFE\xFF\0{\0}"s, "{}"},
      {"\xFF\xFE\x2D\x4E\x3D\xD8\x00\xDE"s, "\u4E2D\U0001F600"},
      {"name \xE4\xB8", "name \uFFFD"},
  };
  testing::TempFolder folder;
  for (const auto& c : cases) {
    const auto file = folder / "text.json";
    ReplaceFile(file, c.bytes);
    EXPECT_EQ(ReadFileText(file), c.text) << c.bytes;
    EXPECT_EQ(ReadFileBytes(file).size(), c.bytes.size());
  }
}

}  // namespace
}  // namespace qm::files

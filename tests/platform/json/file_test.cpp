/*
 * Checks that reading JSON from disk puts the file's path into its errors. Small files are written
 * to a temporary folder, then read as a record or just parsed, covering bad shape, bad syntax and
 * nothing to open.
 */
#include "platform/json/file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/errors.h"
#include "support/test_runtime.h"

namespace qm::json {
namespace {

struct Entry {
  std::string Name;
  static constexpr auto kFields =
      json::Fields(json::Required("name", &Entry::Name)).Named("Quillmarsh.Demo.Entry");
};

TEST(JsonFile, ErrorsNameTheFile) {
  testing::TempFolder folder;
  // The text starts with a UTF-8 byte order mark, which the reader has to skip. The stream is a
  // temporary, so the file is flushed and closed before it is read.
  std::ofstream(folder / "good.json") << "\xEF\xBB\xBF{\"name\": \"a\"}";
  std::ofstream(folder / "shape.json") << R"({"name": []})";
  std::ofstream(folder / "syntax.json") << R"({"name": )";
  EXPECT_EQ(ReadFile<Entry>(folder / "good.json").Name, "a");
  try {
    ReadFile<Entry>(folder / "shape.json");
    FAIL();
  } catch (const ShapeError& error) {
    EXPECT_EQ(std::string(error.what()),
              (folder / "shape.json").string() +
                  R"(: Quillmarsh.Demo.Entry: member "name": expected a string, found array)");
  }
  try {
    ParseFile(folder / "syntax.json");
    FAIL();
  } catch (const SyntaxError& error) {
    // A syntax error gives path and line, checked as a prefix.
    EXPECT_EQ(std::string(error.what()).rfind((folder / "syntax.json").string() + ": line 1", 0),
              0u)
        << error.what();
  }
  EXPECT_THROW(ParseFile(folder / "missing.json"), MissingObjectError);
  // A folder exists but is no file, and is reported like a missing one.
  EXPECT_THROW(ParseFile(folder.Path()), MissingObjectError);
}

}  // namespace
}  // namespace qm::json

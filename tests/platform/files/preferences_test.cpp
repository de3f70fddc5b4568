/*
 * Checks the stored preferences through their whole life: written, flushed when the runtime ends,
 * read back by the next one, and set aside when the file is damaged. Most tests keep one temporary
 * device folder and start a runtime on it, so whatever is to be found at start-up has to be
 * written before the runtime is created. The log lines that the runtime collects are checked too,
 * since a warning must not give away stored values or be split by them. The last test shares one
 * object between threads and reads the file back through a second object.
 */
#include "platform/files/preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/files/file_reader.h"
#include "support/test_runtime.h"

namespace qm::files {
namespace {

// Reads the file without decoding it. Reading as text would drop a byte-order mark and replace bad
// bytes, which would hide a change to the copy of a damaged file.
std::string BytesOf(const std::filesystem::path& file) {
  const auto bytes = ReadFileBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

namespace fs = std::filesystem;

TEST(Preferences, KeepsEveryKindAcrossARestart) {
  // The folder is declared outside the block, so it outlives the first runtime and the second one
  // finds the same file.
  testing::TempFolder device;
  {
    testing::TestRuntime runtime(device.Path());
    auto& prefs = Preferences::Current();
    prefs.SetInt("runs", -7);
    prefs.SetFloat("volume", 0.1f);
    // JSON has no number for NaN or infinity, so these two values need some other form in the file
    // to survive the restart.
    prefs.SetFloat("broken", std::nanf(""));
    prefs.SetFloat("far", -INFINITY);
    prefs.SetString("name", "玩家 \"one\"\n");
    prefs.SetString("gone", "x");
    prefs.SetString("bytes", "a\xff");  // not UTF-8: kept with a replacement character
    prefs.DeleteKey("gone");
    // No explicit save: ending the runtime flushes.
  }
  testing::TestRuntime runtime(device.Path());
  auto& prefs = Preferences::Current();
  EXPECT_EQ(prefs.GetInt("runs"), -7);
  // This is an exact comparison: the stored digits have to lead back to the same 32-bit float.
  EXPECT_EQ(prefs.GetFloat("volume"), 0.1f);
  // NaN is not equal to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(prefs.GetFloat("broken")));
  EXPECT_EQ(prefs.GetFloat("far"), -INFINITY);
  EXPECT_EQ(prefs.GetString("name"), "玩家 \"one\"\n");
  EXPECT_FALSE(prefs.HasKey("gone"));
  EXPECT_EQ(prefs.GetString("bytes"), "a\uFFFD");
  // Another kind, or no key, gives the caller's default.
  EXPECT_EQ(prefs.GetInt("name", 5), 5);
  EXPECT_EQ(prefs.GetString("runs", "d"), "d");
  EXPECT_EQ(prefs.GetFloat("none", 2.5f), 2.5f);
  // A key holds one kind at a time: setting text replaces the stored -7, and asking for a number
  // then gives the default, 1.
  prefs.SetString("runs", "now text");
  EXPECT_EQ(prefs.GetInt("runs", 1), 1);
  prefs.DeleteAll();
  EXPECT_TRUE(prefs.Save());
  EXPECT_FALSE(prefs.HasKey("volume"));
  EXPECT_EQ(ReadFileText(prefs.File()), "{}\n");
}

TEST(Preferences, SetsADamagedFileAsideAndLosesNothing) {
  struct Damaged {
    std::string text;
    std::string secret;  // what the log must not show of it
  };
  // Each text breaks the file in a different way. 99999999999, for one, is a valid JSON number but
  // larger than 2147483647, the largest 32-bit integer, and 100000 open brackets would exhaust the
  // stack of a parser that recurses without a limit.
  const Damaged damaged[] = {
      {"{\"runs\": {\"int\": 3}", "{\"runs"},                 // cut short
      {"[1, 2]", "[1"},                                       // not an object
      {"{\"runs\": {\"int\": 3.5}}", "3.5"},                  // wrong kind of value
      {"{\"runs\": {\"int\": 1, \"float\": 2}}", "{\"int"},   // two kinds
      {"{\"runs\": {\"int\": 99999999999}}", "99999999999"},  // beyond 32 bits
      {std::string(100000, '['), "[["},                       // nested beyond any sense
      {"{\"runs\": {\"string\": \"\xff\"}}", "\xff"},         // not UTF-8
      {"{\"runs\": {\"string\": \"786a5f3e\"}, \"Token\": {\"string\": \"786a", "786a"},  // cut
  };
  for (const auto& [text, secret] : damaged) {
    testing::TempFolder device;
    const fs::path file = device / std::string(Preferences::kFileName);
    ReplaceFile(file, text);
    // The plain name for a damaged copy is already taken, so the new copy has to go to
    // `.damaged-1` and leave the older one as it was.
    ReplaceFile(device / "preferences.json.damaged", "an older one");
    testing::TestRuntime runtime(device.Path());
    auto& prefs = Preferences::Current();
    EXPECT_FALSE(prefs.HasKey("runs")) << text;
    EXPECT_TRUE(runtime.Logged("Warning: Preferences file " + file.string() + " is damaged"));
    EXPECT_TRUE(runtime.Logged("preferences.json.damaged-1")) << text;
    EXPECT_FALSE(runtime.Logged(secret)) << text;
    EXPECT_EQ(BytesOf(device / "preferences.json.damaged-1"), text);
    EXPECT_EQ(ReadFileText(device / "preferences.json.damaged"), "an older one");
    // Saving now writes a fresh file under the usual name. The copy set aside is compared again
    // afterwards, to show that the save did not touch it.
    prefs.SetInt("runs", 1);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(BytesOf(device / "preferences.json.damaged-1"), text);
  }
}

// A key read from a damaged file is quoted in the warning, but its line breaks cannot write
// lines of their own into the log.
TEST(Preferences, AKeyFromADamagedFileStaysInsideItsWarningLine) {
  // The doubled backslashes put JSON escapes into the file, such as a backslash followed by `n`.
  // The file itself has no raw line break; the break appears once the key has been decoded, and
  // that is what the log has to cope with.
  const std::string keys[] = {"runs\\n[Error] forged", "runs\\r\\nError: forged",
                              "runs\\u2028Error: forged", "runs\\u0000Error: forged"};
  for (const auto& key : keys) {
    // Both entries are damaged in their own way: the first is a bare number where an object
    // belongs, the second names a kind that is not accepted.
    for (const std::string& entry : {"3", "{\"bool\": true}"}) {
      testing::TempFolder device;
      ReplaceFile(device / std::string(Preferences::kFileName), "{\"" + key + "\": " + entry + "}");
      testing::TestRuntime runtime(device.Path());
      EXPECT_FALSE(Preferences::Current().HasKey("runs"));
      const auto lines = runtime.Lines();
      ASSERT_EQ(lines.size(), 1u) << key;
      EXPECT_EQ(lines[0].rfind("Warning: Preferences file ", 0), 0u) << lines[0];
      // The backslash after `runs` shows that the key is escaped again before it is quoted.
      EXPECT_NE(lines[0].find("the entry \"runs\\"), std::string::npos) << lines[0];
      // The length of 3 is given because the set ends in a NUL, which a plain C string would lose.
      EXPECT_EQ(lines[0].find_first_of(std::string("\n\r\0", 3)), std::string::npos) << key;
      EXPECT_EQ(lines[0].find("\u2028"), std::string::npos) << key;
    }
  }
}

// A save killed half-way leaves its temporary file; the next start clears it, but never the one
// of a writer that is still open.
TEST(Preferences, ClearsTheTemporaryFileOfAKilledSave) {
  testing::TempFolder device;
  const fs::path file = device / std::string(Preferences::kFileName);
  ReplaceFile(file, "{\"runs\": {\"int\": 3}}");
  // This name has the form of a temporary file of the preferences, but no writer holds it open,
  // which is what sets it apart from the two below.
  const fs::path stale = device / ".preferences.json.tmp-0123456789ab";
  ReplaceFile(stale, "{\"runs\": ");
  AtomicFile open(device / "other.json");
  AtomicFile writing(file);
  writing.Write("{}");
  testing::TestRuntime runtime(device.Path());
  // The value comes from the finished file: the writer that is still open has `{}` in its
  // temporary file and has not committed it.
  EXPECT_EQ(Preferences::Current().GetInt("runs"), 3);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(writing.TemporaryPath()));
  EXPECT_TRUE(fs::exists(open.TemporaryPath()));
}

// Start-up writes its overrides back each time: the same value again must not cost a write.
TEST(Preferences, WritesNothingForTheSameValueAgain) {
  testing::TempFolder device;
  testing::TestRuntime runtime(device.Path());
  auto& prefs = Preferences::Current();
  prefs.SetString("scriptHotfixMode", "3");
  prefs.SetInt("runs", 1);
  ASSERT_TRUE(prefs.Save());
  // With the file gone, any write would bring it back. Its absence after the next save therefore
  // proves that nothing was written, and that save still reports success.
  fs::remove(prefs.File());
  prefs.SetString("scriptHotfixMode", "3");
  prefs.SetInt("runs", 1);
  EXPECT_TRUE(prefs.Save());
  EXPECT_FALSE(fs::exists(prefs.File()));
  prefs.SetInt("runs", 2);
  EXPECT_TRUE(prefs.Save());
  EXPECT_TRUE(fs::exists(prefs.File()));
}

TEST(Preferences, TakesWritesFromManyThreads) {
  testing::TestRuntime runtime;
  auto& prefs = Preferences::Current();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs; the
    // preferences are shared by reference.
    threads.emplace_back([&prefs, t] {
      for (int i = 0; i < 200; ++i) {
        prefs.SetInt("k" + std::to_string(t) + "_" + std::to_string(i), i);
        // This is true for i = 0, 50, 100 and 150, so 16 saves in all fall between the writes of
        // the other threads.
        if (i % 50 == 0) prefs.Save();
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  ASSERT_TRUE(prefs.Save());
  // A second object on the same path has to load the file, so the values checked below come from
  // disk and not from the memory of the first.
  Preferences reloaded(prefs.File());
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(reloaded.GetInt("k" + std::to_string(t) + "_199"), 199);
}

}  // namespace
}  // namespace qm::files

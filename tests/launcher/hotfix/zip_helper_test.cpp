#include "launcher/hotfix/zip_helper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <sstream>

#include "platform/archive/zip_reader.h"
#include "platform/archive/zip_writer.h"
#include "platform/files/file_reader.h"
#include "platform/loader/module_loader.h"
#include "support/test_runtime.h"

namespace Builtin::Common {
namespace {

namespace fs = std::filesystem;
using qm::archive::ZipReader;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const fs::path& zip, const std::string& password = {}) {
  auto reader = ZipReader::Open(zip, password);
  std::vector<std::string> names;
  for (const auto& entry : reader.Entries())
    names.push_back(entry.name);
  return names;
}

struct Recorder : ZipHelper::UnzipCallback, ZipHelper::ZipCallback {
  std::vector<std::string> seen;
  std::vector<bool> finished;
  std::string skip;
  bool OnPreUnzip(const qm::archive::ZipEntry& entry) override { return entry.name != skip; }
  void OnPostUnzip(const qm::archive::ZipEntry& entry) override { seen.push_back(entry.name); }
  bool OnPreZip(const ZipHelper::ZipEntry& entry) override { return entry.name != skip; }
  void OnPostZip(const ZipHelper::ZipEntry& entry) override { seen.push_back(entry.name); }
  void OnFinished(bool result) override { finished.push_back(result); }
};

TEST(ZipHelper, PacksFilesAndFoldersWithTheirEntriesAndLeavesMetaFilesOut) {
  qm::testing::TestRuntime runtime;
  qm::testing::TempFolder folder;
  Write(folder / "src/Assembly-Orvane.dll.bytes", "module");
  Write(folder / "src/yoo/DefaultPackage/a.bundle", "a");
  Write(folder / "src/yoo/DefaultPackage/a.bundle.meta", "editor only");
  Write(folder / "src/yoo/DefaultPackage/.meta", "editor only");
  Write(folder / "src/yoo/skipped/b.bundle", "b");
  Recorder recorder;
  recorder.skip = "yoo/skipped/";
  ASSERT_TRUE(ZipHelper::Zip({folder / "src/Assembly-Orvane.dll.bytes", folder / "src/yoo"},
                             folder / "code.zip", {}, &recorder));
  EXPECT_EQ(Names(folder / "code.zip"),
            (std::vector<std::string>{"Assembly-Orvane.dll.bytes", "yoo/", "yoo/DefaultPackage/",
                                      "yoo/DefaultPackage/a.bundle"}));
  // A folder is reported after what it holds; what was skipped or left out, never.
  EXPECT_EQ(recorder.seen,
            (std::vector<std::string>{"Assembly-Orvane.dll.bytes", "yoo/DefaultPackage/a.bundle",
                                      "yoo/DefaultPackage/", "yoo/"}));
  EXPECT_EQ(recorder.finished, std::vector<bool>{true});
  EXPECT_TRUE(runtime.Logged("a.bundle.meta not to zip"));

  // Unpacking reports each file written, in the archive's order, and no folder.
  recorder.seen.clear();
  recorder.finished.clear();
  ASSERT_TRUE(ZipHelper::UnzipFile(folder / "code.zip", folder / "out", {}, &recorder));
  EXPECT_EQ(Read(folder / "out/yoo/DefaultPackage/a.bundle"), "a");
  EXPECT_EQ(Read(folder / "out/Assembly-Orvane.dll.bytes"), "module");
  EXPECT_EQ(recorder.seen,
            (std::vector<std::string>{"Assembly-Orvane.dll.bytes", "yoo/DefaultPackage/a.bundle"}));
  EXPECT_EQ(recorder.finished, std::vector<bool>{true});

  // An entry refused before it is written is neither written nor reported.
  recorder.seen.clear();
  recorder.skip = "yoo/DefaultPackage/a.bundle";
  ASSERT_TRUE(ZipHelper::UnzipFile(folder / "code.zip", folder / "refused", {}, &recorder));
  EXPECT_FALSE(fs::exists(folder / "refused/yoo/DefaultPackage/a.bundle"));
  EXPECT_TRUE(fs::exists(folder / "refused/yoo/DefaultPackage"));
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"Assembly-Orvane.dll.bytes"});
}

TEST(ZipHelper, AGameModulePacksAnArchiveItemByItem) {
  qm::testing::TestRuntime runtime;
  qm::testing::TempFolder folder;
  Write(folder / "saves/save.txt", "level 3");
  Write(folder / "saves/shots/a.png", "png");
  const auto image = qm::files::ReadFileBytes(QM_HOTFIX_PACKING_MODULE);
  const auto module = qm::loader::ModuleLoader::Current().LoadFromBytes(
      std::as_bytes(std::span(image.data(), image.size())), "Hotfix-Fixture-Packing");
  const auto pack =
      reinterpret_cast<bool (*)(const char*, const char*)>(module->FindSymbol("GamePackSaves"));
  ASSERT_TRUE(pack);
  const auto archive = folder / "saves.zip";
  ASSERT_TRUE(pack((folder / "saves").c_str(), archive.c_str()));
  EXPECT_EQ(Names(archive, "game key"),
            (std::vector<std::string>{"save.txt", "backup/shots/", "backup/shots/a.png"}));
  auto reader = ZipReader::Open(archive, std::string("game key"));
  const auto shot = reader.ReadAll(*reader.Find("backup/shots/a.png"));
  EXPECT_EQ(std::string(shot.begin(), shot.end()), "png");

  // Nothing is left of an archive that was not finished; one is finished only once.
  {
    ZipHelper::ZipOutputStream unfinished(folder / "unfinished.zip");
    EXPECT_TRUE(ZipHelper::ZipFile(folder / "saves/save.txt", "", unfinished));
  }
  EXPECT_FALSE(fs::exists(folder / "unfinished.zip"));
  ZipHelper::ZipOutputStream twice(folder / "twice.zip");
  EXPECT_TRUE(twice.Finish());
  EXPECT_FALSE(twice.Finish());
  EXPECT_TRUE(runtime.Logged("[ZipUtility.Zip]: "));
}

TEST(ZipHelper, AFileThatCannotBePackedFailsTheWholeArchive) {
  qm::testing::TestRuntime runtime;
  qm::testing::TempFolder folder;
  Write(folder / "src/good.txt", "g");
  fs::create_symlink(folder / "nowhere", folder / "src/broken.txt");
  Recorder recorder;
  EXPECT_FALSE(ZipHelper::Zip({folder / "src"}, folder / "out.zip", {}, &recorder));
  EXPECT_EQ(recorder.finished, std::vector<bool>{false});
  EXPECT_FALSE(fs::exists(folder / "out.zip"));
  EXPECT_TRUE(runtime.Logged("[ZipUtility.ZipFile]: "));
  EXPECT_FALSE(ZipHelper::Zip({folder / "missing"}, folder / "out.zip"));
  EXPECT_FALSE(ZipHelper::Zip({folder / "src/good.txt"}, ""));
}

TEST(ZipHelper, PasswordsAndTheInMemoryAndStreamForms) {
  qm::testing::TestRuntime runtime;
  qm::testing::TempFolder folder;
  Write(folder / "secret.txt", "s3");
  ASSERT_TRUE(ZipHelper::Zip({folder / "secret.txt"}, folder / "locked.zip", "pw"));
  EXPECT_EQ(Names(folder / "locked.zip"), std::vector<std::string>{"secret.txt"});
  EXPECT_FALSE(ZipHelper::UnzipFile(folder / "locked.zip", folder / "no"));
  EXPECT_FALSE(fs::exists(folder / "no/secret.txt"));

  const auto bytes = qm::files::ReadFileBytes(folder / "locked.zip");
  ASSERT_TRUE(ZipHelper::UnzipFile(&bytes, folder / "memory", "pw"));
  EXPECT_EQ(Read(folder / "memory/secret.txt"), "s3");
  std::ifstream stream(folder / "locked.zip", std::ios::binary);
  ASSERT_TRUE(ZipHelper::UnzipFile(&stream, folder / "stream", "pw"));
  EXPECT_EQ(Read(folder / "stream/secret.txt"), "s3");
}

TEST(ZipHelper, BadArchivesAndInputsFailOnceAndWriteNothingOutside) {
  qm::testing::TestRuntime runtime;
  qm::testing::TempFolder folder;
  const auto when = std::chrono::sys_seconds{};
  {
    qm::archive::ZipWriter writer(folder / "hostile.zip");
    writer.AddBytes("Assembly-Orvane.dll.bytes", qm::crypto::AsBytes("m"), when);
    writer.AddBytes("../escaped.txt", qm::crypto::AsBytes("x"), when);
    writer.Commit();
  }
  {
    qm::archive::ZipWriter writer(folder / "loose.zip");
    writer.AddBytes("sub/inner.txt", qm::crypto::AsBytes("i"), when);  // no "sub/" entry
    writer.Commit();
  }
  Write(folder / "garbage.zip", "no archive");
  std::istringstream garbage("no archive");
  const std::vector<std::uint8_t> noBytes;
  struct Case {
    const char* name;
    std::function<bool(Recorder&)> unzip;
  };
  const fs::path out = folder / "out/all";
  const Case cases[] = {
      {"entry climbing out",
       [&](Recorder& r) { return ZipHelper::UnzipFile(folder / "hostile.zip", out, {}, &r); }},
      {"file without its folder entry",
       [&](Recorder& r) { return ZipHelper::UnzipFile(folder / "loose.zip", out, {}, &r); }},
      {"not an archive",
       [&](Recorder& r) { return ZipHelper::UnzipFile(folder / "garbage.zip", out, {}, &r); }},
      {"missing file",
       [&](Recorder& r) { return ZipHelper::UnzipFile(folder / "none.zip", out, {}, &r); }},
      {"empty output path",
       [&](Recorder& r) { return ZipHelper::UnzipFile(folder / "hostile.zip", "", {}, &r); }},
      {"empty bytes", [&](Recorder& r) { return ZipHelper::UnzipFile(&noBytes, out, {}, &r); }},
      {"missing bytes",
       [&](Recorder& r) {
         return ZipHelper::UnzipFile(static_cast<const std::vector<std::uint8_t>*>(nullptr), out,
                                     {}, &r);
       }},
      {"stream of garbage",
       [&](Recorder& r) { return ZipHelper::UnzipFile(&garbage, out, {}, &r); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder recorder;
    EXPECT_FALSE(c.unzip(recorder));
    EXPECT_EQ(recorder.finished, std::vector<bool>{false});
  }
  EXPECT_FALSE(fs::exists(folder / "out/escaped.txt"));
  EXPECT_FALSE(fs::exists(folder / "escaped.txt"));
  EXPECT_TRUE(runtime.Logged("[ZipUtility.UnzipFile]: "));
}

}  // namespace
}  // namespace Builtin::Common

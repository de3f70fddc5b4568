#include "launcher/hotfix/hotfix_helper.h"

#include "hotfix_fixture.h"
#include "launcher/hotfix/file_helper.h"
#include "launcher/hotfix/removed_folders.h"

namespace Builtin::testing {
namespace {

using Common::HotfixHelper;

TEST_F(HotfixTest, DescriptionReadsMissingPartsAsEmptyAndKeysIgnoringCase) {
  Describe(R"({"configs": [{"Type": "all", "versionCode": 124, "size": 5000000000},
                           {"type": "all", "files": null}]})");
  auto& configs = Runtime::Global::Current().hotfixData->configs;
  ASSERT_EQ(configs.size(), 2u);
  EXPECT_EQ(configs[0].type, "all");
  EXPECT_TRUE(configs[0].files.empty());
  EXPECT_TRUE(configs[1].files.empty());
  EXPECT_EQ(configs[0].DirPath(), "/data/data/com.quillmarsh.sample/files/hotfix/123/124");
}

TEST_F(HotfixTest, LatestConfigIsTheFirstLiveOneWithTheHighestVersion) {
  struct Case {
    const char* name;
    const char* description;
    int expected;  // 0: none
  };
  const Case cases[] = {
      {"no description", nullptr, 0},
      {"no package of the type", R"({"configs": [{"type": "res", "versionCode": 9}]})", 0},
      {"every package withdrawn",
       R"({"configs": [{"type": "all", "versionCode": 9, "rollback": true}]})", 0},
      {"newest withdrawn",
       R"({"configs": [{"type": "all", "versionCode": 7, "rollback": true},
                       {"type": "all", "versionCode": 6}]})",
       6},
      {"withdrawn twin of a live one",
       R"({"configs": [{"type": "all", "versionCode": 8, "rollback": true, "files": [{"md5": "A"}]},
                       {"type": "all", "versionCode": 8, "files": [{"md5": "B"}]},
                       {"type": "all", "versionCode": 5}]})",
       8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime::Global::Current().hotfixData.reset();
    if (c.description) Describe(c.description);
    const auto latest = HotfixHelper::GetLatestConfig("all");
    if (c.expected == 0) {
      EXPECT_FALSE(latest);
      continue;
    }
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->versionCode, c.expected);
    EXPECT_FALSE(latest->rollback);
  }
}

TEST_F(HotfixTest, WithdrawalsDeleteTheirPackagesAndFiles) {
  Write(Package(7) + "/code.zip", "old");
  Write(Package(6) + "/code.zip", "zip");
  Write(Package(6) + "/ABC", "");
  Write(Package(6) + "/code/inner.txt", "unpacked beside the zip");
  Write(Package(6) + "/all/Assembly-Orvane.dll.bytes", "module");
  Write(Package(6) + "/keep.bin", "kept");
  Describe(R"({"configs": [
      {"type": "all", "versionCode": 7, "rollback": true},
      {"type": "all", "versionCode": 6, "files": [
        {"originName": "code.zip", "md5": "ABC", "rollback": true},
        {"originName": "keep.bin", "md5": "DEF"}]}]})");
  const auto latest = HotfixHelper::GetLatestConfig("all");
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->versionCode, 6);
  EXPECT_FALSE(fs::exists(Host(Package(7))));
  EXPECT_FALSE(fs::exists(Host(Package(6) + "/code.zip")));
  EXPECT_FALSE(fs::exists(Host(Package(6) + "/ABC")));
  EXPECT_FALSE(fs::exists(Host(Package(6) + "/code")));
  // The folder named after the zip goes, not the unpacked "all".
  EXPECT_TRUE(fs::exists(Host(Package(6) + "/all/Assembly-Orvane.dll.bytes")));
  EXPECT_TRUE(fs::exists(Host(Package(6) + "/keep.bin")));

  // They left the package tree at once; the pool deletes them where they were moved, however
  // many moves asked for it.
  const auto aside = Common::Hotfix::RemovedFolders::Folder();
  EXPECT_TRUE(FramesUntil([&] { return fs::is_empty(aside); }));
  EXPECT_EQ(CountLogged("Error"), 0);
}

TEST_F(HotfixTest, HostileNamesInADescriptionDeleteNothingOutsideThePackage) {
  Write(Root() + "/victim.zip", "outside the package");
  Write(Root() + "/victim", "");
  Write(Root() + "/other/ABC", "");
  Describe(R"({"configs": [{"type": "all", "versionCode": 6, "files": [
        {"originName": "../victim.zip", "md5": "ABC", "rollback": true},
        {"originName": "code.zip", "md5": "../other/ABC", "rollback": true},
        {"originName": "/data/data/com.quillmarsh.sample/files/hotfix/123/victim", "md5": "X",
         "rollback": true}]}]})");
  ASSERT_TRUE(HotfixHelper::GetLatestConfig("all"));
  EXPECT_TRUE(fs::exists(Host(Root() + "/victim.zip")));
  EXPECT_TRUE(fs::exists(Host(Root() + "/victim")));
  EXPECT_TRUE(fs::exists(Host(Root() + "/other/ABC")));
  EXPECT_EQ(CountLogged("has no plain file name"), 3);

  Common::HotfixConfig config;
  Common::HotfixFileInfo file;
  file.originName = "../victim.zip";
  file.md5 = "A";
  EXPECT_FALSE(file.HasSafeNames());
  EXPECT_THROW(file.FilePath(config), qm::ArgumentError);
}

TEST_F(HotfixTest, TheMarkerReplacesOnlyTheLastPathComponent) {
  EXPECT_EQ(HotfixHelper::GetIdPath("/data/data/app/files/hotfix/123/124/files", "ABC"),
            "/data/data/app/files/hotfix/123/124/ABC");
  EXPECT_EQ(HotfixHelper::GetIdPath("/data/code.zip/code.zip", "M"), "/data/code.zip/M");
  EXPECT_EQ(HotfixHelper::GetIdPath("code.zip", "M"), "M");
}

TEST_F(HotfixTest, AFileIsValidOnlyWithItsSizeAndDigestInAnyCase) {
  const std::string path = Package(6) + "/code.zip";
  Write(path, "hello");
  const std::string upper = Common::Util::MD5::GetHashFromFile(path);
  EXPECT_EQ(upper, "5D41402ABC4B2A76B9719D911017C592");
  std::string lower = upper;
  for (auto& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto file = [](std::string md5, std::int64_t size) {
    Common::HotfixFileInfo info;
    info.md5 = std::move(md5);
    info.size = size;
    return info;
  };
  EXPECT_TRUE(file(lower, 5).IsValidFile(path));
  EXPECT_TRUE(file(upper, 5).IsValidFile(path));
  EXPECT_FALSE(file(upper, 6).IsValidFile(path));
  EXPECT_FALSE(file("00", 5).IsValidFile(path));
  EXPECT_FALSE(file(upper, 5).IsValidFile(path + ".none"));
  EXPECT_EQ(Common::Util::MD5::GetHashFromFile(path + ".none"), "");
  Write(Package(6) + "/all/sub/b.bin", "123");
  EXPECT_EQ(Common::Util::FileHelper::CalculateSize(Package(6)), 8);
  EXPECT_EQ(Common::Util::FileHelper::CalculateSize(path), 5);
  EXPECT_EQ(Common::Util::FileHelper::CalculateSize(path + ".none"), 0);
}

}  // namespace
}  // namespace Builtin::testing

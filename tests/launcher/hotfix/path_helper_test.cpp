#include "launcher/hotfix/path_helper.h"

#include "hotfix_fixture.h"
#include "platform/engine/device_port.h"

namespace Builtin::testing {
namespace {

using Common::Constants;
using Common::PathHelper;

const std::string kModule = "Assembly-Orvane.dll.bytes";

class PathHelperTest : public HotfixTest {
 protected:
  static std::string Fallback() { return qm::engine::StreamingAssetsPath() + "/" + kModule; }
  static std::string ModuleIn(const std::string& folder) {
    return Root() + "/" + folder + "/all/" + kModule;
  }
  static std::string Latest() { return PathHelper::GetScriptLatestPath("Assembly-Orvane"); }
};

TEST_F(PathHelperTest, TheNewestPackageWithTheModuleWinsAndOlderOnesFollow) {
  packages->SetVersionName("1.0.0");  // version code 100
  Constants::ResetVersion();
  ASSERT_EQ(Constants::builtinVersionCode(), "100");
  for (const char* folder : {"100", "101", "1000"})
    fs::create_directories(Host(Root() + "/" + folder + "/all"));
  Write(ModuleIn("101"), "m");
  Write(ModuleIn("100"), "m");
  EXPECT_EQ(Latest(), ModuleIn("101"));
  EXPECT_EQ(CountLogged("文件不存在 path：" + ModuleIn("1000")), 1);
  EXPECT_EQ(Constants::hotfixScriptVersionCode(), "101");
  fs::remove(Host(ModuleIn("101")));
  EXPECT_EQ(Latest(), ModuleIn("100"));
  fs::remove(Host(ModuleIn("100")));
  EXPECT_EQ(Latest(), Fallback());
  EXPECT_EQ(CountLogged("低版本也不存在 path：" + ModuleIn("100")), 1);
  // The search never lowers the version that was raised.
  EXPECT_EQ(Constants::hotfixScriptVersionCode(), "101");
}

TEST_F(PathHelperTest, FolderNamesDecideWhatIsSearched) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    std::string withModule;  // empty: none
    bool fallback;
  };
  const Case cases[] = {
      {"no folder", {}, "", true},
      {"a name that is no number is dropped among several", {"1000", "tmp"}, "1000", false},
      {"a lone name is used as is, and compares as 0", {"tmp"}, "tmp", true},
      {"a package below the app's version is never loaded", {"100"}, "100", true},
      {"no name left after the filter", {"tmp", "0123"}, "tmp", true},
      {"the app's own version", {"123", "0123"}, "123", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Host(Root()));
    for (const auto& folder : c.folders)
      fs::create_directories(Host(Root() + "/" + folder));
    if (!c.withModule.empty()) Write(ModuleIn(c.withModule), "m");
    EXPECT_EQ(Latest(), c.fallback ? Fallback() : ModuleIn(c.withModule));
  }
  EXPECT_GE(CountLogged("最新版本号比当前版本还小 latestVersionCode：100，builtinVersionCode：123"),
            1);
}

TEST_F(PathHelperTest, ResourcesLookInsideThePackageFolders) {
  Write(Root() + "/124/all/yoo/DefaultPackage/atlas.bundle", "r");
  EXPECT_EQ(PathHelper::GetResLatestPath("atlas.bundle"),
            Root() + "/124/all/yoo/DefaultPackage/atlas.bundle");
  EXPECT_EQ(Constants::hotfixResVersionCode(), "124");
  EXPECT_EQ(PathHelper::GetResLatestPath("other.bundle"),
            qm::engine::StreamingAssetsPath() + "/yoo/DefaultPackage/other.bundle");
}

TEST_F(PathHelperTest, ADamagedPackageLeavesTheSearchAndAnUnreadableTreeGivesTheFallback) {
  for (const char* folder : {"124", "125", "126"})
    Write(ModuleIn(folder), "m");
  EXPECT_EQ(PathHelper::PackageVersionOf(ModuleIn("126")), "126");
  EXPECT_EQ(PathHelper::PackageVersionOf(Fallback()), "");

  // Moved aside, marker and all: gone from the tree.
  PathHelper::SetAsideDamagedPackage("126");
  EXPECT_FALSE(fs::exists(Host(Package(126))));
  EXPECT_EQ(Latest(), ModuleIn("125"));

  // A folder that cannot be moved stays, and the search passes over it.
  const std::string removed = Constants::persistentDataPath() + "/.hotfix-removed";
  ASSERT_TRUE(qm::testing::SettleOutsideWork(runtime.Get()));  // the pool's deletion of 126
  fs::remove_all(Host(removed));
  Write(removed, "in the way");
  PathHelper::SetAsideDamagedPackage("125");
  EXPECT_TRUE(runtime.Logged("Package folder " + Package(125) + " cannot be set aside"));
  EXPECT_TRUE(fs::exists(Host(ModuleIn("125"))));
  EXPECT_EQ(Latest(), ModuleIn("124"));
  EXPECT_EQ(PathHelper::GetScriptLatestPath("Assembly-Orvane", "125"), ModuleIn("124"));

  // A tree that cannot be listed: logged with its path, and the packed copy.
  fs::remove_all(Host(Root()));
  Write(Root(), "in the way");
  EXPECT_EQ(Latest(), Fallback());
  EXPECT_TRUE(runtime.Logged("The package folders of " + Root() + " cannot be searched ("));
  EXPECT_TRUE(runtime.Logged(Host(Root()).string()));
}

TEST(PathHelper, UrlsAndVersionTexts) {
  EXPECT_EQ(PathHelper::PathToUrl("/data/data/app/files/x.bytes"),
            "file:///data/data/app/files/x.bytes");
  EXPECT_EQ(PathHelper::PathToUrl("jar:file:///data/app/base.apk!\\assets\\m"),
            "jar:file:///data/app/base.apk!/assets/m");
  EXPECT_EQ(PathHelper::PathToUrl("https://cdn.test/a\\b"), "https://cdn.test/a/b");
  EXPECT_EQ(PathHelper::VersionStringCompare("1.0.1", "100"), 1);
  EXPECT_EQ(PathHelper::VersionStringCompare("1.2.3", "123"), 0);
  EXPECT_EQ(PathHelper::VersionStringCompare("tmp", "1"), -1);
  EXPECT_EQ(PathHelper::ToVersionString("2.10.3"), "2103");
}

}  // namespace
}  // namespace Builtin::testing

// Cleaning the hot-fix folders at start-up: other app versions' folders, and every package when
// the same version name was built again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "launcher/framework/constants.h"
#include "launcher/framework/state_machine.h"
#include "launcher/hotfix/removed_folders.h"
#include "launcher/states/fsm_clean_cache.h"
#include "launcher_fixture.h"

namespace Builtin::testing {
namespace {

class CleanCacheTest : public LauncherTest {
 protected:
  void SetUp() override {
    InstallPhone();
    files = qm::files::DeviceFiles::Current().ToHost(Common::Constants::persistentDataPath());
  }

  void Plant(const std::string& folder) {
    fs::create_directories(files / folder);
    std::ofstream(files / folder / "file.bin") << "x";
  }

  // Runs the state as the machine enters it, then waits for the part it hands to the pool.
  void Clean() {
    Common::Framework::StateMachine machine;
    machine.AddNode<Runtime::FsmNode::FsmCleanCache>();
    machine.Run<Runtime::FsmNode::FsmCleanCache>();
    auto* state = static_cast<Runtime::FsmNode::FsmCleanCache*>(
        machine.TryGetNode("Builtin.Runtime.FsmNode.FsmCleanCache"));
    ASSERT_TRUE(state->DiskWork());
    state->DiskWork()->Wait();
    EXPECT_TRUE(state->DiskWork()->IsSucceeded());
  }

  fs::path Removed() const { return files / Common::Hotfix::RemovedFolders::kFolderName; }
  bool NothingAside() const { return !fs::exists(Removed()) || fs::is_empty(Removed()); }

  fs::path files;
};

TEST_F(CleanCacheTest, OtherVersionsGoByTheEndOfTheirNameAndTheStateAlwaysMovesOn) {
  Plant("hotfix/1230");
  Plant("hotfix/0123");
  Plant("hotfix/123/124");
  Plant("hotfix/99");
  Clean();
  EXPECT_FALSE(fs::exists(files / "hotfix/1230"));
  EXPECT_FALSE(fs::exists(files / "hotfix/99"));
  EXPECT_TRUE(fs::exists(files / "hotfix/0123/file.bin"));
  EXPECT_TRUE(fs::exists(files / "hotfix/123/124/file.bin"));
  EXPECT_TRUE(NothingAside());
  EXPECT_TRUE(runtime().Logged("Log: [I] 删除所有其他版本热更"));
  EXPECT_EQ(ReadFile(files / "buildInfo.json"), kBuildInfo);
  // The next state is looked up by name; alone here, the machine reports it missing.
  EXPECT_TRUE(runtime().Logged("Can not found state node : Builtin.Runtime.FsmNode.FsmGetConfig"));
}

TEST_F(CleanCacheTest, ABuildOfTheSameVersionNameRemovesEveryPackage) {
  struct Case {
    std::string what;
    std::optional<std::string> saved;  // none: no saved file
    bool deleted;
  };
  const std::vector<Case> cases = {
      {"no saved identity", std::nullopt, false},
      {"the same build", kBuildInfo, false},
      {"another version name",
       R"({"buildTimestamp": 1, "bundleVersion": "1.2.2", "bundleVersionCode": 6})", false},
      {"another build time",
       R"({"buildTimestamp": 1700000001, "bundleVersion": "1.2.3", "bundleVersionCode": 7})", true},
      {"another version code",
       R"({"buildTimestamp": 1700000000, "bundleVersion": "1.2.3", "bundleVersionCode": 8})", true},
      {"a damaged saved file", "{not json", false},
  };
  for (const auto& c : cases) {
    runtime().ClearLines();
    fs::remove_all(files);
    Plant("hotfix/123/124");
    if (c.saved) std::ofstream(files / "buildInfo.json") << *c.saved;
    Clean();
    EXPECT_EQ(!fs::exists(files / "hotfix/123"), c.deleted) << c.what;
    EXPECT_EQ(runtime().Logged("[I] 删除所有热更"), c.deleted) << c.what;
    EXPECT_EQ(ReadFile(files / "buildInfo.json"), kBuildInfo) << c.what << ": saved afresh";
  }
}

TEST_F(CleanCacheTest, WithoutTheBuildIdentityNothingIsSaved) {
  fs::remove(resources / "buildInfo.json");
  Plant("hotfix/123/124");
  std::ofstream(files / "buildInfo.json") << kBuildInfo;
  Clean();
  EXPECT_TRUE(runtime().Logged("Error: [E] buildInfo.json 文件不存在"));
  EXPECT_EQ(ReadFile(files / "buildInfo.json"), kBuildInfo);
  EXPECT_TRUE(fs::exists(files / "hotfix/123/124"));
}

// Sets or clears the immutable flag, which even the superuser cannot delete past.
bool SetImmutable(const fs::path& file, bool on) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

// A stale folder leaves the hot-fix folder at once; one that cannot be deleted is logged, waits
// aside and goes at a later start.
TEST_F(CleanCacheTest, AFolderThatCannotBeDeletedIsLoggedAndDeletedAtALaterStart) {
  Plant("hotfix/1230");
  const auto stuck = files / "hotfix/1230/file.bin";
  if (!SetImmutable(stuck, true)) GTEST_SKIP() << "no immutable files on this file system";
  Clean();
  const auto aside = Removed() / "1230/file.bin";
  SetImmutable(aside, false);
  EXPECT_TRUE(runtime().Logged("Error: [E] "));
  EXPECT_TRUE(runtime().Logged("删除所有其他版本热更"));
  EXPECT_FALSE(fs::exists(files / "hotfix/1230"));
  EXPECT_TRUE(fs::exists(aside));
  EXPECT_EQ(ReadFile(files / "buildInfo.json"), kBuildInfo);
  EXPECT_TRUE(runtime().Logged("Can not found state node : Builtin.Runtime.FsmNode.FsmGetConfig"));

  // Another folder of the same name is moved beside the one still waiting.
  Plant("hotfix/1230");
  SetImmutable(aside, true);
  runtime().ClearLines();
  Clean();
  EXPECT_TRUE(runtime().Logged("Error: [E] "));
  EXPECT_TRUE(fs::exists(aside));
  EXPECT_FALSE(fs::exists(Removed() / "1230.1"));
  SetImmutable(aside, false);
  runtime().ClearLines();
  Clean();
  for (const auto& line : runtime().Lines()) {
    if (line.find("Can not found state node") == std::string::npos)
      EXPECT_FALSE(line.starts_with("Error: ")) << line;
  }
  EXPECT_TRUE(NothingAside());
}

}  // namespace
}  // namespace Builtin::testing

// The start-up road from the first frame to the game module's entry: a cold start that
// downloads, verifies, unpacks and loads a package, and the warm starts after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "launcher/loading/easy_language.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/loader/module_loader.h"
#include "start_up_fixture.h"

extern "C" __attribute__((visibility("default"))) void QmStatesModuleEntered(
    const char* module, const char* mode, bool hasSdk, const char* scriptVersionCode) {
  qm::Runtime::Current().Get<Builtin::testing::EntryCalls>().calls.push_back(
      {module, mode, hasSdk, scriptVersionCode, qm::engine::Engine::Current().FrameNumber()});
}

namespace Builtin::testing {
namespace {

const std::vector<std::string> kColdRoad = {
    "FsmPrepare -> FsmInit",
    "FsmInit -> FsmCleanCache",
    "FsmCleanCache -> FsmGetConfig",
    "FsmGetConfig -> FsmLoadHotfix",
    "FsmLoadHotfix -> FsmOnlinePlay",
    "FsmOnlinePlay -> FsmDownload",
    "FsmDownload -> FsmUnZip",
    "FsmUnZip -> FsmOfflinePlay",
    "FsmOfflinePlay -> FsmHotfixEntry",
    "FsmHotfixEntry -> FsmHotfixDone",
};

class ColdStartTest : public StartUpTest {
 protected:
  void SetUp() override {
    InstallPhone();
    package = MakePackage("package");
    Publish(package);
  }
  Package package;
};

TEST_F(ColdStartTest, DownloadsVerifiesUnpacksLoadsAndEntersTheNewestPackage) {
  StartApp();
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();

  EXPECT_EQ(Changes(), kColdRoad);
  EXPECT_TRUE(runtime().Logged(
      "Log: [I] Builtin.Runtime.FsmNode.FsmPrepare --> Builtin.Runtime.FsmNode.FsmInit"));

  // The wire: one configuration fetch in the player's language, one package download, and no
  // agreement request while the privacy switch is off.
  const auto fetches = gateway->RequestsTo("/Configurator/Configurations");
  ASSERT_EQ(fetches.size(), 1u);
  EXPECT_EQ(fetches[0].method, "GET");
  EXPECT_EQ(fetches[0].Header("x-game-lang"), "English");
  EXPECT_EQ(CdnGets(), 1u);
  for (const auto& request : gateway->Requests())
    EXPECT_FALSE(request.path.starts_with("/Agreement/")) << request.path;
  EXPECT_EQ(bridge->CountCalls("callGetProtocolsJson"), 0u);

  // The disk: the build identity, the unpacked module and the empty marker; the archive and its
  // temporary file are gone, and nothing else was written.
  const std::string package124 = "hotfix/123/124/";
  EXPECT_EQ(FilesBelowF(), (std::set<std::string>{"buildInfo.json", package124 + package.md5,
                                                  package124 + "all/" + kModuleFile}));
  EXPECT_EQ(fs::file_size(Files() / (package124 + package.md5)), 0u);
  EXPECT_EQ(ReadBytes(Files() / (package124 + "all/" + kModuleFile)), ModuleImage("package"));
  EXPECT_EQ(ReadBytes(Files() / "buildInfo.json"), kBuildInfo);

  // The module's entry, once, with the mode of every load path; it sees the SDK handle and the
  // version of the package it came from.
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].module, "package");
  EXPECT_EQ(entries[0].mode, "EditorSimulateMode");
  EXPECT_TRUE(entries[0].hasSdk);
  EXPECT_EQ(entries[0].scriptVersionCode, "124");
  EXPECT_EQ(CountLogged("准备执行热更函数"), 1);

  // The bar: each state's target in order; the download between 0.4 and 0.6, the unpack from 0.6
  // to below 0.8 (an unpack update may still arrive after 0.9), and 1 last.
  std::vector<float> targets;
  for (const auto& sent : ProgressSent())
    targets.push_back(sent.progress);
  ASSERT_GE(targets.size(), 9u);
  EXPECT_EQ(std::vector<float>(targets.begin(), targets.begin() + 6),
            (std::vector<float>{0.05f, 0.1f, 0.2f, 0.25f, 0.3f, 0.4f}));
  EXPECT_EQ(targets.back(), 1.0f);
  EXPECT_NE(std::find(targets.begin(), targets.end(), 0.9f), targets.end());
  bool sawUnpack = false;
  for (std::size_t i = 6; i + 1 < targets.size(); ++i) {
    if (targets[i] == 0.9f) continue;
    EXPECT_GE(targets[i], 0.4f) << i;
    EXPECT_LT(targets[i], 0.8f) << i;
    sawUnpack = sawUnpack || targets[i] >= 0.6f;
  }
  EXPECT_TRUE(sawUnpack);
  EXPECT_EQ(ProgressSent().front().tips,
            Runtime::EasyLanguage::EasyTranslate("Builtin/StartLoading"));
  EXPECT_EQ(ProgressSent().back().tips, Runtime::EasyLanguage::EasyTranslate("Builtin/StartGame"));
}

TEST_F(ColdStartTest, RestartsRunTheUnpackedPackageAndANewBuildFetchesItAgain) {
  StartApp();
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();

  // Folders of other app versions go at the next start; the test is on the end of the name.
  fs::create_directories(Files() / "hotfix/1230");
  fs::create_directories(Files() / "hotfix/0123");
  Restart();
  InstallPhone();
  StartApp();
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();
  EXPECT_EQ(CdnGets(), 1u) << "the unpacked package is not fetched again";
  EXPECT_TRUE(runtime().Logged("Error: [FsmDownload] Download error: 已经下载过了"));
  EXPECT_TRUE(runtime().Logged("[I] 删除所有其他版本热更"));
  EXPECT_FALSE(fs::exists(Files() / "hotfix/1230"));
  EXPECT_TRUE(fs::exists(Files() / "hotfix/0123"));
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].module, "package");
  EXPECT_EQ(Entries()[0].scriptVersionCode, "124");

  // The same version name built again: every package goes, and the newest is fetched anew.
  SetBuildInfo(
      R"({"buildTimestamp": 1700000999, "bundleVersion": "1.2.3", "bundleVersionCode": 7})");
  Restart();
  InstallPhone();
  StartApp();
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();
  EXPECT_TRUE(runtime().Logged("[I] 删除所有热更"));
  EXPECT_EQ(CdnGets(), 2u);
  EXPECT_FALSE(fs::exists(Files() / "hotfix/0123"));
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].module, "package");
}

TEST_F(ColdStartTest, TheModuleIsEnteredWithinTheFrameBudget) {
  // The work of other threads ends between frames, so only the launcher's own waits count: the
  // loading screen (frame 1), the SDK start (2), the configuration (3), then the 0.1 s delay,
  // passed on the 7th frame of 1/64 s.
  constexpr int kDelayFrames = 7;
  const auto enter = [&](int maxFrames) {
    StartApp();
    EXPECT_TRUE(FramesUntil([&] { return !Entries().empty(); }, maxFrames)) << CurrentState();
    return Entries().empty() ? -1 : Entries()[0].frame;
  };
  // Cold, one file: the transfer, its hash on the pool, the unpack and the load.
  EXPECT_LE(enter(40), 6 + 1 + kDelayFrames);
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();

  // Warm: the load of the unpacked module (4).
  Restart();
  InstallPhone();
  EXPECT_EQ(enter(40), 4 + kDelayFrames);

  // The module already in the process: no load at all.
  Restart();
  InstallPhone();
  const auto image = ModuleImage("builtin");
  qm::loader::ModuleLoader::Current().LoadFromBytes(
      std::as_bytes(std::span(image.data(), image.size())), "Assembly-Orvane.dll.bytes");
  Common::Constants::scriptHotfixMode() = 4;
  EXPECT_EQ(enter(40), 3 + kDelayFrames);
  EXPECT_EQ(Entries()[0].module, "builtin");
}

}  // namespace
}  // namespace Builtin::testing

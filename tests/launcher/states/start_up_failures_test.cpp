// The start-up road when something is missing or wrong: outages, the consent step, the gateway
// choice, bad packages, the developer's load paths and a desktop without a phone's storage.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "launcher/framework/builtin_commands.h"
#include "launcher/framework/constants.h"
#include "launcher/loading/easy_language.h"
#include "launcher/states/quillmarsh_service.h"
#include "platform/engine/engine.h"
#include "platform/loader/module_loader.h"
#include "start_up_fixture.h"
#include "support/tls_server.h"

namespace Builtin::testing {
namespace {

using Common::Constants;

// Covers two delays in one start: a hub that never gets ready, and a configuration that arrives
// only at the third fetch. Neither may end the start, and an answer without a "Hotfix" entry must
// lead to the builtin module.
TEST_F(StartUpTest, OutagesAreWaitedOutAndWithoutADescriptionTheBuiltinModuleRuns) {
  // A pay agent whose Java side stays silent, and a configuration that fails twice.
  InstallPhone(R"({"id": "g1", "distro": {"id": "d1",
      "additionalRules": {"showPrivacyPolicy": false}, "buildConfig": {"payAgentConfigs": [
      {"universalType": "GooglePlay", "nuvraAgent": "AndroidPayAgent",
       "androidAgentInfo": {"androidAgent": "GooglePlayPay"}}]}}})");
  // The handler can run on a gateway thread while the test drives the frames, hence the atomic
  // counter and the mutex around the list.
  std::atomic<int> answered{0};
  std::vector<std::int64_t> sentAt;  // clock time of each fetch, in ms; read after the run
  std::mutex sentMutex;
  gateway->Override("GET", "/Configurator/Configurations", [&](const GatewayRequest&) {
    {
      std::lock_guard lock(sentMutex);
      // The clock counts in nanoseconds, so dividing by 1'000'000 gives milliseconds.
      sentAt.push_back(runtime().Clock().UtcNow().time_since_epoch().count() / 1'000'000);
    }
    // The counter is read before it is raised: request one sees 0 and gets a server error, request
    // two sees 1 and gets a null document, and from the third on the answer is an empty map.
    switch (answered++) {
      case 0:
        return GatewayReply::Error(500, 500, "down");
      case 1:
        return GatewayReply::Json(R"({"configurations": "null"})");
      default:
        return GatewayReply::Json(R"({"configurations": "{}"})");
    }
  });
  StartApp();
  // Needs a higher frame limit than the other tests: 30 looks at the hub, 500 ms apart, make 15 s
  // of clock time, and two waits of 1 s for the configuration follow.
  ASSERT_TRUE(FramesUntil([&] { return Done(); }, 3000)) << CurrentState();

  EXPECT_EQ(CountLogged("agentHub not ready"), 30);
  ASSERT_EQ(sentAt.size(), 3u);
  // Only a lower bound, because a due attempt runs with the next frame and may therefore come
  // later than 1000 ms.
  EXPECT_GE(sentAt[1] - sentAt[0], 1000);
  EXPECT_GE(sentAt[2] - sentAt[1], 1000);
  EXPECT_EQ(CountLogged("Log: [FsmGetConfig] Fetch hotfix config failed"), 2);
  EXPECT_TRUE(runtime().Logged("[FsmGetConfig] Fetch hotfix config done, no hotfix config"));
  EXPECT_TRUE(runtime().Logged("[FsmOnlinePlay] latest config is null"));
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].module, "builtin");
  // The builtin module runs under script version 123, which is also the name of the folder below
  // "hotfix" that holds the packages of this app version.
  EXPECT_EQ(Entries()[0].scriptVersionCode, "123");
  EXPECT_EQ(CdnGets(), 0u);
}

TEST_F(StartUpTest, AFailedConsentStepQuitsAndTheStartGoesNoFurther) {
  // A distribution without its rules: the consent step cannot read its switch.
  InstallPhone(R"({"id": "g1", "distro": {"id": "d1"}})");
  StartApp();
  // The result is not used, since the next line asserts the condition itself.
  FramesUntil([&] { return runtime().Engine().QuitRequested(); });
  ASSERT_TRUE(runtime().Engine().QuitRequested());
  EXPECT_TRUE(runtime().Logged("Error: [Sdk] Sdk AgreementSetup 失败"));
  SettledFrames(1);
  EXPECT_TRUE(Shows("Error"));
  EXPECT_TRUE(Shows("The game configuration resolution failed"));
  EXPECT_TRUE(Shows("Exit"));
  // The app is ending: no cleaning, no fetch, no download and no entry meanwhile.
  SettledFrames(60);
  // The extra frames give a start that wrongly goes on the time to show itself. The state must
  // still be the first one, and the missing buildInfo.json shows that the cleaning has not run.
  EXPECT_TRUE(In("FsmInit")) << CurrentState();
  EXPECT_EQ(ConfigurationGets(), 0u);
  EXPECT_FALSE(fs::exists(Files() / "buildInfo.json"));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(StartUpTest, WithThePrivacySwitchOnTheActivityIsAskedOnceAndTheStartGoesOn) {
  InstallPhone(R"({"id": "g1", "distro": {"id": "d1",
      "additionalRules": {"showPrivacyPolicy": true}}})");
  StartApp();
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();
  // The call count is what sets this apart from the plain distribution, where the same step
  // succeeds without asking the activity. One call also rules out a repeated question.
  EXPECT_EQ(bridge->CountCalls("callGetProtocolsJson"), 1u);
  EXPECT_FALSE(runtime().Engine().QuitRequested());
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].module, "builtin");
}

// The parameter can turn the test gateway on but never off: "false" leaves a developer override of
// true in place. Case and surrounding blanks do not matter, so " true " counts as true, while a
// text that is no truth value, such as "yes", makes the SDK start fail.
TEST_F(StartUpTest, TheAppParameterIsConsoleOnlyEverSwitchesTheTestGatewayOn) {
  struct Case {
    std::string value;
    bool overridden;  // a developer override set it before
    bool console;     // the test gateway is used
    bool starts;      // the SDK start completes
  };
  const std::vector<Case> cases = {
      {"TRUE", false, true, true}, {" true ", false, true, true}, {"false", false, false, true},
      {"false", true, true, true}, {"yes", false, false, false},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh app. The third case expects the test gateway to be off although the
    // two before it turned it on, so the value must not outlive the restart.
    Restart();
    InstallPhone(R"({"id": "g1", "distro": {"id": "d1", "additionalRules": {},
        "buildConfig": {"appParams": {"isConsole": ")" +
                 c.value + R"("}}}})");
    // Set after the restart, which would undo it, and before the start, which reads it.
    if (c.overridden) Constants::isConsole() = true;
    StartApp();
    // The result is ignored on purpose: the "yes" case never reaches this state, and the next line
    // checks both outcomes.
    FramesUntil([&] { return In("FsmGetConfig"); }, 30);
    EXPECT_EQ(In("FsmGetConfig"), c.starts) << c.value << " " << CurrentState();
    EXPECT_EQ(Constants::isConsole(), c.console) << c.value;
    if (!c.starts) {
      EXPECT_TRUE(runtime().Logged("The SDK start failed")) << c.value;
      continue;
    }
    // Looks at the address the core really uses, not just at the flag.
    EXPECT_EQ(Generated::QuillmarshSdkClient::QuillmarshService::GetSdk()->core->Endpoint(),
              c.console ? settings.consoleUrl : settings.releaseUrl)
        << c.value;
  }
}

TEST_F(StartUpTest, ABadPackageEndsWithTheBuiltinModuleAndNothingWrittenOutsideItsFolder) {
  InstallPhone();
  const auto files = Files();
  const auto good = MakePackage("package");
  struct Case {
    std::string what;
    std::string description;
    std::function<void()> serve;
    std::string logged;
  };
  // A copy with a well-formed MD5 of 32 zeros that does not match the file, so the comparison
  // fails and not the reading of the description.
  Package wrongMd5 = good;
  wrongMd5.md5 = std::string(32, '0');
  const auto serveGood = [&] { Publish(good); };
  const std::vector<Case> cases = {
      {"a wrong MD5", Description(wrongMd5), serveGood, "MD5校验失败"},
      {"an HTTP error", Description(good), [&] { Reply(kCdnPath, 404, "{}"); },
       "downloadFilePath is not exists"},
      {"a climbing file name", Description(good, 124, "../x.zip"), serveGood, "Download error"},
      {"no files", R"({"Hotfix": {"configs": [{"type": "all", "versionCode": 124}]}})", serveGood,
       "Download error"},
  };
  for (const auto& c : cases) {
    // The app ends before its folder is removed, so nothing writes to it meanwhile. The overrides
    // are cleared before `serve`, because the HTTP error case sets one there that has to last for
    // the start.
    Restart();
    fs::remove_all(files);
    InstallPhone();
    gateway->ClearOverrides();
    c.serve();
    gateway->SetDocument("configurations", c.description);
    StartApp();
    ASSERT_TRUE(FramesUntil([&] { return Done(); })) << c.what << " " << CurrentState();
    EXPECT_TRUE(runtime().Logged(c.logged)) << c.what;
    ASSERT_EQ(Entries().size(), 1u) << c.what;
    EXPECT_EQ(Entries()[0].module, "builtin") << c.what;
    // Leftovers of a failed download are allowed, but only inside the folder of package 124. Apart
    // from them the only file is buildInfo.json.
    for (const auto& file : FilesBelowF()) {
      EXPECT_TRUE(file == "buildInfo.json" || file.starts_with("hotfix/123/124/"))
          << c.what << ": " << file;
    }
    // Where "../x.zip" would end up: seen from hotfix/123/124, one step up is hotfix/123.
    EXPECT_FALSE(fs::exists(Files() / "hotfix/123/x.zip")) << c.what;
  }
}

// Each case takes three starts on one device folder. The first installs the package, the second
// meets the damaged module, removes the package and runs the builtin module, and the third
// downloads the package again.
TEST_F(StartUpTest, AModuleThatDoesNotLoadIsSetAsideAndItsPackageIsFetchedAgain) {
  InstallPhone();
  const auto files = Files();
  const auto good = MakePackage("package");
  const auto image = ModuleImage("package");
  const auto module = files / "hotfix/123/124/all" / kModuleFile;
  struct Case {
    std::string what;
    std::string bytes;  // what the unpacked module is turned into
    std::string reason;
  };
  // Half an image still begins like an ELF file and so has a reason of its own; the other two fail
  // at the signature, the empty file included.
  const std::vector<Case> cases = {
      {"cut", image.substr(0, image.size() / 2), " is cut: "},
      {"no ELF image", "garbage", " is not an ELF image"},
      {"empty", "", " is not an ELF image"},
  };
  for (const auto& c : cases) {
    Restart();
    fs::remove_all(files);
    InstallPhone();
    Publish(good);
    // The count is taken before each case because the gateway lives through the restarts and keeps
    // counting across the cases.
    const auto fetched = CdnGets();
    StartApp();
    ASSERT_TRUE(FramesUntil([&] { return Done(); })) << c.what << " " << CurrentState();
    ASSERT_EQ(Entries().back().module, "package") << c.what;
    // Overwrites the module in place and leaves the rest of the unpacked package as it was, so the
    // next start still takes it for complete.
    std::ofstream(module, std::ios::binary | std::ios::trunc) << c.bytes;

    // The package is unpacked already, so offline play finds it, fails and goes on.
    Restart();
    InstallPhone();
    StartApp();
    ASSERT_TRUE(FramesUntil([&] { return Done(); })) << c.what << " " << CurrentState();
    EXPECT_TRUE(runtime().Logged("[BuiltinEntry] LoadFromPath request url: file://" +
                                 Common::Constants::RootVersioningPath() + "/124/all/" +
                                 kModuleFile + " fail: Module " + kModuleFile + c.reason))
        << c.what;
    ASSERT_EQ(Entries().size(), 1u) << c.what;
    EXPECT_EQ(Entries()[0].module, "builtin") << c.what;
    EXPECT_EQ(Entries()[0].scriptVersionCode, "123") << c.what;
    // The whole package folder has to go, not just the module; a folder left behind would keep the
    // next start from fetching the package.
    EXPECT_FALSE(fs::exists(files / "hotfix/123/124")) << c.what;
    // Still only the download of the first start: the second found the package on the phone and
    // did not fetch it, even after the load had failed.
    EXPECT_EQ(CdnGets(), fetched + 1) << c.what;

    // The next online start downloads and unpacks it afresh.
    Restart();
    InstallPhone();
    StartApp();
    ASSERT_TRUE(FramesUntil([&] { return Done(); })) << c.what << " " << CurrentState();
    EXPECT_EQ(CdnGets(), fetched + 2) << c.what;
    ASSERT_EQ(Entries().size(), 1u) << c.what;
    EXPECT_EQ(Entries()[0].module, "package") << c.what;
    EXPECT_EQ(Entries()[0].scriptVersionCode, "124") << c.what;
  }
}

TEST_F(StartUpTest, OfflinePlayPassesADamagedPackageForTheNextOlderOne) {
  // Packages 124 (sound) and 125 (a module that does not load) on the phone; no description.
  InstallPhone();
  // The folder of one package's files, for example hotfix/123/125/all for version 125.
  const auto package = [&](int versionCode) {
    return Files() / "hotfix/123" / std::to_string(versionCode) / "all";
  };
  // Puts both packages straight into the unpacked layout, so no download takes part and the newer
  // one is the one that fails.
  for (int versionCode : {124, 125}) {
    fs::create_directories(package(versionCode));
    std::ofstream(package(versionCode) / kModuleFile, std::ios::binary)
        << (versionCode == 124 ? ModuleImage("package") : "garbage");
  }
  // Mode 1 goes from FsmLoadHotfix straight to offline play.
  Constants::scriptHotfixMode() = 1;
  StartApp();
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();
  EXPECT_TRUE(runtime().Logged("125/all/Assembly-Orvane.dll.bytes fail: Module "));
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].module, "package");
  EXPECT_EQ(Entries()[0].scriptVersionCode, "124");
  // Only the package that failed is removed; the older one that ran must stay for later starts.
  EXPECT_FALSE(fs::exists(package(125)));
  EXPECT_TRUE(fs::exists(package(124) / kModuleFile));
}

// Runs each kind of damage both online and offline. In either mode the launcher must name the path
// it could not search and still reach the builtin module, rather than stop or treat the folder as
// empty without a word.
TEST_F(StartUpTest, AFolderTreeThatCannotBeSearchedIsLoggedAndTheBuiltinModuleRuns) {
  InstallPhone();
  const auto files = Files();
  const auto package = MakePackage("package");
  struct Case {
    std::string what;
    std::function<void()> damage;
    std::string path;  // below F, named in the log
  };
  const std::vector<Case> cases = {
      {"the hotfix folder is a file", [&] { std::ofstream(files / "hotfix") << "in the way"; },
       "hotfix"},
      {"the version folder is a file",
       [&] {
         fs::create_directories(files / "hotfix");
         std::ofstream(files / "hotfix/123") << "in the way";
       },
       "hotfix/123"},
      {"the hotfix folder cannot be looked at, also by the cleaning",
       [&] { fs::create_directory_symlink("hotfix", files / "hotfix"); }, "hotfix"},
      {"a package folder cannot be looked at",
       [&] {
         fs::create_directories(files / "hotfix/123");
         // The same kind of loop one level deeper: "124" points to itself inside hotfix/123.
         fs::create_directory_symlink("124", files / "hotfix/123/124");
       },
       "hotfix/123/124"},
  };
  for (const auto& c : cases) {
    for (const bool online : {true, false}) {
      SCOPED_TRACE(online ? "online" : "offline");
      Restart();
      fs::remove_all(files);
      InstallPhone();
      Publish(package);
      // The tree was just removed, and the damage needs its parent folder to exist.
      fs::create_directories(files);
      c.damage();
      if (!online) Constants::scriptHotfixMode() = 1;
      StartApp();
      ASSERT_TRUE(FramesUntil([&] { return Done(); })) << c.what << " " << CurrentState();
      EXPECT_TRUE(runtime().Logged("cannot be searched")) << c.what;
      EXPECT_TRUE(runtime().Logged((files / c.path).string())) << c.what;
      ASSERT_EQ(Entries().size(), 1u) << c.what;
      EXPECT_EQ(Entries()[0].module, "builtin") << c.what;
    }
  }
}

// Adds a plain HTTP server on the loopback address that plays the developer's machine. It also
// answers for "files.example.test", so a test can tell a host that was never asked from one that
// could not be reached.
class DeveloperRoadTest : public StartUpTest {
 protected:
  void SetUp() override {
    qm::testing::TestServer::Options options;
    options.tls = false;
    // The server comes first because its port goes into the address map, and the map has to be
    // complete before `InstallPhone` hands the settings to the runtime.
    server = std::make_unique<qm::testing::TestServer>(options);
    // Another host that would answer, were it asked: the loopback server again.
    settings.addressMap["files.example.test:80"] = "127.0.0.1:" + std::to_string(server->Port());
    InstallPhone();
  }
  void TearDown() override {
    // Ends the app before the server it may still be connected to.
    Restart();
    server.reset();
  }

  std::string ModulePath() const { return "/StreamingAssets/" + std::string(kModuleFile); }
  std::unique_ptr<qm::testing::TestServer> server;
};

TEST_F(DeveloperRoadTest, AStoredDeveloperUrlIsLoadedAtTheNextStart) {
  server->Reply("GET", ModulePath(), 200, ModuleImage("package"), "application/octet-stream");
  // The developer console's "seturl" stores the override; it takes effect at the next start.
  Common::BuiltinCommands::SetLocalHotfixUrl(server->Url() + "/StreamingAssets/");
  // A restart keeps the device folder, and with it the stored URL.
  Restart();
  InstallPhone();
  // This start sets neither `scriptHotfixMode` nor `localLoadUrl` itself, so the stored override
  // has to be picked up here, before the app starts.
  Constants::BeforeSplashScreenInitialization();
  StartApp();
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();
  // The fifth change of state is the one that leaves FsmLoadHotfix, where the mode picks the road.
  EXPECT_EQ(Changes()[4], "FsmLoadHotfix -> FsmHostPlay");
  ASSERT_EQ(server->Requests().size(), 1u);
  EXPECT_EQ(server->Requests()[0].path, ModulePath());
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].module, "package");
  EXPECT_EQ(Entries()[0].mode, "EditorSimulateMode");
  EXPECT_EQ(ProgressSent().back().progress, 1.0f);
}

// Tells the two outcomes apart by the module that is entered: "package" comes from the developer
// URL, "builtin" from offline play after the URL was refused or gave nothing usable.
TEST_F(DeveloperRoadTest, OnlyAModuleFromATrustedAddressRunsAndAnyOtherFallsBackToOfflinePlay) {
  struct Case {
    std::string what;
    std::string folder;  // the developer URL's folder on the loopback server
    // When empty, the URL is made from the server's address and `folder`. The reply is registered
    // under `folder` in either case, so a URL given here must lead to the same path.
    std::string url;     // the developer URL when it is not that folder
    std::function<void(const std::string& modulePath)> serve;
    std::string runs;  // the module entered
  };
  const auto reply = [this](int status, std::string body) {
    return [this, status, body](const std::string& modulePath) {
      server->Reply("GET", modulePath, status, body, "application/octet-stream");
    };
  };
  const std::vector<Case> cases = {
      {"a loopback redirect", "/a/StreamingAssets/", "",
       [this](const std::string& modulePath) {
         server->Redirect(modulePath, "/a/other");
         server->Reply("GET", "/a/other", 200, ModuleImage("package"), "application/octet-stream");
       },
       "package"},
      // The folder's "/" is added when the URL lacks it.
      {"garbage bytes", "/b/StreamingAssets/", server->Url() + "/b/StreamingAssets",
       reply(200, "not a module"), "builtin"},
      {"not found", "/c/StreamingAssets/", "", reply(404, "no"), "builtin"},
      // Plain HTTP to another host may not supply code, not even through a redirect; the host
      // would answer with a module, were it asked.
      {"plain HTTP elsewhere", "/d/StreamingAssets/",
       "http://files.example.test/d/StreamingAssets/", reply(200, ModuleImage("package")),
       "builtin"},
      {"a redirect elsewhere", "/e/StreamingAssets/", "",
       [this](const std::string& modulePath) {
         server->Redirect(modulePath, "http://files.example.test/e/elsewhere");
         server->Reply("GET", "/e/elsewhere", 200, ModuleImage("package"),
                       "application/octet-stream");
       },
       "builtin"},
  };
  for (const auto& c : cases) {
    Restart();
    InstallPhone();
    // The folder ends with a slash, so this gives the full path of the module, such as
    // "/a/StreamingAssets/" followed by the file name.
    c.serve(c.folder + kModuleFile);
    // Mode 3 is the road through FsmHostPlay, which loads from `localLoadUrl`.
    Constants::scriptHotfixMode() = 3;
    Constants::localLoadUrl() = c.url.empty() ? server->Url() + c.folder : c.url;
    StartApp();
    ASSERT_TRUE(FramesUntil([&] { return Done(); })) << c.what << " " << CurrentState();
    ASSERT_EQ(Entries().size(), 1u) << c.what;
    EXPECT_EQ(Entries()[0].module, c.runs) << c.what;
    const auto changes = Changes();
    const bool fellBack =
        std::find(changes.begin(), changes.end(), "FsmHostPlay -> FsmOfflinePlay") != changes.end();
    // The fall back must happen exactly in the cases that end with the builtin module. The load
    // error in the log goes with it, so a successful load logs none.
    EXPECT_EQ(fellBack, c.runs == "builtin") << c.what;
    EXPECT_EQ(runtime().Logged("[BuiltinEntry] LoadFromPath request url: "), fellBack) << c.what;
  }
  // A refused address is not even asked; a redirect's target is fetched but never run.
  for (const auto& request : server->Requests())
    EXPECT_FALSE(request.path.starts_with("/d/")) << request.path;
}

// Mode 5 has a name for the log but no road of its own. The launcher must stay where it is and not
// guess a road, so no entry is called.
TEST_F(DeveloperRoadTest, AnUnknownModeStopsTheLauncherWithTheModeInTheLog) {
  Constants::scriptHotfixMode() = 5;
  StartApp();
  FramesUntil([&] { return In("FsmLoadHotfix"); });
  // Further frames show that the state is final and not just slow to change.
  SettledFrames(30);
  EXPECT_TRUE(In("FsmLoadHotfix")) << CurrentState();
  EXPECT_TRUE(runtime().Logged("Log: [FsmLoadHotfix] ScriptHotfixMode: WebPlayMode"));
  EXPECT_TRUE(runtime().Logged(
      "Error: [E] [BuiltinEntry] LoadHotfix Constants.scriptHotfixMode: 5 value is error"));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(DeveloperRoadTest, AThrowingEntryIsCalledOnceAndTheLauncherStillEnds) {
  // The module reports its call before it throws, so the entry is recorded although the start of
  // the game fails.
  server->Reply("GET", ModulePath(), 200, ModuleImage("throwing"), "application/octet-stream");
  Constants::scriptHotfixMode() = 3;
  Constants::localLoadUrl() = server->Url() + "/StreamingAssets/";
  StartApp();
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();
  // A retry would show in these frames as a second entry.
  SettledFrames(10);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].module, "throwing");
  EXPECT_TRUE(runtime().Logged("the game failed to start"));
}

TEST_F(StartUpTest, OfflineModeRunsWhatIsOnThePhoneAndFetchesNoPackage) {
  InstallPhone();
  Publish(MakePackage("package"));
  Constants::scriptHotfixMode() = 1;
  StartApp();
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();
  // The road is chosen by the mode alone: a published package changes nothing, and the zero
  // downloads below confirm it.
  EXPECT_EQ(Changes()[4], "FsmLoadHotfix -> FsmOfflinePlay");
  EXPECT_EQ(ConfigurationGets(), 1u) << "the description is still fetched";
  EXPECT_EQ(CdnGets(), 0u);
  EXPECT_TRUE(runtime().Logged("[FsmUnZip] 当前最新版本号为："));
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].module, "builtin");
  // The closing tip is sent on a phone even when nothing was downloaded. The desktop test below
  // expects the opposite.
  bool updateDone = false;
  for (const auto& sent : ProgressSent())
    updateDone =
        updateDone || sent.tips == Runtime::EasyLanguage::EasyTranslate("Builtin/UpdateDone");
  EXPECT_TRUE(updateDone);
}

TEST_F(StartUpTest, AFailedOfflineLoadStopsTheLauncherWithTheLoadersLine) {
  InstallPhone();
  Constants::scriptHotfixMode() = 1;
  StartApp();
  // Taken away after `StartApp` but before the frames that lead to offline play, so only the load
  // itself meets the missing file.
  fs::remove(qm::files::DeviceFiles::Current().StreamingAssetsFolder() / kModuleFile);
  ASSERT_TRUE(FramesUntil([&] { return In("FsmOfflinePlay"); })) << CurrentState();
  // The result is dropped because the log line is checked below, with its error prefix.
  FramesUntil([&] { return runtime().Logged("[BuiltinEntry] LoadFromPath request url: "); }, 200);
  SettledFrames(30);
  // Offline play is where the other roads fall back to. When its own load fails nothing is left to
  // try, and the state stays.
  EXPECT_TRUE(In("FsmOfflinePlay")) << CurrentState();
  EXPECT_TRUE(runtime().Logged("Error: [E] [BuiltinEntry] LoadFromPath request url: "));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(StartUpTest, OnADesktopOfflinePlayRunsTheModuleAlreadyInTheProcess) {
  InstallPhone();
  runtime().Device().SetIsMobilePlatform(false);
  const auto image = ModuleImage("builtin");
  // Loaded under the same file name that the module has on a phone, before the app starts, so that
  // offline play can find it in the process.
  qm::loader::ModuleLoader::Current().LoadFromBytes(
      std::as_bytes(std::span(image.data(), image.size())), "Assembly-Orvane.dll.bytes");
  Constants::scriptHotfixMode() = 1;
  StartApp();
  ASSERT_TRUE(FramesUntil([&] { return Done(); })) << CurrentState();
  const auto changes = Changes();
  // Skips the four changes that lead up to FsmLoadHotfix and compares the whole rest, so an extra
  // or missing state fails as well. On a desktop, offline play passes through FsmEditorSimulate.
  EXPECT_EQ(std::vector<std::string>(changes.begin() + 4, changes.end()),
            (std::vector<std::string>{
                "FsmLoadHotfix -> FsmOfflinePlay", "FsmOfflinePlay -> FsmEditorSimulate",
                "FsmEditorSimulate -> FsmHotfixEntry", "FsmHotfixEntry -> FsmHotfixDone"}));
  for (const auto& sent : ProgressSent())
    EXPECT_NE(sent.tips, Runtime::EasyLanguage::EasyTranslate("Builtin/UpdateDone"));
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].module, "builtin");
}

}  // namespace
}  // namespace Builtin::testing

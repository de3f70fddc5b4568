// The last steps of the start-up road: waiting for the loading screen, the SDK's language, and
// finding and calling the game module's entry.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "launcher/framework/constants.h"
#include "launcher/states/fsm_hotfix_entry.h"
#include "platform/engine/localization.h"
#include "platform/loader/module_errors.h"
#include "platform/loader/module_loader.h"
#include "start_up_fixture.h"

namespace Builtin::testing {
namespace {

using Common::Constants;
using Runtime::FsmNode::FsmHotfixEntry;

std::shared_ptr<qm::loader::Module> Load(const std::string& module) {
  const auto image = ModuleImage(module);
  return qm::loader::ModuleLoader::Current().LoadFromBytes(
      std::as_bytes(std::span(image.data(), image.size())), module + ".dll.bytes");
}

TEST_F(StartUpTest, WithoutTheLoadingScreenTheLauncherWaitsForIt) {
  InstallPhone();
  StartApp(/*withLoadingScreen=*/false);
  SettledFrames(30);
  EXPECT_TRUE(In("FsmPrepare")) << CurrentState();
  EXPECT_TRUE(Changes().empty());
}

TEST_F(StartUpTest, TheSdkSpeaksChineseOnlyWhenTheTermLanguageIsExactlyChinese) {
  struct Case {
    std::string language;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {"Chinese", "Chinese"}, {"English", "English"}, {"ChineseTraditional", "English"}};
  for (const auto& c : cases) {
    Restart();
    InstallPhone();
    auto& localization = qm::engine::Localization::Current();
    localization.AddLanguage(c.language);
    ASSERT_TRUE(localization.SetCurrentLanguage(c.language)) << c.language;
    const auto before = ConfigurationGets();
    StartApp();
    ASSERT_TRUE(FramesUntil([&] { return ConfigurationGets() > before; }, 60)) << c.language;
    EXPECT_EQ(gateway->RequestsTo("/Configurator/Configurations").back().Header("x-game-lang"),
              c.sent)
        << c.language;
  }
}

TEST_F(StartUpTest, TheEntryIsFoundByItsClassAndMethodName) {
  InstallPhone();
  FsmHotfixEntry::CreateDelegate(*Load("builtin"), "EditorSimulateMode");
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_EQ(Entries()[0].mode, "EditorSimulateMode");
  EXPECT_TRUE(runtime().Logged("Log: [FsmUnZip] 准备执行热更函数"));

  // The class without the method: a line and no call; no class at all: an error.
  FsmHotfixEntry::CreateDelegate(*Load("nomethod"), "EditorSimulateMode");
  EXPECT_TRUE(runtime().Logged("Error: [FsmUnZip] delegate method is null"));
  EXPECT_THROW(FsmHotfixEntry::CreateDelegate(*Load("notype"), "EditorSimulateMode"),
               qm::loader::MissingTypeError);

  // The settings name the entry.
  Constants::hotfixAssembleClassMethod() = "Start";
  FsmHotfixEntry::CreateDelegate(*Load("nomethod"), "OfflinePlayMode");
  ASSERT_EQ(Entries().size(), 2u);
  EXPECT_EQ(Entries()[1].module, "nomethod");
  EXPECT_EQ(Entries()[1].mode, "OfflinePlayMode");
}

TEST_F(StartUpTest, AModuleWithoutAnEntryEndsTheStartAndNoModuleStopsIt) {
  struct Case {
    std::string module;  // loaded into the process first; "" for none
    std::string name;    // the module's simple name in the settings
    std::string logged;
    std::string endsIn;
  };
  const std::vector<Case> cases = {
      {"nomethod", "States-nomethod", "Error: [FsmUnZip] delegate method is null", "FsmHotfixDone"},
      // The error passes on to the engine's log.
      {"notype", "States-notype",
       "Exception: OnUpdate of Builtin.Runtime.BuiltinEntry: Module States-notype has no type "
       "HotfixEntry",
       "FsmHotfixDone"},
      {"", "No-Such-Module", "Error: [FsmUnZip] hotfixAssemble is null", "FsmHotfixEntry"},
  };
  for (const auto& c : cases) {
    Restart();
    InstallPhone();
    if (!c.module.empty()) Load(c.module);
    Constants::scriptHotfixMode() = 4;
    Constants::hotfixAssemble() = c.name;
    StartApp();
    FramesUntil([&] { return In("FsmHotfixEntry"); });
    SettledFrames(20);
    EXPECT_TRUE(In(c.endsIn)) << c.name << " " << CurrentState();
    EXPECT_TRUE(runtime().Logged(c.logged)) << c.name;
    EXPECT_TRUE(Entries().empty()) << c.name;
    EXPECT_EQ(ProgressSent().back().progress, 1.0f) << c.name;
  }
}

}  // namespace
}  // namespace Builtin::testing

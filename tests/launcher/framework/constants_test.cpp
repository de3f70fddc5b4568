#include "launcher/framework/constants.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "launcher/framework/builtin_commands.h"
#include "launcher/framework/date_time_helper.h"
#include "platform/files/preferences.h"
#include "platform/ports/developer_console.h"
#include "platform/settings/settings.h"
#include "sandbox/android/package_manager_stand_in.h"
#include "sandbox/java/fake_java_bridge.h"
#include "support/engine_fixture.h"

namespace Builtin::Tests::Settings {

using Builtin::Common::BuiltinCommands;
using Builtin::Common::Constants;
using qm::files::Preferences;
using qm::ports::DeveloperConsole;

// One start of the app on a phone whose package has `versionName`.
struct Phone {
  explicit Phone(std::string versionName,
                 std::optional<std::filesystem::path> folder = std::nullopt)
      : runtime(folder),
        bridge(static_cast<qm::sandbox::FakeJavaBridge&>(runtime.Get().Set<qm::java::JavaBridge>(
            std::make_unique<qm::sandbox::FakeJavaBridge>()))),
        packages(bridge, {.versionName = std::move(versionName)}) {
    auto settings = qm::Settings();
    settings.localLoadUrl = "http://127.0.0.1:8000/StreamingAssets/";
    settings.releaseUrl = "https://gw.corp.test/api";
    settings.crashReporterDebugSwitch = "crashDebug";
    qm::Settings::Install(runtime.Get(), settings);
  }
  qm::testing::EngineRuntime runtime;
  qm::sandbox::FakeJavaBridge& bridge;
  qm::sandbox::PackageManagerStandIn packages;
};

class ConstantsTest : public ::testing::Test {
 protected:
  Phone phone_{"2.10.3"};
  qm::testing::EngineRuntime& runtime_ = phone_.runtime;
};

TEST_F(ConstantsTest, WithoutOverridesEveryFieldHasItsDefault) {
  Constants::BeforeSplashScreenInitialization();
  EXPECT_TRUE(runtime_.Logged("Log: [I] Constants Init"));
  // Nothing stored: the set-up, and its Java calls, wait for the first use of a setting.
  EXPECT_EQ(phone_.bridge.CountCalls("getPackageInfo"), 0u);
  EXPECT_EQ(Constants::scriptHotfixMode(), 2);
  EXPECT_EQ(phone_.bridge.CountCalls("getPackageInfo"), 1u);

  std::vector<std::string> names;
  for (const auto& field : Constants::Fields())
    names.push_back(field.name);
  const std::vector<std::string> expected = {"kHttpPrefix",
                                             "kHttpsPrefix",
                                             "kFilePrefix",
                                             "kJarFilePrefix",
                                             "hotfixScriptVersionCode",
                                             "hotfixResVersionCode",
                                             "hotfixScriptSuffix",
                                             "hotfixRoot",
                                             "allDir",
                                             "hotfixResRoot",
                                             "defaultPackageName",
                                             "hotfixAssemble",
                                             "hotfixAssembleClass",
                                             "hotfixAssembleClassMethod",
                                             "scriptHotfixMode",
                                             "resHotfixMode",
                                             "localLoadUrl",
                                             "releaseUrl",
                                             "releaseMsgUrl",
                                             "consoleUrl",
                                             "consoleMsgUrl",
                                             "isConsole",
                                             "crashDebug",
                                             "analyticsDebug",
                                             "localUrl",
                                             "isLocal",
                                             "nonePlayerMode",
                                             "requestTimeout",
                                             "serverTimeSyncInterval",
                                             "kScreenWidth",
                                             "kScreenHeight",
                                             "logInstantiate",
                                             "logPrefabIsCloned",
                                             "firstActive"};
  EXPECT_EQ(names, expected);

  const std::vector<std::pair<std::string, std::string>> values = {
      {"kJarFilePrefix", "jar:file://"},
      {"hotfixScriptVersionCode", "2103"},
      {"hotfixResVersionCode", "2103"},
      {"hotfixScriptSuffix", "dll.bytes"},
      {"hotfixAssemble", "Assembly-Orvane"},
      {"scriptHotfixMode", "2"},
      {"localLoadUrl", "http://127.0.0.1:8000/StreamingAssets/"},
      {"releaseUrl", "https://gw.corp.test/api"},
      {"isConsole", "False"},
      {"requestTimeout", "10"},
      {"kScreenWidth", "1920"},
      {"firstActive", "True"},
  };
  for (const auto& [key, value] : values)
    EXPECT_EQ(Constants::GetValue(key), value) << key;
  EXPECT_EQ(Constants::GetValue("nothing"), std::nullopt);

  EXPECT_EQ(Constants::builtinVersionName(), "2.10.3");
  EXPECT_EQ(Constants::builtinVersionCodeInt(), 2103);
  EXPECT_EQ(Constants::persistentDataPath(), "/data/data/com.quillmarsh.sample/files");
  EXPECT_EQ(Constants::RootVersioningPath(), "/data/data/com.quillmarsh.sample/files/hotfix/2103");
  EXPECT_FALSE(Constants::isWin());
}

TEST_F(ConstantsTest, StoredOverridesApplyAtStartUp) {
  auto& preferences = Preferences::Current();
  preferences.SetString("scriptHotfixMode", "3");
  preferences.SetString("localLoadUrl", "http://192.168.1.9/StreamingAssets/");
  preferences.SetString("isConsole", " TRUE ");
  preferences.SetString("requestTimeout", "2.5");
  Constants::BeforeSplashScreenInitialization();
  EXPECT_EQ(Constants::scriptHotfixMode(), 3);
  EXPECT_EQ(Constants::localLoadUrl(), "http://192.168.1.9/StreamingAssets/");
  EXPECT_TRUE(Constants::isConsole());
  EXPECT_FLOAT_EQ(Constants::requestTimeout(), 2.5f);
}

TEST_F(ConstantsTest, AnOverrideThatDoesNotParseEndsThePass) {
  auto& preferences = Preferences::Current();
  preferences.SetString("hotfixRoot", "patches");
  preferences.SetString("isConsole", "yes");
  preferences.SetString("localUrl", "http://later.test/");
  EXPECT_THROW(Constants::Initialization(), qm::ArgumentError);
  EXPECT_EQ(Constants::hotfixRoot(), "patches");
  EXPECT_FALSE(Constants::isConsole());
  EXPECT_EQ(Constants::localUrl(), "");
  EXPECT_EQ(preferences.GetString("isConsole"), "yes");  // kept: the next start fails alike

  preferences.DeleteKey("isConsole");
  preferences.SetString("kHttpPrefix", "ftp://");
  EXPECT_THROW(Constants::Initialization(), qm::InvalidOperationError);
  EXPECT_EQ(Constants::GetValue("kHttpPrefix"), "http://");
}

TEST_F(ConstantsTest, TheConstCommandSetsByAnyCaseAndStoresTheExactName) {
  BuiltinCommands::SetConstants("SCRIPTHOTFIXMODE", "1");
  EXPECT_EQ(Constants::scriptHotfixMode(), 1);
  EXPECT_EQ(Preferences::Current().GetString("scriptHotfixMode"), "1");
  EXPECT_FALSE(Preferences::Current().HasKey("SCRIPTHOTFIXMODE"));
  EXPECT_TRUE(runtime_.Logged("Log: Before SCRIPTHOTFIXMODE : 2"));
  EXPECT_TRUE(runtime_.Logged("Log: After SCRIPTHOTFIXMODE : 1"));

  EXPECT_THROW(BuiltinCommands::SetConstants("isConsole", "yes"), qm::ArgumentError);
  EXPECT_FALSE(Preferences::Current().HasKey("isConsole"));

  BuiltinCommands::SetConstants("nosuch", "1");
  EXPECT_TRUE(runtime_.Logged("Log: key nosuch not exists"));
}

TEST_F(ConstantsTest, HostPlayAndOfflineCommandsStoreTheirModes) {
  auto& preferences = Preferences::Current();
  BuiltinCommands::SetLocalHotfixUrl("");
  EXPECT_EQ(preferences.GetString("scriptHotfixMode"), "2");
  EXPECT_FALSE(preferences.HasKey("localLoadUrl"));

  BuiltinCommands::SetLocalHotfixUrl("http://127.0.0.1:9000/StreamingAssets/");
  EXPECT_EQ(preferences.GetString("localLoadUrl"), "http://127.0.0.1:9000/StreamingAssets/");
  EXPECT_EQ(preferences.GetString("scriptHotfixMode"), "3");

  BuiltinCommands::SetForceOffline();
  EXPECT_EQ(Constants::scriptHotfixMode(), 1);
  EXPECT_EQ(Constants::resHotfixMode(), 1);

  BuiltinCommands::CleanConstants();
  EXPECT_FALSE(preferences.HasKey("scriptHotfixMode"));
  EXPECT_FALSE(preferences.HasKey("localLoadUrl"));
  EXPECT_EQ(Constants::scriptHotfixMode(), 1);  // the running value stays

  runtime_.ClearLines();
  BuiltinCommands::ShowConst();
  EXPECT_EQ(runtime_.Lines().size(), Constants::Fields().size());
  EXPECT_TRUE(runtime_.Logged("Log: const kHttpPrefix http://"));
  EXPECT_TRUE(runtime_.Logged("Log: const scriptHotfixMode 1"));
}

TEST(ConstantsRestart, AnOverrideSetByCommandReachesTheNextStart) {
  qm::testing::TempFolder device;
  {
    Phone first("1.2.3", device.Path());
    BuiltinCommands::SetLocalHotfixUrl("http://127.0.0.1:9000/StreamingAssets/");
    EXPECT_EQ(Constants::scriptHotfixMode(), 3);
  }
  Phone second("1.2.3", device.Path());
  EXPECT_EQ(Constants::scriptHotfixMode(), 2);
  Constants::BeforeSplashScreenInitialization();
  EXPECT_EQ(Constants::scriptHotfixMode(), 3);
  EXPECT_EQ(Constants::localLoadUrl(), "http://127.0.0.1:9000/StreamingAssets/");
}

TEST(ConstantsVersion, AVersionNameThatIsNoNumberFailsTheSetUpUntilItIs) {
  Phone phone("1.0.beta");
  EXPECT_THROW(Constants::scriptHotfixMode(), qm::ArgumentError);
  phone.packages.SetVersionName("1.2.3");
  Constants::ResetVersion();
  EXPECT_EQ(Constants::scriptHotfixMode(), 2);
  EXPECT_EQ(Constants::hotfixScriptVersionCode(), "123");

  // A reset reads the name again, but the integer stays as first read.
  phone.packages.SetVersionName("2.0.0");
  EXPECT_EQ(Constants::builtinVersionName(), "1.2.3");
  Constants::ResetVersion();
  EXPECT_EQ(Constants::builtinVersionName(), "2.0.0");
  EXPECT_EQ(Constants::builtinVersionCode(), "200");
  EXPECT_EQ(Constants::builtinVersionCodeInt(), 123);
}

TEST(DateTimeHelperTest, UnixStampCountsWholeSecondsSinceTheEpoch) {
  using qm::DateTime;
  EXPECT_EQ(
      Common::DateTimeHelper::UnixStamp(DateTime(1970, 1, 1, 0, 0, 10, 0, qm::DateTimeKind::Utc)),
      10);
  EXPECT_EQ(Common::DateTimeHelper::UnixStamp(
                DateTime(2024, 2, 29, 12, 0, 0, 999, qm::DateTimeKind::Utc)),
            1709208000);
}

TEST_F(ConstantsTest, TheConsoleRunsTheCommandsOnlyOnceEnabled) {
  auto& console = DeveloperConsole::Current();
  BuiltinCommands::Register(console);
  EXPECT_EQ(console.Execute("seturl http://127.0.0.1:1/StreamingAssets/"),
            DeveloperConsole::Outcome::Disabled);
  EXPECT_FALSE(Preferences::Current().HasKey("localLoadUrl"));

  console.SetEnabled(true);
  std::vector<std::string> names;
  for (const auto& command : console.Commands()) {
    EXPECT_EQ(command.category, "BuiltinCommand");
    names.push_back(command.name + "/" + command.description + "/" +
                    std::to_string(command.arguments.size()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"showct/show const value/0", "const/set const value/2",
                                             "cleanconst/clean const value/0",
                                             "setoffline/set force offline/0",
                                             "seturl/set hotfix url/1"}));

  using Outcome = DeveloperConsole::Outcome;
  EXPECT_EQ(console.Execute("const hotfixRoot \"my patches\""), Outcome::Ran);
  EXPECT_EQ(Constants::hotfixRoot(), "my patches");
  EXPECT_EQ(console.Execute("seturl"), Outcome::Ran);  // no url: back to mode 2
  EXPECT_EQ(Preferences::Current().GetString("scriptHotfixMode"), "2");
  EXPECT_EQ(console.Execute("const isConsole yes"), Outcome::Failed);
  EXPECT_EQ(console.Execute("showct extra"), Outcome::WrongArguments);
  EXPECT_EQ(console.Execute("launch"), Outcome::Unknown);
  EXPECT_EQ(console.Execute("   "), Outcome::Empty);
  EXPECT_EQ(console.Execute("help"), Outcome::Ran);
  EXPECT_TRUE(runtime_.Logged("BuiltinCommand: seturl <url> - set hotfix url"));
}

}  // namespace Builtin::Tests::Settings

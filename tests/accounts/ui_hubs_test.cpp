/*
 * Checks how two static UI hubs pass a call on to the handlers added to their action slots: with
 * none added, with several, and with one that throws. The tests add lambdas through `Actions()`,
 * call the hub's static function and look at what the lambdas recorded or the runtime logged. A
 * throw from a `ShowMsg` handler ends up in the log, while one from an `AddLocalize` handler goes
 * on to the caller.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "accounts/cloud_save_ui_util.h"
#include "accounts/common_ui_util.h"
#include "service_core/core/concrete_log.h"
#include "service_core/core/log_helper.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Accounts::Utils {
namespace {

class UiHubsTest : public ::testing::Test {
 protected:
  // `runtime` is a member, so it is already built when this body sets up the log.
  UiHubsTest() {
    Core::Libs::LogHelper::Instance().Init(std::make_shared<Core::Libs::ConcreteLog>(), false);
    Core::Libs::LogHelper::SetIsShowLog(true);
  }
  qm::testing::TestRuntime runtime;
};

TEST_F(UiHubsTest, NothingInstalledIsSilentlyDropped) {
  // Drops what the set-up logged, so the final check covers just the five calls below.
  runtime.ClearLines();
  CommonUiUtil::ShowMsg({}, "hi", 4);
  CommonUiUtil::OpenUlr("https://x.example");
  CommonUiUtil::OnApplicationQuit();
  CloudSaveUiUtil::OnOpenLoginViewAction();
  CloudSaveUiUtil::AddLocalize({}, "t");
  EXPECT_TRUE(runtime.Lines().empty());
}

TEST_F(UiHubsTest, HandlersRunInOrderAndAThrowStopsTheRestAndIsLogged) {
  std::vector<std::string> seen;
  auto& slot = CommonUiUtil::Actions().ShowMsgAction;
  const auto first = slot.Add([&](const UiParent&, const std::string& text, float seconds) {
    // The cast to int makes 4 seconds read "4"; `std::to_string` on the float would give
    // "4.000000".
    seen.push_back("a " + text + " " + std::to_string(static_cast<int>(seconds)));
  });
  slot.Add([&](const UiParent&, const std::string&, float) { seen.push_back("b"); });
  CommonUiUtil::ShowMsg({}, "hi", 4);
  EXPECT_EQ(seen, (std::vector<std::string>{"a hi 4", "b"}));

  slot.Remove(first);
  slot.Remove(first);  // gone already: nothing changes
  const auto thrower = slot.Add(
      [](const UiParent&, const std::string&, float) { throw std::runtime_error("boom"); });
  slot.Add([&](const UiParent&, const std::string&, float) { seen.push_back("after"); });
  seen.clear();
  // The slot now holds "b", the thrower and "after", in that order, so `seen` stops at "b".
  CommonUiUtil::ShowMsg({}, "x", 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"b"}));
  EXPECT_TRUE(runtime.Logged("ShowMsg Get Err:boom"));
  slot.Remove(thrower);

  // The labelled form passes the actions and the option, not the labels.
  int confirmed = 0;
  CommonUiUtil::Actions().ShowDialogAction.Add(
      [&](const UiParent&, const std::string& title, const std::string&, const UiAction& ok,
          const UiAction&, CommonUiUtil::DialogOption option) {
        EXPECT_EQ(title, "T");
        EXPECT_EQ(option, CommonUiUtil::DialogOption::OnlyAgreeBtn);
        ok();
      });
  CommonUiUtil::ShowDialogWindow({}, "T", "C", {"yes", [&] { ++confirmed; }}, {"no", nullptr},
                                 CommonUiUtil::DialogOption::OnlyAgreeBtn);
  // The checks inside the handler count only if it ran; 1 proves that, and that `ok` is the action
  // given with "yes".
  EXPECT_EQ(confirmed, 1);
}

TEST_F(UiHubsTest, AFailingLocalizeHandlerReachesTheCaller) {
  CloudSaveUiUtil::Actions().AddLocalizeAction.Add(
      [](const auto&, const std::string&) { throw std::runtime_error("no widget"); });
  EXPECT_THROW(CloudSaveUiUtil::AddLocalize({}, "cloudsave/ok"), std::runtime_error);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Utils

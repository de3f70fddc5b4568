#include <gtest/gtest.h>

#include "launcher/hotfix/loading_progress.h"
#include "launcher/loading/easy_language.h"
#include "launcher/loading/events.h"
#include "launcher/loading/gp_controller.h"
#include "launcher/loading/progress_listener.h"
#include "loading_fixture.h"
#include "platform/engine/localization.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace Builtin::Runtime::testing {
namespace {

using std::chrono::milliseconds;

class LoadingScreenTest : public LoadingTest {
 protected:
  qm::engine::GameObject& Screen() {
    auto& screen = Make("Builtin/Prefabs/Loading");
    bar = screen.Find("Progress/Bar")->GetComponent<qm::ui::Slider>();
    tips = screen.Find("Progress/Tips")->GetComponent<qm::ui::Text>();
    return screen;
  }

  qm::ui::Slider* bar = nullptr;
  qm::ui::Text* tips = nullptr;
};

TEST_F(LoadingScreenTest, TheBarEasesTowardsTheTargetByTwiceTheTimeStep) {
  PutBuild(R"({"channelType": "GooglePlay"})");
  EXPECT_FALSE(ProgressListener::isPrepared());
  Screen();
  EXPECT_TRUE(ProgressListener::isPrepared());

  Events::UpdateProgress::Send("Checking", 0.5f);
  EXPECT_EQ(tips->GetText(), "Checking");  // at once, before any frame
  EXPECT_EQ(bar->Value(), 0);
  runtime.Frame(milliseconds(100));
  EXPECT_NEAR(bar->Value(), 0.1, 1e-6);
  // A frame of half a second or more lands on the target.
  runtime.Frame(milliseconds(600));
  EXPECT_NEAR(bar->Value(), 0.5, 1e-6);
  // A target below the bar moves it back.
  Events::UpdateProgress::Send("Back", 0.25f);
  runtime.Frame(milliseconds(250));
  EXPECT_NEAR(bar->Value(), 0.375, 1e-6);
}

TEST_F(LoadingScreenTest, ADestroyedScreenNoLongerListens) {
  PutBuild(R"({"channelType": "GooglePlay"})");
  auto& screen = Screen();
  screen.Destroy();
  runtime.Frame();
  EXPECT_FALSE(Events::UpdateProgress::instance()->Send());
  EXPECT_TRUE(ProgressListener::isPrepared());  // never cleared
}

struct FooterCase {
  const char* channel;
  bool footer;
  const char* line;
};

class MainlandFooterTest : public LoadingScreenTest,
                           public ::testing::WithParamInterface<FooterCase> {};

TEST_P(MainlandFooterTest, ShowsOnlyForTheChinaMainlandChannel) {
  const auto& c = GetParam();
  PutBuild(std::string(R"({"channelType": ")") + c.channel + "\"}");
  auto& screen = Make("Builtin/Prefabs/Loading");
  EXPECT_EQ(screen.Find("horizontal")->ActiveSelf(), c.footer);
  EXPECT_EQ(screen.Find("cadpa")->ActiveSelf(), c.footer);
  EXPECT_TRUE(screen.Find("Progress")->ActiveSelf());
  EXPECT_EQ(GPController::instance(), &screen);
  EXPECT_TRUE(runtime.Logged(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Channels, MainlandFooterTest,
    ::testing::Values(FooterCase{"PingXX", true, "[GPController] ShowMainland"},
                      FooterCase{"GooglePlay", false, "[GPController] HideMainland"}));

TEST_F(LoadingScreenTest, WithoutADistributionTheBarStillListens) {
  auto& screen = Screen();
  EXPECT_FALSE(screen.Find("cadpa")->ActiveSelf());
  EXPECT_TRUE(ProgressListener::isPrepared());
  // The controller's failure is logged; the bar, active in the template, still takes progress.
  EXPECT_TRUE(runtime.Logged("OnCreated of Builtin.Runtime.GPController"));
}

TEST_F(LoadingScreenTest, TheHotfixStatesProgressReachesTheScreenInTheDeviceLanguage) {
  PutBuild(R"({"channelType": "GooglePlay"})");
  auto& localization = qm::engine::Localization::Current();
  localization.AddLanguage("Chinese", "zh");
  localization.AddLanguage("English", "en");
  localization.SetCurrentLanguage("English");
  InstallLoadingProgress();
  auto& screen = Screen();
  LoadingProgress::Show("Builtin/UpdateProgress", 0.5f, 0.5f);
  EXPECT_EQ(tips->GetText(), "Downloading the update 50 %");
  LoadingProgress::Show("Builtin/StartGame", 1);
  EXPECT_EQ(tips->GetText(), "Entering the game");
  EXPECT_EQ(screen.Find("Progress")->GetComponent<ProgressListener>()->toValue, 1);
}

}  // namespace
}  // namespace Builtin::Runtime::testing

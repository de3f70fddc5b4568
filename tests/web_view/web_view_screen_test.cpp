/*
 * Checks how the wrapper deals with the screen, and a few static helpers. While a view is open, a
 * watch driven by engine frames compares the device's orientation with the last one seen, raises
 * an event on a change and refits the view. The timing tests fix the engine step at 0.1 s first,
 * so that a number of frames stands for a known time. The game's orientation and size and the log
 * switch are set through static calls, not on one client.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/engine/engine.h"
#include "web_view/web_view_client.h"
#include "web_view_fixture.h"

namespace Quillmarsh::Webview::testing {
namespace {

using namespace std::chrono_literals;
using qm::engine::ScreenOrientation;

int CountCalls(const qm::sandbox::WebViewStandIn& port, const std::string& call) {
  return static_cast<int>(std::count(port.Calls().begin(), port.Calls().end(), call));
}

TEST_F(WebViewTest, TheWatchChecksTwiceASecondAndKeepsRefittingOnceTheScreenTurned) {
  runtime_.Engine().SetFixedStep(0.1);
  auto client = MakeLandscapeClient();
  std::vector<ScreenOrientation> changes;
  auto token = client->OnOrientationChangedEvent.Subscribe(
      [&](WebViewClient&, ScreenOrientation orientation) { changes.push_back(orientation); });
  // Load() followed by Show() starts a watch whose log line says "Changed"; one started by
  // ShowOrCreateWebview() says "Change", as the next test shows.
  client->Load("https://example.test/");
  client->Show();
  port_->ClearCalls();

  runtime_.Frames(10, 100ms);  // one second: nothing turned, nothing refitted
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(CountCalls(*port_, "UpdateFrame()"), 0);

  device_->SetOrientation(ScreenOrientation::Portrait);
  // Ten steps of 0.1 s hold two checks. The first sees the turn, raises the event and refits; the
  // second finds no new turn and only refits. That gives one change but two UpdateFrame() calls.
  runtime_.Frames(10, 100ms);
  EXPECT_EQ(changes, std::vector{ScreenOrientation::Portrait});
  // Checks land on every fifth step of 0.1 s, and each one after the turn refits.
  EXPECT_EQ(CountCalls(*port_, "UpdateFrame()"), 2);
  EXPECT_TRUE(runtime_.Logged(" currentOrientation:LandscapeLeft newOrientation:Portrait"));
  EXPECT_TRUE(runtime_.Logged("Detect has Changed Orientation Execute UpdateFrame"));

  client->SetPauseUpdateFrame(true);
  // Five steps hold one check. It still runs while paused, but it logs instead of refitting, so
  // the count stays at 2.
  runtime_.Frames(5, 100ms);
  EXPECT_TRUE(runtime_.Logged("UpdateFrame is Pause"));
  EXPECT_EQ(Live().Refits(), 2);
  client->SetPauseUpdateFrame(false);

  // Released: the watch stops.
  client->Close();
  port_->ClearCalls();
  device_->SetOrientation(ScreenOrientation::LandscapeLeft);
  runtime_.Frames(10, 100ms);
  EXPECT_EQ(CountCalls(*port_, "UpdateFrame()"), 0);
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(WebViewTest, AWatchStartedByAnOpenLogsItsOwnLine) {
  runtime_.Engine().SetFixedStep(0.1);
  auto client = MakeLandscapeClient();
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/"));
  device_->SetOrientation(ScreenOrientation::Portrait);
  // Six steps are enough for one check, which falls on the fifth.
  runtime_.Frames(6, 100ms);
  EXPECT_TRUE(runtime_.Logged("Detect has Change Orientation Execute UpdateFrame"));
  EXPECT_FALSE(runtime_.Logged("Detect has Changed Orientation"));
}

TEST_F(WebViewTest, LandscapeTestsFollowTheScreenForAutoRotation) {
  struct Case {
    ScreenOrientation orientation;
    qm::engine::ScreenSize screen;
    bool landscape;
  };
  // The first four rows pair a fixed orientation with a screen of the opposite shape, to show that
  // the size is then ignored. For auto rotation the width must be greater than the height, so 600
  // x 600 is not landscape.
  const Case cases[] = {
      {ScreenOrientation::LandscapeLeft, {480, 800}, true},
      {ScreenOrientation::LandscapeRight, {480, 800}, true},
      {ScreenOrientation::Portrait, {800, 480}, false},
      {ScreenOrientation::PortraitUpsideDown, {800, 480}, false},
      {ScreenOrientation::AutoRotation, {480, 800}, false},
      {ScreenOrientation::AutoRotation, {800, 480}, true},
      {ScreenOrientation::AutoRotation, {600, 600}, false},
  };
  auto client = MakeLandscapeClient();
  for (const auto& c : cases) {
    device_->SetScreen(c.screen);
    EXPECT_EQ(WebViewClient::IsLandscape(c.orientation), c.landscape)
        << static_cast<int>(c.orientation) << " " << c.screen.width;
  }
  // Only landscape against portrait is compared: LandscapeRight matches a LandscapeLeft game, and
  // the Auto variants count as their own side.
  EXPECT_TRUE(client->IsTheSameOrientatio(ScreenOrientation::LandscapeRight,
                                          GameOrientation::LandscapeLeft));
  EXPECT_TRUE(
      client->IsTheSameOrientatio(ScreenOrientation::Portrait, GameOrientation::PortraitAuto));
  EXPECT_FALSE(
      client->IsTheSameOrientatio(ScreenOrientation::Portrait, GameOrientation::LandscapeAuto));
  EXPECT_FALSE(
      client->IsTheSameOrientatio(ScreenOrientation::LandscapeLeft, GameOrientation::Portrait));
}

TEST_F(WebViewTest, EachGameOrientationIsRestoredAsItWas) {
  using enum ScreenOrientation;
  // The Auto variants expect a fixed orientation first and AutoRotation after it; the others
  // expect a single turn. The vectors are compared in order.
  const std::pair<GameOrientation, std::vector<ScreenOrientation>> cases[] = {
      {GameOrientation::Portrait, {Portrait}},
      {GameOrientation::PortraitAuto, {Portrait, AutoRotation}},
      {GameOrientation::LandscapeLeft, {LandscapeLeft}},
      {GameOrientation::LandscapeAuto, {LandscapeLeft, AutoRotation}},
  };
  auto client = MakeLandscapeClient();
  for (const auto& [game, restored] : cases) {
    // The same client serves all the rows, so the close has to use the orientation set here and
    // not the one in force when the client was built.
    WebViewClient::SetGameOrientationAndSize(game, 800, 480);
    ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/"));
    // Cleared after the open, so that only the turns of the close are compared.
    device_->turns.clear();
    client->Close();
    EXPECT_EQ(device_->turns, restored) << GameOrientationName(game);
  }
  EXPECT_TRUE(runtime_.Logged("Set SetGameOrientationAndSize PortraitAuto width:800 height:480"));
}

TEST_F(WebViewTest, ChromeVersionsAreReadFromTheUserAgent) {
  const std::string agent = "Mozilla/5.0 (Linux) AppleWebKit/537.36 Chrome/120.0.500.12 Mobile";
  EXPECT_EQ(WebViewClient::GetChromeBigVersionByUA(agent), 120);
  EXPECT_EQ(WebViewClient::GetChromeVersionByUA(agent), "120.0.500.12");
  EXPECT_TRUE(runtime_.Logged("Get ChromeBigVersion Success :120"));
  EXPECT_TRUE(runtime_.Logged("Get ChromeVersion Success :120.0.500.12"));
  // Without a Chrome token the results are 0 and an empty string, so a caller can tell "not found"
  // from a version.
  EXPECT_EQ(WebViewClient::GetChromeBigVersionByUA("Mozilla/5.0 Firefox/121.0"), 0);
  EXPECT_EQ(WebViewClient::GetChromeVersionByUA("Mozilla/5.0 Firefox/121.0"), "");
  // A short version has a big number but no four-part version; a later token may still match.
  EXPECT_EQ(WebViewClient::GetChromeBigVersionByUA("Chrome/99"), 99);
  EXPECT_EQ(WebViewClient::GetChromeVersionByUA("Chrome/99 Chrome/1.2.3.4"), "1.2.3.4");
  // 99999999999 does not fit in a 32-bit int, whose largest value is 2147483647. The result is 0,
  // the same as for no match.
  EXPECT_EQ(WebViewClient::GetChromeBigVersionByUA("Chrome/99999999999.0.0.0"), 0);
}

TEST_F(WebViewTest, TheLogSwitchSilencesTheViewAndTheModuleLog) {
  auto client = MakeLandscapeClient();
  // Switching off ignores the level given: the port gets kLogOff, not 3. Switching on again below
  // passes the 3 through.
  WebViewClient::SetWebviewLogState(false, 3);
  EXPECT_EQ(port_->LogLevel(), qm::ports::WebViewPort::kLogOff);
  // Building the client has already logged "WebviewProxy" lines, which would make the checks below
  // fail.
  runtime_.ClearLines();
  WebViewClient::SetGameOrientationAndSize(GameOrientation::Portrait, 1, 2);
  // A paused UpdateFrame() normally logs "UpdateFrame is Pause", which makes it a fair test of the
  // silence.
  client->SetPauseUpdateFrame(true);
  client->UpdateFrame();
  EXPECT_FALSE(runtime_.Logged("WebviewProxy"));
  EXPECT_FALSE(runtime_.Logged("UpdateFrame is Pause"));
  WebViewClient::SetWebviewLogState(true, 3);
  EXPECT_EQ(port_->LogLevel(), 3);
  WebViewClient::SetGameOrientationAndSize(GameOrientation::Portrait, 1, 2);
  EXPECT_TRUE(runtime_.Logged("[MT] WebviewProxy Set SetGameOrientationAndSize Portrait"));

  WebViewClient::ClearCookies();
  WebViewClient::SetWebContentsDebuggingEnabled(true);
  EXPECT_EQ(port_->CookieClears(), 1);
  EXPECT_TRUE(port_->WebContentsDebugging());
}

}  // namespace
}  // namespace Quillmarsh::Webview::testing

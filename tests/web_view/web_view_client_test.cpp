#include "web_view/web_view_client.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "web_view_fixture.h"

namespace Quillmarsh::Webview::testing {
namespace {

using qm::engine::ScreenOrientation;
using qm::ports::WebViewRect;

bool Called(const qm::sandbox::WebViewStandIn& port, const std::string& call) {
  const auto& calls = port.Calls();
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The constructor does all the setup, so the first open finds a configured view waiting.
TEST_F(WebViewTest, ConstructionPreparesOneHiddenConfiguredViewUnderTheHub) {
  WebviewSetting setting;
  setting.OpenPdns = false;
  setting.IsAutoPlay = true;
  // The text is appended to the default user agent as it stands, so the leading space is what
  // separates the two.
  setting.UserAgent = " Qmwv/1.0.2 QMGameId/7";
  auto client = MakeLandscapeClient(setting);

  ASSERT_NE(client->Go(), nullptr);
  EXPECT_EQ(client->Go()->Path(), "AgentHub/WebviewProxy");
  ASSERT_EQ(port_->Views().size(), 1u);
  auto& view = Live();
  EXPECT_EQ(client->GetWebView().get(), &view);
  EXPECT_FALSE(view.Visible());
  EXPECT_FALSE(client->IsShowing());
  // Process-wide switches before the view, per-view settings after it, in that order.
  const std::vector<std::string> expected = {"SetFullScreenAtCreation(true)",
                                             "SetAllowInlinePlay(false)",
                                             "SetAllowAutoPlay(true)",
                                             "SetUseHttpDns(false)",
                                             "CreateView(AgentHub/WebviewProxy)",
                                             "SetFullScreenAtCreation(false)",
                                             "HideToolbar()",
                                             "ShowToolbar()",
                                             "SetUseWideViewPort(false)",
                                             "SetShowSpinnerWhileLoading(true)",
                                             "SetBackgroundColor(1,1,1,1)"};
  // This must be an ASSERT: with a shorter record, the end of the range built below would lie past
  // the end of the vector.
  ASSERT_GE(port_->Calls().size(), expected.size());
  EXPECT_EQ(
      std::vector<std::string>(port_->Calls().begin(), port_->Calls().begin() + expected.size()),
      expected);
  // The port's creation flag is on only around CreateView. The view made in between is full
  // screen, while the port's flag is already off again.
  EXPECT_TRUE(view.FullScreen());
  EXPECT_TRUE(view.ToolbarShown());
  EXPECT_FALSE(port_->FullScreenAtCreation());
  EXPECT_EQ(view.UserAgent(),
            std::string(qm::sandbox::StandInWebView::kDefaultUserAgent) + " Qmwv/1.0.2 QMGameId/7");
  EXPECT_TRUE(runtime_.Logged("[MT] WebviewProxy SetAllowAutoPlay:True"));
  EXPECT_TRUE(runtime_.Logged("[MT] WebviewProxy IsFullScreen true"));
  // A second ask reuses the view.
  EXPECT_EQ(client->GetOrCreateWebView().get(), &view);
  EXPECT_EQ(port_->Views().size(), 1u);
}

TEST_F(WebViewTest, AViewThatIsNotFullScreenUsesItsFrameOrRectangle) {
  WebviewSetting setting;
  setting.IsFullScreen = false;
  auto client = MakeLandscapeClient(setting);
  // No frame and no rectangle: an invisible view, said loudly; and no toolbar outside full screen.
  EXPECT_TRUE(runtime_.Logged("Error: Webview is not fullscreen mode ,but also not set"));
  EXPECT_TRUE(runtime_.Logged("Error: Error,ToolBar Only Show in FullScreen Mode"));
  EXPECT_TRUE(Called(*port_, "SetFrame(0,0,0,0)"));
  EXPECT_FALSE(Live().ToolbarShown());
  EXPECT_FALSE(Live().FullScreen());
  // The old client goes before the next is built, so that Live() refers to the new client's view.
  client.reset();

  setting.Frame = {10, 20, 300, 400};
  setting.IsShowToolBar = false;
  port_->ClearCalls();
  // The first client logged the "not fullscreen mode" error, so without this the check for its
  // absence would fail.
  runtime_.ClearLines();
  client = std::make_unique<WebViewClient>(setting);
  EXPECT_EQ(Live().Frame(), (WebViewRect{10, 20, 300, 400}));
  EXPECT_FALSE(runtime_.Logged("not fullscreen mode"));
  EXPECT_TRUE(
      runtime_.Logged("Set Frame To Webview,Frame:(x:10.00, y:20.00, width:300.00, "
                      "height:400.00)"));
  // A followed rectangle wins over the frame.
  client.reset();
  auto& anchor = qm::engine::GameObject::Create("Anchor");
  // The setting still holds the frame from above, so both placements are present and the rectangle
  // has to win.
  setting.ReferenceRectTransform = anchor.AddComponent<qm::ui::RectTransform>();
  client = std::make_unique<WebViewClient>(setting);
  EXPECT_TRUE(Called(*port_, "SetReferenceRect(Anchor)"));
  EXPECT_TRUE(runtime_.Logged("Set RectTransform To Webview"));
  // A show of such a view turns nothing and keeps its placement.
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/a"));
  // The turns were last cleared in MakeLandscapeClient, so an empty list covers the clients built
  // and released since then as well as this show.
  EXPECT_TRUE(device_->turns.empty());
  // Still the default frame, not {10, 20, 300, 400}: the setting's frame was never handed to this
  // view.
  EXPECT_EQ(Live().Frame(), WebViewRect{});
}

TEST_F(WebViewTest, APortraitShowTurnsTheScreenAndTheCloseTurnsItBack) {
  auto client = MakeLandscapeClient();
  EXPECT_EQ(WebViewClient::GAME_ORIENTATION(), GameOrientation::LandscapeAuto);
  EXPECT_EQ(WebViewClient::GAMEWIDTH(), 800);
  EXPECT_EQ(WebViewClient::GAMEHEIGHT(), 480);
  int released = 0;
  auto token = client->OnWebviewReleased.Subscribe([&](WebViewClient&) { ++released; });

  // The override applies to this open: it asks for portrait in a landscape game, which needs a
  // turn and a new frame.
  ASSERT_TRUE(client->ShowOrCreateWebview(
      "https://accounts.example.test/bind",
      OverrideWebviewSetting{
          .OpenPdns = false, .WebviewOrientation = WebviewOrientation::Portrait, .IsFade = true}));
  auto& shown = Live();
  EXPECT_TRUE(client->IsShowing());
  EXPECT_EQ(client->CurrentUrl(), "");  // until the page has loaded
  EXPECT_EQ(shown.Url(), "https://accounts.example.test/bind");
  EXPECT_TRUE(Called(*port_, "Load(https://accounts.example.test/bind,true,)"));
  // The sides are swapped for portrait: the game's 800 x 480 becomes a frame of 480 x 800.
  EXPECT_EQ(shown.Frame(), (WebViewRect{0, 0, 480, 800}));
  EXPECT_EQ(device_->turns, std::vector{ScreenOrientation::Portrait});
  EXPECT_TRUE(shown.Visible());
  EXPECT_TRUE(shown.LastFade());
  EXPECT_TRUE(shown.HasListener());
  EXPECT_FALSE(port_->UseHttpDns());
  EXPECT_TRUE(shown.ToolbarShown());
  EXPECT_TRUE(runtime_.Logged("NeedChangeOrientation: True from LandscapeAuto to  Portrait"));
  ASSERT_TRUE(shown.FinishLoading());
  EXPECT_EQ(client->CurrentUrl(), "https://accounts.example.test/bind");

  // Drops the turn made by the open, so the comparison below sees the turns of the close alone.
  device_->turns.clear();
  client->Close();
  EXPECT_TRUE(shown.Destroyed());
  // LandscapeAuto is restored in two steps, first a fixed landscape and then auto rotation. The
  // order is part of the check.
  EXPECT_EQ(device_->turns,
            (std::vector{ScreenOrientation::LandscapeLeft, ScreenOrientation::AutoRotation}));
  EXPECT_FALSE(client->IsShowing());
  EXPECT_EQ(client->CurrentUrl(), "");
  EXPECT_EQ(released, 1);
  // A fresh hidden view waits for the next page.
  ASSERT_EQ(port_->Views().size(), 2u);
  EXPECT_FALSE(Live().Visible());
  EXPECT_EQ(client->GetWebView().get(), &Live());
}

// Without a requested orientation the wrapper leaves the device as it is and takes the frame from
// the device's present orientation, not from the game's. An empty override and no override behave
// alike.
TEST_F(WebViewTest, AShowWithoutOrientationFitsTheFrameToTheCurrentScreen) {
  auto client = MakeLandscapeClient();
  device_->SetOrientation(ScreenOrientation::Portrait);
  // The test's own turn is recorded too and has to go before the list can show that the open made
  // none.
  device_->turns.clear();
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/", OverrideWebviewSetting{}));
  EXPECT_EQ(Live().Frame(), (WebViewRect{0, 0, 480, 800}));
  EXPECT_TRUE(device_->turns.empty());
  client->Close();

  device_->SetOrientation(ScreenOrientation::LandscapeRight);
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/"));
  EXPECT_EQ(Live().Frame(), (WebViewRect{0, 0, 800, 480}));
}

TEST_F(WebViewTest, OpensThatCannotStartAreRefusedAndChangeNothing) {
  auto client = MakeLandscapeClient();
  // Construction has already recorded calls. From here an empty list proves that a refused open
  // stops before it reaches the port.
  port_->ClearCalls();
  EXPECT_FALSE(client->ShowOrCreateWebview(""));
  EXPECT_TRUE(runtime_.Logged("Error: The url you want open with webview IsNullOrEmpty"));
  EXPECT_FALSE(client->IsShowing());
  EXPECT_TRUE(port_->Calls().empty());
  // No return value is checked for these two, so the log and the untouched call list are the
  // evidence of the refusal.
  client->Load("");
  client->LoadHTMLString("", "https://example.test/", false);
  EXPECT_TRUE(runtime_.Logged("Error: The htmlString you want open with webview IsNullOrEmpty"));
  EXPECT_TRUE(port_->Calls().empty());

  EXPECT_TRUE(client->ShowOrCreateWebview("https://example.test/one"));
  // A second open does not replace the first page: it returns false, and no load of the new
  // address is even tried.
  EXPECT_FALSE(client->ShowOrCreateWebview("https://example.test/two"));
  EXPECT_TRUE(runtime_.Logged("Warning: Webview Is Already Open"));
  EXPECT_EQ(Live().Url(), "https://example.test/one");
  EXPECT_FALSE(Called(*port_, "Load(https://example.test/two,true,)"));
}

// IsShowing() tells whether the view has been opened, not whether it can be seen. Hide() makes the
// view invisible and takes its toolbar away, yet IsShowing() stays true.
TEST_F(WebViewTest, LoadThenShowAndHideKeepTheViewCountedAsShown) {
  auto client = MakeLandscapeClient();
  client->LoadHTMLString("<p>Terms</p>", "https://example.test/terms", true);
  auto& view = Live();
  EXPECT_EQ(view.Html(), "<p>Terms</p>");
  // "<p>Terms</p>" is 3 + 5 + 4 = 12 bytes. The true passed to the wrapper is recorded at the port
  // as false.
  EXPECT_TRUE(Called(*port_, "LoadHtml(12 bytes,https://example.test/terms,false)"));
  EXPECT_FALSE(view.Visible());
  ASSERT_TRUE(view.FinishLoading());
  // For loaded HTML the base address serves as the current URL once loading has finished.
  EXPECT_EQ(client->CurrentUrl(), "https://example.test/terms");

  client->Show();
  EXPECT_TRUE(view.Visible());
  EXPECT_TRUE(client->IsShowing());
  EXPECT_TRUE(client->Hide());
  EXPECT_FALSE(view.Visible());
  EXPECT_FALSE(view.ToolbarShown());
  EXPECT_TRUE(client->IsShowing());
  // Showing again brings the same view back, with the warning.
  client->Show();
  EXPECT_TRUE(view.Visible());
  EXPECT_TRUE(runtime_.Logged("Warning: Webview Is Already Open"));
  EXPECT_EQ(port_->Views().size(), 1u);
}

// Each handler returns whether the view may close, and a later answer overrides an earlier one.
// True followed by false keeps the view open, and PressClose() returns false.
TEST_F(WebViewTest, TheCloseButtonAsksTheVetoHandlersAndTheLastOneDecides) {
  auto client = MakeLandscapeClient();
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/"));
  auto& view = Live();
  auto first = client->OnWebviewShouldClose.Subscribe([](WebViewClient&) { return true; });
  auto last = client->OnWebviewShouldClose.Subscribe([](WebViewClient&) { return false; });
  EXPECT_FALSE(view.PressClose());
  EXPECT_TRUE(runtime_.Logged("External OnWebviewShouldClose callback override flag False"));
  EXPECT_FALSE(view.Destroyed());
  EXPECT_TRUE(client->IsShowing());

  // Resetting the token unsubscribes the handler. The first one is then also the last, and its
  // true lets the close go through.
  last.Reset();
  EXPECT_TRUE(view.PressClose());
  EXPECT_TRUE(view.Destroyed());
  EXPECT_FALSE(client->IsShowing());
}

// A close from the page's own button releases the view without preparing another, unlike Close().
// Until a new view is made, calls on the client only log a warning.
TEST_F(WebViewTest, AfterItsOwnCloseNoViewExistsAndCallsWarnUntilTheNextOpen) {
  auto client = MakeLandscapeClient();
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/"));
  int released = 0;
  auto token = client->OnWebviewReleased.Subscribe([&](WebViewClient&) { ++released; });
  // The close button of the drawn page.
  auto* close = Live().Page()->Find("Frame/Page/Bar/Close");
  // The click releases the view that owns this button. The page object itself lasts until the end
  // of the frame, so the pointer stays usable during the call.
  close->GetComponent<qm::ui::Button>()->OnClick().Invoke(close);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(client->GetWebView(), nullptr);
  EXPECT_EQ(port_->Live(), nullptr);
  runtime_.Frame();  // the page is gone at the frame's end

  port_->ClearCalls();
  runtime_.ClearLines();
  client->Show();
  EXPECT_FALSE(client->IsShowing());
  EXPECT_FALSE(client->Hide());
  bool answered = false;
  client->EvaluateJavaScript("1+1", [&](WebViewClient&, const auto&) { answered = true; });
  client->SetPauseUpdateFrame(true);
  client->CleanCache();
  client->UpdateFrame();
  const auto lines = runtime_.Lines();
  // One warning each from Show, Hide, EvaluateJavaScript, SetPauseUpdateFrame, CleanCache and
  // UpdateFrame makes six. IsShowing() answers without one. The count matches whole lines, so a
  // changed text would give 0.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Warning: Webview is null"), 6);
  EXPECT_TRUE(port_->Calls().empty());
  // The callback of a script that had no view to run in is dropped, not called with an error.
  EXPECT_FALSE(answered);

  // `Close()` of an already released view only logs, then prepares a view.
  client->Close();
  EXPECT_TRUE(runtime_.Logged("[MT] WebviewProxy Call Close API ,But Has Auto Release By "));
  EXPECT_NE(port_->Live(), nullptr);
  // The release was already announced when the view closed itself, so this Close() must not raise
  // the event again.
  EXPECT_EQ(released, 1);
  // Closing a view that was prepared but never shown must also leave the client able to open a
  // page.
  client->Close();
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/again"));
  EXPECT_TRUE(Live().Visible());
}

TEST_F(WebViewTest, TheDrawnPageShowsTheAddressAndFollowsTheView) {
  auto client = MakeLandscapeClient();
  ASSERT_TRUE(client->ShowOrCreateWebview("https://example.test/notice"));
  auto& view = Live();
  // The page follows the view: hiding the view deactivates it, and closing removes it only when
  // the next frame has run. The pointer must not be used after that frame.
  auto* page = view.Page();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->ActiveInHierarchy());
  EXPECT_EQ(page->Find("Frame/Page/Bar/Address/Url")->GetComponent<qm::ui::Text>()->GetText(),
            "https://example.test/notice");
  EXPECT_TRUE(view.FailLoading(-2, "net::ERR_NAME_NOT_RESOLVED"));
  EXPECT_EQ(page->Find("Frame/Page/Content/Body")->GetComponent<qm::ui::Text>()->GetText(),
            "Error -2: net::ERR_NAME_NOT_RESOLVED");
  client->Hide();
  EXPECT_FALSE(page->ActiveInHierarchy());
  client->Close();
  runtime_.Frame();
  EXPECT_EQ(view.Page(), nullptr);
}

}  // namespace
}  // namespace Quillmarsh::Webview::testing

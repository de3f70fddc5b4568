/*
 * Drives the SDK's pop-up windows, the canvas they hang from and the loading spinner, and checks
 * what is on the screen and what is left of it afterwards. The tests open windows through
 * CommonUIUtils, press their buttons directly and run a frame before they look at layout or at
 * whether something is gone. A reference to a closed window or spinner dangles once that frame has
 * run, so its end is watched through an engine handle taken beforehand.
 */
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "sdk_foundation/ui/common_ui_utils.h"
#include "sdk_foundation/ui/loading_manager.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"
#include "sdk_ui_fixture.h"

namespace ZaraDuz::testing {
namespace {

using Quillmarsh::Common::UI::CommonUIUtils;
using Quillmarsh::Common::UI::PopWindowType;
using Quillmarsh::Common::UI::QMPopWindowView;

// The path must name a node below the window that carries a Text, since both lookups are
// dereferenced without a check.
qm::ui::Text& TextAt(QMPopWindowView& view, const char* path) {
  return *view.Owner().Find(path)->GetComponent<qm::ui::Text>();
}

using PopWindowTest = SdkUiTest;

TEST_F(PopWindowTest, OneButtonWindowCentresConfirmOnItsFirstFrameAndClosesOnceOnClick) {
  int clicks = 0;
  auto& view = CommonUIUtils::ShowWindowOneButton("提示", "网络连接失败，请重试", "确定",
                                                  [&clicks] { ++clicks; });
  auto& canvas = CommonUIUtils::GetSDKCanvas();
  EXPECT_EQ(canvas.SortingOrder(), 32767);
  EXPECT_EQ(view.Owner().Parent(), &canvas.Owner());
  EXPECT_EQ(TextAt(view, "title").GetText(), "提示");
  EXPECT_EQ(TextAt(view, "content/Text").GetText(), "网络连接失败，请重试");
  EXPECT_EQ(TextAt(view, "content/confirmButton/Text").GetText(), "确定");
  EXPECT_EQ(TextAt(view, "content/cancelButton/Text").GetText(), "");
  EXPECT_EQ(view.Type(), PopWindowType::SingleOption);

  // The texts are in place as soon as the window is shown, but the one-button layout is read after
  // a frame.
  runtime.Frame();
  EXPECT_FALSE(view.CancelButton()->Owner().ActiveSelf());
  const auto* confirm = qm::ui::RectOf(view.ConfirmButton()->Owner());
  EXPECT_EQ(confirm->AnchoredPosition().x, -135);
  EXPECT_EQ(confirm->AnchoredPosition().y, 96);

  const qm::engine::Handle<QMPopWindowView> handle(view);
  view.ConfirmButton()->Press();
  view.ConfirmButton()->Press();  // the window is closing: a second press does nothing
  runtime.Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(handle.IsAlive());
  // The window was the canvas's one child; the canvas itself stays for the next window.
  EXPECT_EQ(canvas.Owner().ChildCount(), 0u);
}

TEST_F(PopWindowTest, TwoButtonWindowKeepsItsLayoutAndEachButtonRunsItsOwnCallback) {
  for (const bool confirm : {true, false}) {
    // The callbacks append to this string by reference, so the window has to be gone before the
    // pass ends. Appending also shows a second or a wrong call: running both would give
    // "confirmcancel".
    std::string ran;
    auto& view = CommonUIUtils::ShowWindowTwoButton(
        "Title", "Body", "OK", "Cancel", [&ran] { ran += "confirm"; }, [&ran] { ran += "cancel"; });
    runtime.Frame();
    EXPECT_TRUE(view.CancelButton()->Owner().ActiveSelf());
    // With two buttons the confirm button stands at 30, where the one-button window has it at
    // -135.
    EXPECT_EQ(qm::ui::RectOf(view.ConfirmButton()->Owner())->AnchoredPosition().x, 30);
    EXPECT_EQ(TextAt(view, "content/cancelButton/Text").GetText(), "Cancel");
    const qm::engine::Handle<QMPopWindowView> handle(view);
    (confirm ? view.ConfirmButton() : view.CancelButton())->Press();
    runtime.Frame();
    EXPECT_EQ(ran, confirm ? "confirm" : "cancel");
    EXPECT_FALSE(handle.IsAlive());
  }
}

TEST_F(PopWindowTest, ACallbackMayCloseItsOwnWindow) {
  // The callback needs the window, which is known only after the call that takes the callback has
  // returned. The pointer is filled in before the press, so the callback never meets the null.
  QMPopWindowView* shown = nullptr;
  int clicks = 0;
  auto& view = CommonUIUtils::ShowWindowOneButton("t", "c", "ok", [&] {
    ++clicks;
    shown->Close();
  });
  shown = &view;
  const qm::engine::Handle<QMPopWindowView> handle(view);
  view.ConfirmButton()->Press();
  runtime.Frame();
  // The callback's Close() comes on top of the closing that a press does by itself, and still the
  // callback runs once.
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(handle.IsAlive());
}

TEST_F(PopWindowTest, SortingOrderCountsOnlyBeforeTheCanvasIsMadeAndTheCanvasOutlivesSceneLoads) {
  // Has to come before the first GetSDKCanvas(), which makes the canvas with the order known by
  // then: 500 counts, the later 7 does not.
  CommonUIUtils::SetCanvasSortingOrder(500);
  auto& canvas = CommonUIUtils::GetSDKCanvas();
  EXPECT_EQ(canvas.SortingOrder(), 500);
  CommonUIUtils::SetCanvasSortingOrder(7);
  EXPECT_EQ(CommonUIUtils::GetSDKCanvas().SortingOrder(), 500);

  const qm::engine::Handle<qm::ui::Canvas> handle(canvas);
  runtime.Engine().LoadScene("second");
  runtime.Frames(2);
  ASSERT_TRUE(handle.IsAlive());
  EXPECT_EQ(&CommonUIUtils::GetSDKCanvas(), handle.TryGet());
  // The template is loaded once for the process.
  EXPECT_EQ(&CommonUIUtils::GetTemplate(), &CommonUIUtils::GetTemplate());
}

TEST_F(PopWindowTest, TheCanvasGoesWhenTheAppQuits) {
  // Asking for the canvas makes it, so there is one to lose when the engine quits.
  const qm::engine::Handle<qm::ui::Canvas> canvas(CommonUIUtils::GetSDKCanvas());
  runtime.Engine().Quit();
  runtime.Frame();
  EXPECT_FALSE(canvas.IsAlive());
  EXPECT_TRUE(runtime.Logged("Application is quitting - Destroying SDKUIManager"));
}

TEST_F(PopWindowTest, SpinnerHidesBeforeShowAndCloseRemovesItsObject) {
  // Nothing has been shown yet, so Hide() works on a spinner that Instance() has just made under
  // the SDK canvas.
  auto& hidden = LoadingManager::Instance().Hide();
  EXPECT_EQ(&hidden, &LoadingManager::Instance());
  EXPECT_FALSE(hidden.Owner().ActiveSelf());
  EXPECT_EQ(hidden.Owner().Parent(), &CommonUIUtils::GetSDKCanvas().Owner());

  auto& parent = qm::engine::GameObject::Create("Elsewhere");
  parent.GetTransform().SetPosition({10, 20, 0});
  auto& shown = LoadingManager::Instance().Show(&parent);
  EXPECT_TRUE(shown.Owner().ActiveSelf());
  EXPECT_EQ(shown.Owner().Parent(), &parent);

  const qm::engine::Handle<qm::engine::GameObject> first(shown.Owner());
  shown.Close();
  // Asked for before a frame has run: a closed spinner must not be handed out again while its
  // object waits to be destroyed.
  auto& second = LoadingManager::Instance();
  EXPECT_NE(&second.Owner(), first.TryGet());
  runtime.Frame();
  // Closing takes the spinner off the screen, not just its component.
  EXPECT_FALSE(first.IsAlive());
  EXPECT_EQ(&LoadingManager::Instance(), &second);
}

TEST_F(PopWindowTest, SpinnerDotsRunRoundWhileShown) {
  auto& spinner = LoadingManager::Instance().Show();
  auto* dots = spinner.Owner().Find("Panel/Dots");
  ASSERT_NE(dots, nullptr);
  // Reads the opacity of the dots in child order, so two readings differ when the bright dot has
  // moved on.
  auto alphas = [dots] {
    std::vector<float> values;
    for (auto* dot : dots->Children())
      values.push_back(dot->GetComponent<qm::ui::Graphic>()->GetColor().a);
    return values;
  };
  runtime.Frame();
  const auto before = alphas();
  runtime.Frames(6);
  EXPECT_NE(alphas(), before);
  EXPECT_EQ(*std::max_element(before.begin(), before.end()), 1.0f);
}

}  // namespace
}  // namespace ZaraDuz::testing

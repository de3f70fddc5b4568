// The resend countdown, the confirm panel, the hold detector, the flip-book and the password
// eye, on small trees built in the test and driven by taps and the stepped clock.

#include <limits>

#include "account_ui/kit/delay_confirm.h"
#include "account_ui/kit/interval_btn_text.h"
#include "account_ui/kit/kit_fixture.h"
#include "account_ui/kit/long_touch.h"
#include "account_ui/kit/simple_animator.h"
#include "account_ui/kit/ui_trick.h"
#include "platform/engine/handle.h"
#include "platform/ui/input_field.h"

namespace Quillmarsh::Services::Accounts::Utils::UI::testing {
namespace {

using qm::engine::GameObject;
using qm::engine::Handle;

// Fixture with a fresh form per test, built from template text under canvas_. Tests may hide,
// change or destroy its nodes, so nothing about a node is cached here except the root in form_.
class BehavioursTest : public KitTest {
 protected:
  BehavioursTest() {
    // The nodes are spaced so that a tap lands on one target. Password is 400 wide at x 200 and
    // spans 0 to 400, while Eye is 60 wide at x 460 and spans 430 to 490. Keep such gaps when
    // moving nodes. The path "../Password" goes from Eye up to Form and down to the field.
    auto& stored = qm::ui::TemplateLoader::Current().LoadText(
        R"(<template><node name="Form"><RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="0,0"/>
             <include src="ui/fragments/primary_button" name="Send">
               <RectTransform sizeDelta="240,80" anchoredPosition="-300,0"/>
             </include>
             <node name="Bare"><RectTransform sizeDelta="120,60" anchoredPosition="-300,200"/>
               <Image color="#00FF00"/><Button/></node>
             <node name="Count"><RectTransform sizeDelta="200,40" anchoredPosition="0,200"/>
               <Text text="" fontSize="22"/></node>
             <include src="ui/fragments/input_field" name="Password">
               <RectTransform sizeDelta="400,80" anchoredPosition="200,0"/>
               <InputField contentType="Password"/>
             </include>
             <node name="Eye"><RectTransform sizeDelta="60,60" anchoredPosition="460,0"/>
               <Image sprite="close"/><Button/>
               <UITrick UnClickSprite="close" ClickSprite="check" ClearOrCipherInputField="../Password"/>
             </node>
             <node name="Info"><RectTransform sizeDelta="60,60" anchoredPosition="0,-200"/>
               <Image color="#FF0000"/><LongTouch longTouchTime="0.5"/>
             </node>
           </node></template>)",
        "form");
    // The template is kept as well as the instance, so a test that destroys form_ can build
    // another one from it.
    stored_ = &stored;
    form_ = &qm::engine::Instantiate(stored, canvas_);
    runtime_.Frame();
  }

  // These helpers search from form_ on each call, so they follow a replaced form. They dereference
  // the result unchecked, so don't call one after its node has been destroyed.
  qm::ui::Button& SendButton() { return *form_->Find("Send")->GetComponent<qm::ui::Button>(); }
  qm::ui::Button& BareButton() { return *form_->Find("Bare")->GetComponent<qm::ui::Button>(); }
  qm::ui::Text& SendLabel() { return *form_->Find("Send/Text")->GetComponent<qm::ui::Text>(); }
  qm::ui::Text& CountLabel() { return *form_->Find("Count")->GetComponent<qm::ui::Text>(); }

  GameObject* stored_ = nullptr;
  GameObject* form_ = nullptr;
};

TEST_F(BehavioursTest, CountdownLocksTheButtonAndCountsWholeSeconds) {
  const auto waiting = qm::ui::TemplateLoader::Current().GetTheme().FindSprite("check");
  const auto ready = qm::ui::TemplateLoader::Current().GetTheme().FindSprite("card");
  auto* image = SendButton().Owner().GetComponent<qm::ui::Image>();
  // The empty third argument means no separate label, so the count is written into the text under
  // the button. The ready sprite comes before the waiting one.
  ShowIntervalBtnText(60, SendButton(), {}, ready, waiting);
  EXPECT_FALSE(SendButton().Interactable());
  EXPECT_EQ(image->GetSprite(), waiting);
  EXPECT_EQ(SendLabel().GetText(), "(60)秒后重新获取");
  // Seconds left are shown rounded up. After 0.9 s, 59.1 remain and the label still says 60; after
  // 1.1 s, 58.9 remain and it says 59.
  RunFor(0.9);
  EXPECT_EQ(SendLabel().GetText(), "(60)秒后重新获取");
  RunFor(0.2);
  EXPECT_EQ(SendLabel().GetText(), "(59)秒后重新获取");
  // 59.6 s have now passed. The last 0.4 s still show as 1, and the button must stay locked until
  // they are gone.
  RunFor(58.5);
  EXPECT_EQ(SendLabel().GetText(), "(1)秒后重新获取");
  EXPECT_FALSE(SendButton().Interactable());
  RunFor(0.5);
  EXPECT_TRUE(SendButton().Interactable());
  EXPECT_EQ(image->GetSprite(), ready);
  EXPECT_EQ(SendLabel().GetText(), "获取验证码");
  // The button's own label stays visible at the end, whereas a label passed in by the caller is
  // hidden.
  EXPECT_TRUE(SendLabel().Owner().ActiveSelf());
}

TEST_F(BehavioursTest, CountdownEdgeTimes) {
  // Nothing to wait for: the button is ready again in the first step.
  ShowIntervalBtnText(0, SendButton());
  // No frame has run since the call, so this passes only if the first step happens inside
  // ShowIntervalBtnText itself.
  EXPECT_TRUE(SendButton().Interactable());
  EXPECT_EQ(SendLabel().GetText(), "获取验证码");

  // 59.5 s: the label waits until the value drops below 59.
  SendLabel().SetText("send");
  // With a fractional start nothing is written at first. After 0.4 s, 59.1 remain and the old text
  // stands; after 0.6 s, 58.9 remain and 59 appears.
  ShowIntervalBtnText(59.5f, SendButton());
  RunFor(0.4);
  EXPECT_EQ(SendLabel().GetText(), "send");
  RunFor(0.2);
  EXPECT_EQ(SendLabel().GetText(), "(59)秒后重新获取");
}

TEST_F(BehavioursTest, CountdownWithItsOwnLabelHidesItAtTheEnd) {
  // Hidden beforehand, so that the next check proves the call itself switches the label on.
  CountLabel().Owner().SetActive(false);
  ShowIntervalBtnText(2, SendButton(), CountLabel());
  EXPECT_TRUE(CountLabel().Owner().ActiveSelf());
  EXPECT_EQ(CountLabel().GetText(), "(2)秒后重新获取");
  RunFor(2.1);
  EXPECT_FALSE(CountLabel().Owner().ActiveSelf());
  EXPECT_TRUE(SendButton().Interactable());
  EXPECT_EQ(SendLabel().GetText(), "OK");  // the button's own label is left alone
}

TEST_F(BehavioursTest, CountdownEndsQuietlyWhenItsViewIsTornDown) {
  // The countdown belongs to nobody: it keeps counting on a hidden view.
  ShowIntervalBtnText(60, SendButton(), CountLabel());
  form_->SetActive(false);
  RunFor(2);
  EXPECT_EQ(CountLabel().GetText(), "(58)秒后重新获取");
  // Two kinds of teardown are covered: here only the label goes while its count runs, and later
  // the whole form goes, button included.
  CountLabel().Owner().Destroy();
  RunFor(1);
  ShowIntervalBtnText(60, SendButton());
  form_->Destroy();
  RunFor(2);
  // The counts were started for 60 s but have run for about 5 s and 2 s, so zero running
  // coroutines means teardown ended them, not time.
  EXPECT_EQ(runtime_.Engine().GetScheduler().RunningCount(), 0u);
  // The missing first letter lets the text match both "Error" and "error".
  EXPECT_EQ(CountLogged("rror"), 0);
}

TEST_F(BehavioursTest, CountdownWithoutALabelOrWhoseLabelGoesStillUnlocksTheButton) {
  // No text under the button at all.
  ShowIntervalBtnText(2, BareButton());
  EXPECT_FALSE(BareButton().Interactable());
  RunFor(2.1);
  EXPECT_TRUE(BareButton().Interactable());

  // The caller's label, and then the button's own, go while the count runs.
  ShowIntervalBtnText(3, SendButton(), CountLabel());
  RunFor(1);
  // The label goes after 1 s of 3. The button must still be locked at 2 s and open at 3.1 s, so
  // losing the label neither ends the count nor releases the button early.
  CountLabel().Owner().Destroy();
  RunFor(1);
  EXPECT_FALSE(SendButton().Interactable());
  RunFor(1.1);
  EXPECT_TRUE(SendButton().Interactable());
  ShowIntervalBtnText(2, SendButton());
  // Fetch the label before this point only: once its node is destroyed, SendLabel() has nothing to
  // return.
  SendLabel().Owner().Destroy();
  RunFor(2.1);
  EXPECT_TRUE(SendButton().Interactable());
  EXPECT_EQ(CountLogged("rror"), 0);
}

TEST_F(BehavioursTest, CountdownSecondsThatAreNotANumberOrTooManyAreBounded) {
  // One row per odd duration. NaN and negative values must act like zero and finish in the first
  // step; values beyond the int32 range must be held at 2147483647 and keep the button locked.
  struct Case {
    float seconds;
    bool ready;  // right after the first step
    const char* label;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto& c :
       {Case{nan, true, "获取验证码"}, Case{-inf, true, "获取验证码"},
        Case{-1e20f, true, "获取验证码"}, Case{4294967296.f, false, "(2147483647)秒后重新获取"},
        Case{inf, false, "(2147483647)秒后重新获取"}}) {
    // Known starting values, so that the expected label can only come from the call under test.
    SendLabel().SetText("send");
    SendButton().SetInteractable(true);
    ShowIntervalBtnText(c.seconds, SendButton());
    EXPECT_EQ(SendButton().Interactable(), c.ready) << c.seconds;
    EXPECT_EQ(SendLabel().GetText(), c.label) << c.seconds;
    // The frame after this lets the count notice that its view is gone before the next row builds
    // a new form.
    form_->Destroy();  // ends a long count
    runtime_.Frame();
    form_ = &qm::engine::Instantiate(*stored_, canvas_);
    runtime_.Frame();
  }
}

// Fixture for the confirm panel, which starts inactive and is switched on by ShowDelayConfirm. The
// constructor runs no frame, so tests step the clock after showing the panel and before tapping
// it.
class DelayConfirmTest : public KitTest {
 protected:
  DelayConfirmTest() {
    // Marker exists to be destroyed: afterDisagreeClick binds a call on it, so its disappearance
    // shows that the template's own action ran alongside the callback given in code.
    auto& stored = qm::ui::TemplateLoader::Current().LoadText(
        R"(<template><node name="Panel" active="false">
             <RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="0,0"/>
             <DelayConfirm DelayTime="3" ContentText="@Desc" AgreeButton="@Yes" DisagreeButton="@No"
                           afterDisagreeClick="Marker:DoDestory"/>
             <node name="Marker"><AccountServiceAutoDestroy d_time="-1"/></node>
             <node name="Desc"><RectTransform sizeDelta="400,60" anchoredPosition="0,100"/>
               <Text text=""/></node>
             <include src="ui/fragments/primary_button" name="Yes">
               <RectTransform sizeDelta="200,80" anchoredPosition="150,0"/></include>
             <include src="ui/fragments/secondary_button" name="No">
               <RectTransform sizeDelta="200,80" anchoredPosition="-150,0"/></include>
           </node></template>)",
        "panel");
    panel_ = &qm::engine::Instantiate(stored, canvas_);
    confirm_ = panel_->GetComponent<DelayConfirm>();
  }
  std::string AgreeLabel() {
    return panel_->Find("Yes/Text")->GetComponent<qm::ui::Text>()->GetText();
  }

  GameObject* panel_ = nullptr;
  DelayConfirm* confirm_ = nullptr;
};

TEST_F(DelayConfirmTest, AgreeWaitsForTheCountdownAndDisagreeNever) {
  int agreed = 0;
  int refused = 0;
  confirm_->ShowDelayConfirm("desc", "", [&] { ++agreed; }, [&] { ++refused; }, 3, "同意", "拒绝");
  EXPECT_EQ(confirm_->Owner().Find("Desc")->GetComponent<qm::ui::Text>()->GetText(), "desc");
  EXPECT_EQ(AgreeLabel(), "同意(3)");
  runtime_.Frame();
  // A tap during the count must neither call the action nor close the panel.
  Tap(*panel_->Find("Yes"));
  EXPECT_EQ(agreed, 0);
  EXPECT_TRUE(panel_->ActiveSelf());
  // About 1.95 s remain, shown rounded up as 2. Two more seconds pass the end, and the number in
  // brackets disappears.
  RunFor(1.05);
  EXPECT_EQ(AgreeLabel(), "同意(2)");
  RunFor(2);
  EXPECT_EQ(AgreeLabel(), "同意");
  Tap(*panel_->Find("Yes"));
  EXPECT_EQ(agreed, 1);
  EXPECT_FALSE(panel_->ActiveSelf());

  // The second call replaces the first call's actions.
  int second = 0;
  // Both new actions raise the same counter, so exactly 1 afterwards means one of them ran once.
  // Refusing works one frame into a 3 s count, since only agreeing waits.
  confirm_->ShowDelayConfirm("d", "", [&] { ++second; }, [&] { ++second; }, 3, "是", "否");
  runtime_.Frame();
  // A handle turns false when its object is destroyed, which a plain pointer could not show. It
  // has to be taken while Marker still exists.
  const Handle<GameObject> marker(panel_->Find("Marker"));
  Tap(*panel_->Find("No"));
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(panel_->ActiveSelf());
  runtime_.Frame();
  EXPECT_FALSE(marker);  // the call bound in the template stays
}

TEST_F(DelayConfirmTest, ACutShortCountdownDoesNotLockALaterPanelWithoutDelay) {
  int agreed = 0;
  confirm_->ShowDelayConfirm("d", "", [&] { ++agreed; }, {}, 5, "是", "否");
  RunFor(1.5);
  // The panel is closed from outside with about 3.5 s left, without either button being pressed.
  // None of that remainder may carry over into the next call.
  panel_->SetActive(false);
  confirm_->ShowDelayConfirm("d", "", [&] { ++agreed; }, {}, 0, "是", "否");
  // Read before any frame runs, so the call itself must have reset the time.
  EXPECT_EQ(confirm_->CheckTime(), 0);
  runtime_.Frame();
  Tap(*panel_->Find("Yes"));
  EXPECT_EQ(agreed, 1);

  // With this flag off the 5 s argument has no effect, and agreeing works after a single frame.
  confirm_->NeedDealyTime = false;
  confirm_->ShowDelayConfirm("d", "", [&] { ++agreed; }, {}, 5, "是", "否");
  runtime_.Frame();
  Tap(*panel_->Find("Yes"));
  EXPECT_EQ(agreed, 2);
}

TEST_F(BehavioursTest, LongTouchFiresAfterItsTimeAndOnRelease) {
  auto& info = *form_->Find("Info");
  auto& touch = *info.GetComponent<LongTouch>();
  std::vector<bool> calls;
  // The token keeps the listener subscribed, so it must live as long as calls are expected;
  // resetting it further down removes the listener.
  auto token = touch.onLongTouch.Subscribe([&](bool held) { calls.push_back(held); });
  // The press is aimed at the node's centre, so the layout has to be up to date before that point
  // is computed.
  qm::ui::UiSystem::Current().UpdateLayout();
  const auto at = Centre(info);
  Pointer(at, qm::ui::PointerPhase::Down);
  // 0.3 s is short of the 0.5 s set in the template. Releasing then reports nothing at all: false
  // is sent only after a true.
  RunFor(0.3);
  Pointer(at, qm::ui::PointerPhase::Up);
  EXPECT_TRUE(calls.empty());
  Pointer(at, qm::ui::PointerPhase::Down);
  RunFor(0.6);
  EXPECT_EQ(calls, std::vector<bool>{true});
  // Touching ends as soon as the long touch fires, even though the pointer is still down. The
  // release is reported all the same.
  EXPECT_FALSE(touch.Touching());
  Pointer(at, qm::ui::PointerPhase::Up);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));

  // Added by code it holds for no time: the first frame after the press counts.
  touch.longTouchTime = 0;
  calls.clear();
  Pointer(at, qm::ui::PointerPhase::Down);
  EXPECT_TRUE(calls.empty());
  runtime_.Frame();
  EXPECT_EQ(calls, std::vector<bool>{true});
  Pointer(at, qm::ui::PointerPhase::Up);

  // Nobody listening: never a long touch, nothing on release.
  token.Reset();
  Pointer(at, qm::ui::PointerPhase::Down);
  RunFor(1);
  // The hold time is still 0 here, so a full second would be more than enough. Without a listener
  // the detector stays in its touching state instead of firing.
  EXPECT_FALSE(touch.LongTouched());
  EXPECT_TRUE(touch.Touching());
  Pointer(at, qm::ui::PointerPhase::Up);
}

TEST_F(BehavioursTest, FlipBookShowsEachSpriteAndRepeatsOnlyWhenAsked) {
  const auto& theme = qm::ui::TemplateLoader::Current().GetTheme();
  const std::vector<qm::ui::SpritePtr> sprites{theme.FindSprite("check"), theme.FindSprite("close"),
                                               theme.FindSprite("card")};
  for (const bool repeat : {true, false}) {
    auto& node = GameObject::Create("Book", canvas_);
    // The node stays inactive until the sprites, image and repeat flag are set, because activation
    // starts the book and shows the first sprite at once, before any frame.
    node.SetActive(false);
    auto& image = node.AddComponent<qm::ui::Image>();
    auto& book = node.AddComponent<SimpleAnimator>();
    book.sprites = sprites;
    book.image = Handle<qm::ui::Image>(image);
    book.isRepeat = repeat;
    node.SetActive(true);
    EXPECT_EQ(image.GetSprite(), sprites[0]);
    std::vector<qm::ui::SpritePtr> seen;
    // One sample per sprite change. From index 0, a repeating book gives 1, 2, 0, 1, 2, while a
    // single run gives 1, 2 and then stays on 2.
    for (int step = 0; step < 5; ++step) {
      RunFor(0.1);
      seen.push_back(image.GetSprite());
    }
    if (repeat) {
      EXPECT_EQ(seen, (std::vector{sprites[1], sprites[2], sprites[0], sprites[1], sprites[2]}));
    } else {
      EXPECT_EQ(seen, (std::vector{sprites[1], sprites[2], sprites[2], sprites[2], sprites[2]}));
    }
    // Destroying the node ends the repeating book, which would otherwise still be running when the
    // scheduler is checked below.
    node.Destroy();
  }
  // A book with neither sprites nor image must start nothing when it is activated.
  auto& empty = GameObject::Create("Empty", canvas_);
  empty.SetActive(false);
  empty.AddComponent<SimpleAnimator>();
  empty.SetActive(true);
  EXPECT_EQ(runtime_.Engine().GetScheduler().RunningCount(), 0u);
}

TEST_F(BehavioursTest, EyeRevealsAndMasksItsFieldsAndMasksAgainWhenHidden) {
  auto& field = *form_->Find("Password")->GetComponent<qm::ui::InputField>();
  auto& eye = *form_->Find("Eye")->GetComponent<UITrick>();
  auto& image = *form_->Find("Eye")->GetComponent<qm::ui::Image>();
  field.SetText("secret1");
  const auto& drawn = field.TextComponent()->GetText();
  // "secret1" has seven characters, so seven mask characters are drawn.
  EXPECT_EQ(drawn, std::string(7, field.AsteriskChar()));
  EXPECT_EQ(eye.MyState(), UITrick::State::Unclick);
  Tap(eye.Owner());
  EXPECT_EQ(eye.MyState(), UITrick::State::Clicked);
  EXPECT_EQ(field.TextComponent()->GetText(), "secret1");
  EXPECT_EQ(image.GetSprite(), eye.ClickSprite);
  Tap(eye.Owner());
  EXPECT_EQ(field.TextComponent()->GetText(), std::string(7, field.AsteriskChar()));
  // The third tap reveals the text again. Without it the field would already be masked, and the
  // checks after hiding the eye would prove nothing.
  Tap(eye.Owner());
  eye.Owner().SetActive(false);
  EXPECT_EQ(eye.MyState(), UITrick::State::Unclick);
  EXPECT_EQ(field.TextComponent()->GetText(), std::string(7, field.AsteriskChar()));
  EXPECT_EQ(image.GetSprite(), eye.UnClickSprite);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Utils::UI::testing

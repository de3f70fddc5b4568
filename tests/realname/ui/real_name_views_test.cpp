/*
 * Opens the real-name windows in a started scene, types and presses as a player would, and checks
 * what comes out: results to the subscriber, show and close events to the app, and the buttons and
 * texts on screen. Subscribing to a form's observable also opens that form when it is not open
 * yet. A press first emits its result and then acts on the window or the application. The tests
 * run a frame after opening a window before they look at its buttons, and one after destroying it
 * when the old object has to be gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "accounts/localization.h"
#include "accounts/sdk_events.h"
#include "platform/engine/engine.h"
#include "platform/engine/localization.h"
#include "platform/files/device_files.h"
#include "platform/settings/settings.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_failure.h"
#include "realname/ui/anti_addiction_view.h"
#include "realname/ui/real_name_ui_fixture.h"
#include "realname/ui/real_name_ui_setup.h"
#include "realname/ui/verify_real_name_view.h"
#include "realname/ui/verify_real_name_view_vietnam.h"
#include "sdk_foundation/ui/sdk_ui_types.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/engine_fixture.h"

namespace {

using namespace std::chrono_literals;
using namespace Quillmarsh::RealName::UI;
using Quillmarsh::Services::Accounts::Sdk::SdkEvents;
namespace Model = Quillmarsh::RealName::Model;

// Each test gets a fresh UI with a plain build configuration and a record of the four window
// events. Both forms and the dialog write to one list, so a test can check the order of events as
// well as their text.
class RealNameViewsTest : public ::testing::Test {
 protected:
  RealNameViewsTest() {
    realname_test::SetUpRealNameUi(runtime, R"({"id": "2", "distro": {"name": "cn"}})");
    auto& events = SdkEvents::All();
    // The extra text names the form: "0" for VerifyRealNameView and "1" for
    // VerifyRealNameViewVietnam, the same values the emitted data carries in Type.
    tokens.push_back(events.ShouldShowRealNameView.Add(
        [this](const std::string& extra) { told.push_back("show form " + extra); }));
    tokens.push_back(events.ShouldCloseRealNameView.Add(
        [this](const std::string& extra) { told.push_back("close form " + extra); }));
    // Joined without a space, because the dialog's extra text is expected to be empty: the entry
    // must read exactly "show dialog".
    tokens.push_back(events.ShouldShowAntiAddictionView.Add(
        [this](const std::string& extra) { told.push_back("show dialog" + extra); }));
    tokens.push_back(events.ShouldCloseAntiAddictionView.Add(
        [this](const std::string& extra) { told.push_back("close dialog" + extra); }));
  }

  // Accepts null, so a missing button fails an expectation instead of crashing the test. It asks
  // for the state in the hierarchy, so a button under a hidden parent counts as hidden.
  static bool Shown(qm::ui::Button* button) {
    return button && button->Owner().ActiveInHierarchy();
  }

  qm::testing::EngineRuntime runtime;
  // Events in the order they arrived; tests clear it to look at a later stretch alone.
  std::vector<std::string> told;
  std::vector<std::uint64_t> tokens;
};

TEST_F(RealNameViewsTest, TheFormEmitsEntriesAsTypedThrottledAndTheChoiceBeforeActingOnIt) {
  std::vector<Model::LaunchSetRealNameView::Base> got;
  auto s = VerifyRealNameView::LaunchSetRealNameViewObservable().Subscribe(
      [&](const auto& o) { got.push_back(o); });
  auto* form = VerifyRealNameView::Instance();
  ASSERT_TRUE(form);
  EXPECT_EQ(told, std::vector<std::string>{"show form 0"});
  runtime.Frame();
  EXPECT_TRUE(Shown(form->QuitButton()));
  EXPECT_TRUE(Shown(form->LogoutButton()));
  // The spaces around the name are deliberate: the form must pass on what was typed without
  // trimming it.
  form->NameInput()->SetText(" 示例成人 ");
  form->IdInput()->SetText("000000199001010011");
  // Presses come at 0 ms, 500 ms and 1500 ms. The second falls inside the throttle's window and is
  // dropped, the third gets through, which leaves two results.
  form->ConfirmButton()->Press();
  runtime.Frame(500ms);
  form->ConfirmButton()->Press();
  runtime.Frame(1000ms);
  form->ConfirmButton()->Press();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Data().Name, " 示例成人 ");
  EXPECT_EQ(got[0].Data().IdCardNumber, "000000199001010011");
  EXPECT_EQ(got[0].Data().Type, "0");

  told.clear();
  // A second show keeps what was typed.
  EXPECT_EQ(&VerifyRealNameView::Show(), form);
  EXPECT_EQ(form->NameInput()->GetText(), " 示例成人 ");
  // No time has passed since the last confirm, so this also shows that the throttle on confirming
  // does not hold back the log-out.
  form->LogoutButton()->Press();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].Error().StatusCode, 1002);
  EXPECT_EQ(got[2].Error().RawMessage, "use chanege account");
  EXPECT_EQ(got[2].Error().LocalizationMessage, "用户切换账号");
  // The list was cleared before the second Show, so the first entry shows that reusing an open
  // form still tells the app about it.
  EXPECT_EQ(told, (std::vector<std::string>{"show form 0", "close form 0"}));
  EXPECT_FALSE(VerifyRealNameView::Instance());
  runtime.Frame(2s);

  // Closing again with no form open must be harmless.
  VerifyRealNameView::DoDestroy();
  EXPECT_EQ(told.back(), "close form 0");
}

TEST_F(RealNameViewsTest, QuitEmits1003ThenAsksToQuitAndTheOptionsHideButtons) {
  auto& config = Quillmarsh::RealName::Config::RealNameConfigManager::Instance();
  config.SetRealNameEnabled(true);  // makes the configuration record
  std::vector<Model::LaunchSetRealNameView::Base> got;
  auto s = VerifyRealNameView::LaunchSetRealNameViewObservable().Subscribe(
      [&](const auto& o) { got.push_back(o); });
  runtime.Frame();
  // Unlike the log-out, quitting leaves the form open: the confirm button below is still reached
  // through Instance.
  VerifyRealNameView::Instance()->QuitButton()->Press();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Error().StatusCode, 1003);
  EXPECT_TRUE(runtime.Engine().QuitRequested());
  VerifyRealNameView::Instance()->ConfirmButton()->Press();
  // Once quit has been chosen the form emits nothing more, so the count stays at one.
  EXPECT_EQ(got.size(), 1u);
  VerifyRealNameView::DoDestroy();
  runtime.Frame();

  // The options are read when a form is shown, so they are changed while none is open. The record
  // followed here exists because SetRealNameEnabled was called above; without it these pointers
  // would have nothing behind them.
  config.GetGameConfig()->Distro->RealNameChannelConfig->UIOption->isShowExitButton = false;
  config.GetGameConfig()->Distro->RealNameChannelConfig->UIOption->isShowLogoutButton = false;
  VerifyRealNameView::Show();
  runtime.Frame();
  EXPECT_FALSE(Shown(VerifyRealNameView::Instance()->QuitButton()));
  EXPECT_FALSE(Shown(VerifyRealNameView::Instance()->LogoutButton()));
  // The two options leave the confirm button alone.
  EXPECT_TRUE(Shown(VerifyRealNameView::Instance()->ConfirmButton()));
}

TEST_F(RealNameViewsTest, TheDialogSwitchesModesAndTheNoticeCloses) {
  ASSERT_TRUE(LoadRealNameTerms());
  auto& dialog = AntiAddictionView::Show("不在可玩时间", false);
  runtime.Frame();
  EXPECT_TRUE(Shown(dialog.QuitButton()));
  EXPECT_TRUE(Shown(dialog.LogoutButton()));
  EXPECT_FALSE(Shown(dialog.ConfirmButton()));
  EXPECT_EQ(dialog.DescText()->GetText(), "不在可玩时间");

  // A second Show keeps the same dialog and switches it from refusal to notice, so the buttons of
  // the old mode must disappear along with the old text.
  EXPECT_EQ(&AntiAddictionView::Show("单次不能超过50元", true), &dialog);
  runtime.Frame();
  EXPECT_FALSE(Shown(dialog.QuitButton()));
  EXPECT_FALSE(Shown(dialog.LogoutButton()));
  EXPECT_TRUE(Shown(dialog.ConfirmButton()));
  EXPECT_EQ(dialog.DescText()->GetText(), "单次不能超过50元");
  const auto caption =
      dialog.ConfirmButton()->Owner().Find("Text (TMP)")->GetComponent<qm::ui::Text>();
  // No localization is installed here: a term without a built-in text captions nothing.
  EXPECT_EQ(caption->GetText(), "");
  // One dialog, two entries: the app is told on each Show, also when the dialog was open already.
  EXPECT_EQ(told, (std::vector<std::string>{"show dialog", "show dialog"}));

  // In notice mode the confirm button only closes the dialog; there is no result to emit.
  dialog.ConfirmButton()->Press();
  runtime.Frame();
  EXPECT_EQ(told.back(), "close dialog");
  EXPECT_FALSE(AntiAddictionView::Instance());
}

}  // namespace

namespace {

TEST_F(RealNameViewsTest, TheVietnamFormEmitsItsTextsAndOneSkipAndOpensThePickerAtTheTypedDate) {
  auto& config = Quillmarsh::RealName::Config::RealNameConfigManager::Instance();
  // Set before the form opens, so that its skip button is shown.
  config.SetAllowSkipRealName(true);
  std::vector<Model::LaunchSetRealNameView::Base> got;
  auto s = VerifyRealNameViewVietnam::LaunchSetRealNameViewObservable().Subscribe(
      [&](const auto& o) { got.push_back(o); });
  auto* form = VerifyRealNameViewVietnam::Instance();
  ASSERT_TRUE(form);
  EXPECT_EQ(told, std::vector<std::string>{"show form 1"});
  runtime.Frame();
  EXPECT_TRUE(Shown(form->SkipButton()));
  // The date parts are held through handles. If one no longer points to an object, Shown gets null
  // and the expectation fails.
  EXPECT_TRUE(Shown(form->Birth().dayButton.TryGet()));
  form->Input("nameInput")->SetText("Nguyen Van Mau");
  form->Input("idInput")->SetText("079201000001");
  form->Birth().day.TryGet()->SetText("5");
  form->Birth().month.TryGet()->SetText("3");
  form->Birth().year.TryGet()->SetText("2001");
  const auto opening = VerifyRealNameViewVietnam::OpeningDate(
      *form->Birth().day.TryGet(), *form->Birth().month.TryGet(), *form->Birth().year.TryGet());
  // The fields are read as day, month and year: "5", "3" and "2001" open the picker at 5 March
  // 2001.
  EXPECT_EQ(opening, qm::DateTime(2001, 3, 5));
  const auto empty = VerifyRealNameViewVietnam::OpeningDate(*form->Approval().day.TryGet(),
                                                            *form->Approval().month.TryGet(),
                                                            *form->Approval().year.TryGet());
  // With its fields empty the picker opens 19 years back, which in 2026 means 2007. Only the year
  // is compared.
  EXPECT_EQ(empty.Year(), qm::DateTime::Now().Year() - 19);
  form->Birth().dayButton.TryGet()->Press();  // no Java side here: logged, the form goes on

  form->SubmitButton()->Press();
  // One result in all: pressing the date button emitted nothing.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Data().Name, "Nguyen Van Mau");
  EXPECT_EQ(got[0].Data().BirthYear, "2001");
  EXPECT_EQ(got[0].Data().Type, "1");
  // A field left untouched arrives as an empty string.
  EXPECT_EQ(got[0].Data().Email, "");
  // Submitting left the form open, so skip can still be pressed. Skip counts as a success with
  // IsSkip set, not as an error with a code, and it closes the form.
  form->SkipButton()->Press();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[1].Data().IsSkip);
  EXPECT_EQ(told.back(), "close form 1");
  EXPECT_FALSE(VerifyRealNameViewVietnam::Instance());
}

// Quit, change-account and skip reach the observable before the form acts on them, also when the
// observable was subscribed after the form's first frame.
TEST_F(RealNameViewsTest, AChoiceIsEmittedBeforeTheFormActsWhenSubscribedAfterItsFirstFrame) {
  // What was true at the moment the handler ran. It has to be captured there, because by the time
  // Press returns the form may have closed or the quit may have been requested.
  struct Seen {
    // 0 stands for a result without an error.
    int code = 0;
    bool open = false;
    bool closeTold = false;
    bool quitAsked = false;
  };
  std::vector<Seen> seen;
  // The caller passes whether its own form is open and the text of its close event, so one
  // function serves both forms.
  const auto see = [&](const Model::LaunchSetRealNameView::Base& o, bool open, const char* close) {
    Seen s;
    // The error is read only when the result is not a success.
    s.code = o.IsOk() ? 0 : o.Error().StatusCode;
    s.open = open;
    s.closeTold = std::find(told.begin(), told.end(), close) != told.end();
    s.quitAsked = runtime.Engine().QuitRequested();
    seen.push_back(s);
  };

  VerifyRealNameView::Show();
  runtime.Frame();
  auto change = VerifyRealNameView::LaunchSetRealNameViewObservable().Subscribe(
      [&](const auto& o) { see(o, VerifyRealNameView::Instance() != nullptr, "close form 0"); });
  // Drops earlier entries, so that a close event found by the handler can only come from this
  // press.
  told.clear();
  VerifyRealNameView::Instance()->LogoutButton()->Press();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, 1002);
  EXPECT_TRUE(seen[0].open);
  EXPECT_FALSE(seen[0].closeTold);
  // The same facts after the press: the form is gone and the close event has been sent.
  EXPECT_FALSE(VerifyRealNameView::Instance());
  EXPECT_EQ(told.back(), "close form 0");
  runtime.Frame();

  VerifyRealNameView::Show();
  runtime.Frame();
  auto quit = VerifyRealNameView::LaunchSetRealNameViewObservable().Subscribe(
      [&](const auto& o) { see(o, VerifyRealNameView::Instance() != nullptr, "close form 0"); });
  VerifyRealNameView::Instance()->QuitButton()->Press();
  // The earlier subscription is still alive, yet only one entry is added: it hears nothing from
  // the newly opened form.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].code, 1003);
  // closeTold is not checked here, because the list still holds the close event of the form
  // before. What matters is that the request to quit came after the result.
  EXPECT_FALSE(seen[1].quitAsked);
  EXPECT_TRUE(runtime.Engine().QuitRequested());
  VerifyRealNameView::DoDestroy();
  runtime.Frame();

  Quillmarsh::RealName::Config::RealNameConfigManager::Instance().SetAllowSkipRealName(true);
  VerifyRealNameViewVietnam::Show();
  runtime.Frame();
  // Without this, entries from earlier steps could be taken for events of the skip.
  told.clear();
  auto skip =
      VerifyRealNameViewVietnam::LaunchSetRealNameViewObservable().Subscribe([&](const auto& o) {
        see(o, VerifyRealNameViewVietnam::Instance() != nullptr, "close form 1");
      });
  VerifyRealNameViewVietnam::Instance()->SkipButton()->Press();
  ASSERT_EQ(seen.size(), 3u);
  // Skipping is a success, so the code is 0 and the order is shown by the two flags below.
  EXPECT_EQ(seen[2].code, 0);
  EXPECT_TRUE(seen[2].open);
  EXPECT_FALSE(seen[2].closeTold);
  EXPECT_FALSE(VerifyRealNameViewVietnam::Instance());
}

// A view whose object is destroyed in this frame is going: the next `Show` in the same frame
// makes a new one, for the guide and for each of the other real-name views.
TEST_F(RealNameViewsTest, AViewDestroyedThisFrameIsNotTheOneThatShowGivesBack) {
  auto& guide = RealNameGuideView::Show();
  runtime.Frame();
  guide.Destroy();
  auto& nextGuide = RealNameGuideView::Show();
  EXPECT_NE(&nextGuide, &guide);
  // A handle instead of the reference, so that the check after the frame can tell whether the new
  // guide went away together with the old one.
  const qm::engine::Handle<RealNameGuideView> kept(nextGuide);
  runtime.Frame();
  ASSERT_TRUE(kept.TryGet());
  EXPECT_TRUE(kept.TryGet()->Owner().ActiveInHierarchy());
  // Hide only switches the guide's object off. The handle still finds it afterwards, which a
  // destroyed view would not allow.
  RealNameGuideView::Hide();
  EXPECT_FALSE(kept.TryGet()->Owner().ActiveSelf());

  auto& form = VerifyRealNameView::Show();
  runtime.Frame();
  form.Owner().Destroy();
  // Instance stops returning the form as soon as it is destroyed, before a frame has run.
  EXPECT_FALSE(VerifyRealNameView::Instance());
  auto& nextForm = VerifyRealNameView::Show();
  EXPECT_NE(&nextForm, &form);
  runtime.Frame();
  // The old form goes during this frame, and its going must not clear the instance that the new
  // one has set.
  EXPECT_EQ(VerifyRealNameView::Instance(), &nextForm);

  auto& vietnam = VerifyRealNameViewVietnam::Show();
  runtime.Frame();
  vietnam.Owner().Destroy();
  auto& nextVietnam = VerifyRealNameViewVietnam::Show();
  EXPECT_NE(&nextVietnam, &vietnam);
  runtime.Frame();
  EXPECT_EQ(VerifyRealNameViewVietnam::Instance(), &nextVietnam);

  // The dialog follows the same rule, though its Show takes a text and a mode.
  auto& dialog = AntiAddictionView::Show("a", true);
  runtime.Frame();
  dialog.Owner().Destroy();
  auto& nextDialog = AntiAddictionView::Show("b", true);
  EXPECT_NE(&nextDialog, &dialog);
  runtime.Frame();
  EXPECT_EQ(AntiAddictionView::Instance(), &nextDialog);
}

// Each form keeps its own open instance: the Vietnam form open is no China form.
TEST_F(RealNameViewsTest, TheTwoFormsAreToldApart) {
  // Kept to the end of the test, as is the second subscription, while both forms are open side by
  // side.
  auto s =
      VerifyRealNameViewVietnam::LaunchSetRealNameViewObservable().Subscribe([](const auto&) {});
  runtime.Frame();
  ASSERT_TRUE(VerifyRealNameViewVietnam::Instance());
  EXPECT_FALSE(VerifyRealNameView::Instance());
  auto c = VerifyRealNameView::LaunchSetRealNameViewObservable().Subscribe([](const auto&) {});
  runtime.Frame();
  ASSERT_TRUE(VerifyRealNameView::Instance());
  // Compares the objects the views sit on: two views on one shared object would be closed
  // together.
  EXPECT_NE(&VerifyRealNameView::Instance()->Owner(),
            &VerifyRealNameViewVietnam::Instance()->Owner());
  // Closing one form must leave the other open.
  VerifyRealNameView::DoDestroy();
  runtime.Frame();
  EXPECT_FALSE(VerifyRealNameView::Instance());
  EXPECT_TRUE(VerifyRealNameViewVietnam::Instance());
}

}  // namespace

namespace {

// The text of an outcome follows the app's current language, while a caller that names a language
// gets that one whatever the app is set to.
TEST_F(RealNameViewsTest, OutcomeTextsFollowTheAppsLanguageAndTheVietnamChecksReadVietnamese) {
  using Quillmarsh::RealName::Model::RealNameFailure;
  auto& localization = qm::engine::Localization::Current();
  localization.AddLanguage("Chinese", "zh");
  localization.AddLanguage("English", "en");
  ASSERT_TRUE(LoadRealNameTerms());
  auto& terms = Quillmarsh::Services::Accounts::Localize::Localization::Instance();
  // Connects the lookup to the loaded terms; the English text expected below comes from them and
  // not from the arguments.
  terms.Inject(std::make_shared<Quillmarsh::Services::Accounts::ConcreteLocalization>());
  const auto success = [] {
    // The second argument is the caller's own Chinese text, returned when the app runs in Chinese.
    return RealNameFailure::Localize("realname/set_realname_success", "设置实名信息成功");
  };
  // Each region keeps its own Chinese text where one term serves both.
  const auto pending = [] {
    return RealNameFailure::Localize("realname/set_realname_pending",
                                     "设置实名，实名信息正在校验中");
  };
  ASSERT_TRUE(localization.SetCurrentLanguage("English"));
  EXPECT_EQ(success(), "Identity verified");
  // The app is in English here, but the language named in the middle argument wins.
  EXPECT_EQ(RealNameFailure::Localize("realname/empty_name", "Vietnamese", "请填写有效的姓名"),
            "Vui lòng nhập họ và tên hợp lệ");
  ASSERT_TRUE(localization.SetCurrentLanguage("Chinese"));
  EXPECT_EQ(success(), "设置实名信息成功");
  // The exact text passed in comes back, so callers that share a term can each keep their own
  // Chinese wording.
  EXPECT_EQ(pending(), "设置实名，实名信息正在校验中");
}

}  // namespace

// The play-limit dialog and the Vietnam form as a player sees them, shaped by the host's text
// shaper in each language the terms have: every text fits the box it is drawn in. The pictures
// go to <build>/realname_screens/ for a look.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "accounts/localization.h"
#include "host/cairo_painter.h"
#include "host/pango_text_shaper.h"
#include "platform/engine/localization.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/settings/settings.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text.h"
#include "platform/ui/text_shaper.h"
#include "platform/ui/ui_system.h"
#include "realname/ui/anti_addiction_view.h"
#include "realname/ui/real_name_ui_fixture.h"
#include "realname/ui/real_name_ui_setup.h"
#include "realname/ui/verify_real_name_view_vietnam.h"
#include "sdk_foundation/ui/sdk_ui_types.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/engine_fixture.h"

namespace realname_test {
namespace {

using namespace Quillmarsh::RealName::UI;

// The longest refusal the China rules show.
constexpr const char* kChinaWindowText =
    "亲爱的玩家，您当前登录账号的实名信息为未成年人，根据国家新闻出版署《关于防止未成年人沉迷网络"
    "游戏工作的通知》与《关于进一步严格管理 "
    "切实防止未成年人沉迷网络游戏的通知》要求，目前已对您进行登录限制。未成年人只能在周五、周六、"
    "周日和法定节假日的20时至21时进行游戏，其他时间不可进行游戏。";
// Handed to the dialog as finished text, so it stays Vietnamese under each of the three interface
// languages.
constexpr const char* kVietnamDayLimit =
    "Bạn đã đạt giới hạn 180 phút một ngày chơi game, không thể tiếp tục trò chơi.";

// Joins the real text shaper, the UI, the loaded terms and a painter. The sizes checked and the
// pictures written come from the same shaper, so a text reported as cut can be looked up in its
// picture.
class DialogScreensTest : public ::testing::Test {
 protected:
  DialogScreensTest() {
    auto shaper = std::make_unique<qm::host::PangoTextShaper>();
    shaper_ = shaper.get();
    // Goes in before the UI and the scene are set up, so that what they create finds this shaper.
    // The move hands ownership to the runtime.
    runtime.Get().Set<qm::ui::TextShaperPort>(
        std::make_unique<qm::ui::TextShaperPort>(std::move(shaper)));
    // Skipping is allowed so that the Vietnam form shows its skip button and that label is
    // measured too.
    SetUpRealNameUi(
        runtime,
        R"({"id": "2", "distro": {"name": "cn", "realNameConfig": {"isAllowSkip": true}}})");
    auto& localization = qm::engine::Localization::Current();
    // The tests also select Vietnamese, which is not added by hand here; their assertion on
    // SetCurrentLanguage stops them if nothing has brought it in.
    localization.AddLanguage("Chinese", "zh");
    localization.AddLanguage("English", "en");
    EXPECT_TRUE(LoadRealNameTerms());
    // The SDK reads its terms through the accounts' localization, as the accounts facade sets up.
    auto& terms = Quillmarsh::Services::Accounts::Localize::Localization::Instance();
    terms.Inject(std::make_shared<Quillmarsh::Services::Accounts::ConcreteLocalization>());
    terms.InjectEvent();
    painter_ = std::make_unique<qm::host::CairoPainter>(qm::testing::SourceFolder() / "resources",
                                                        *shaper_);
    std::filesystem::create_directories(folder_);
  }

  // Runs three frames before it takes the draw list, so a window opened just before has been laid
  // out. The tests measure after this call for the same reason. The picture has the 720 x 1280
  // size that SetUpRealNameUi gives the screen, and a sprite the painter cannot find fails the
  // test.
  void Shoot(const std::string& name) {
    runtime.Frames(3);
    qm::ui::DrawList list;
    qm::ui::UiSystem::Current().BuildDrawList(list);
    painter_->WritePng(list, 720, 1280, folder_ / (name + ".png"), {1, 1, 1, 1});
    EXPECT_TRUE(painter_->MissingSprites().empty());
  }

  // The text's lines, shaped at its width, fit its height; a one-line caption fits its width.
  static void ExpectFits(qm::ui::Text* text, const std::string& what) {
    ASSERT_NE(text, nullptr) << what;
    // A hidden or empty text draws nothing, so it has no box to overflow.
    if (!text->Owner().ActiveInHierarchy() || text->GetText().empty()) return;
    const auto* box = qm::ui::RectOf(text->Owner());
    // Half a unit is left for rounding: in a box 40 high, a text of 40.4 passes and one of 40.6
    // fails.
    EXPECT_LE(text->PreferredHeight(), box->Height() + 0.5f)
        << what << " is cut: \"" << text->GetText() << "\"";
  }

  // Declared before the painter and so destroyed after it: the painter is built on a shaper that
  // this runtime owns.
  qm::testing::EngineRuntime runtime;
  // Borrowed from the port in the runtime; never deleted here.
  qm::host::PangoTextShaper* shaper_ = nullptr;
  std::unique_ptr<qm::host::CairoPainter> painter_;
  std::filesystem::path folder_ = std::filesystem::path(QM_BINARY_DIR) / "realname_screens";
};

TEST_F(DialogScreensTest, ThePlayLimitDialogFitsItsTextsInEachLanguageAndMode) {
  const struct {
    const char* name;
    const char* text;
    // True for a notice with a confirm button, false for a refusal with quit and log-out buttons.
    bool notice;
  } cases[] = {
      {"china_refusal", kChinaWindowText, false},
      {"vietnam_day_limit", kVietnamDayLimit, false},
      {"notice", "本月剩余可充值额度为 20 元。", true},
  };
  for (const auto& c : cases) {
    for (const char* language : {"Chinese", "English", "Vietnamese"}) {
      SCOPED_TRACE(std::string(c.name) + " " + language);
      ASSERT_TRUE(qm::engine::Localization::Current().SetCurrentLanguage(language));
      // No pass closes the dialog, so from the second one on Show reuses the open dialog and has
      // to refresh its text, buttons and captions for the new case and language.
      auto& dialog = AntiAddictionView::Show(c.text, c.notice);
      Shoot(std::string("play_limit_") + c.name + "_" + language);
      ExpectFits(dialog.DescText(), "the description");
      for (auto* button : {dialog.QuitButton(), dialog.LogoutButton(), dialog.ConfirmButton()}) {
        ASSERT_NE(button, nullptr);
        // The buttons of the other mode exist but are hidden.
        if (!button->Owner().ActiveInHierarchy()) continue;
        auto* label = button->Owner().Find("Text (TMP)");
        ASSERT_NE(label, nullptr);
        auto* caption = label->GetComponent<qm::ui::Text>();
        ExpectFits(caption, "a button's caption");
        // Height alone would let a caption pass that wraps onto a second line, so its unwrapped
        // width is also held against the button itself.
        EXPECT_LE(caption->PreferredWidth(), qm::ui::RectOf(button->Owner())->Width())
            << caption->GetText();
      }
      EXPECT_EQ(dialog.ConfirmButton()->Owner().ActiveInHierarchy(), c.notice);
    }
  }
}

TEST_F(DialogScreensTest, TheVietnamFormsLabelsFitInEachLanguage) {
  for (const char* language : {"Chinese", "English", "Vietnamese"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(qm::engine::Localization::Current().SetCurrentLanguage(language));
    // Subscribing is what opens the form; the results do not matter here.
    auto s =
        VerifyRealNameViewVietnam::LaunchSetRealNameViewObservable().Subscribe([](const auto&) {});
    Shoot(std::string("vietnam_form_") + language);
    auto& form = VerifyRealNameViewVietnam::Instance()->Owner();
    for (auto* text : form.GetComponentsInChildren<qm::ui::Text>())
      ExpectFits(text, text->Owner().Path());
    // Closes the form so that the next pass builds a new one in its own language; the frame lets
    // the old object go first.
    VerifyRealNameViewVietnam::DoDestroy();
    runtime.Frame();
  }
}

}  // namespace
}  // namespace realname_test

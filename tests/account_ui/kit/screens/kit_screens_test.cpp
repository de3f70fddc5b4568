// Paints the dialog, the toast and the loading overlay in Chinese, English and Vietnamese on a
// landscape and a portrait phone through the host's painter, into PNG files under the build
// folder's "screenshots/account_ui". Each pop-up must lie on the screen, its texts and buttons
// inside its card, and every text must have its glyphs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "account_ui/kit/account_ui_terms.h"
#include "account_ui/kit/kit_fixture.h"
#include "account_ui/kit/phone_code_selector_component.h"
#include "account_ui/kit/ui_temp_msg.h"
#include "account_ui/kit/ui_util.h"
#include "accounts/localization.h"
#include "host/cairo_painter.h"
#include "host/pango_text_shaper.h"
#include "platform/engine/localization.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/text_shaper.h"

namespace Quillmarsh::Services::Accounts::Utils::UI::testing {
namespace {

// One row carries everything a test shows in one language. `language` ends up in picture and test
// names, while `languageName` is the name handed to SetCurrentLanguage.
struct Texts {
  const char* language;
  const char* languageName;
  const char* title;
  const char* content;
  const char* longContent;
  const char* agree;
  const char* disagree;
  const char* toast;
};

// The position of a row is the test's second parameter, and kLanguages in PhoneCodePicker is
// indexed by the same number. A new row therefore needs its index in the Values list at the end
// and an entry at the same place in kLanguages.
constexpr Texts kTexts[] = {
    {"zh", "Chinese", "确认手机号码", "我们将发送验证码短信到这个号码  +86 13800138000",
     "该账号未注册，请注册后重新登录。注册只需要一个手机号码和一个验证码，完成后即可返回登录页面。",
     "确定", "取消", "验证码已发送"},
    {"en", "English", "Confirm phone number", "We will text a code to +86 13800138000",
     "This account is not registered yet. Sign up with a phone number and a code, then come back "
     "to the login page.",
     "OK", "Cancel", "The code has been sent"},
    {"vi", "Vietnamese", "Xác nhận số điện thoại",
     "Chúng tôi sẽ gửi mã xác minh đến số +84 912345678",
     "Tài khoản này chưa được đăng ký. Hãy đăng ký bằng số điện thoại và mã xác minh, sau đó quay "
     "lại trang đăng nhập.",
     "Đồng ý", "Hủy", "Đã gửi mã xác minh"},
};

// Each edge may stick out by half a unit, which absorbs rounding in the layout. Against a screen
// 750 wide, a right edge at 750.4 still passes and one at 750.6 fails.
bool Inside(const qm::ui::Rect& inner, const qm::ui::Rect& outer) {
  constexpr float kSlack = 0.5f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.Right() <= outer.Right() + kSlack && inner.Bottom() <= outer.Bottom() + kSlack;
}

// An empty path means the root itself. A missing node is reported as a failure but yields a
// default rectangle, so the test goes on to its other checks instead of dereferencing null. The
// node must have a rect transform, because the result of RectOf is dereferenced.
qm::ui::Rect ScreenRectOf(const qm::engine::GameObject& root, std::string_view path) {
  auto* node = path.empty() ? &root : root.Find(path);
  EXPECT_NE(node, nullptr) << path;
  return node ? qm::ui::RectOf(*node)->ScreenRect() : qm::ui::Rect{};
}

// The parameter is a pair: the screen's width and height, then an index into kTexts. A test body
// shows something, calls Shot to lay it out and paint it, and only then measures it, because the
// rectangles are settled by the frames that Shot runs.
class KitScreens : public KitTest,
                   public ::testing::WithParamInterface<std::tuple<std::pair<int, int>, int>> {
 protected:
  // The shaper is registered through the base's callback because this class's own members do not
  // exist yet while KitTest is being constructed. The body then fetches it back from the runtime.
  KitScreens()
      : KitTest([](qm::Runtime& runtime) {
          runtime.Set<qm::ui::TextShaperPort>(std::make_unique<qm::ui::TextShaperPort>(
              std::make_unique<qm::host::PangoTextShaper>()));
        }) {
    auto& runtime = runtime_.Get();
    // The port owns the shaper and this is a plain pointer to it. The cast is to a reference, so a
    // port that held another kind of shaper would throw here rather than leave a null for Shot to
    // meet.
    shaper_ =
        &dynamic_cast<qm::host::PangoTextShaper&>(*runtime.Get<qm::ui::TextShaperPort>().shaper);
    painter_ = std::make_unique<qm::host::CairoPainter>(qm::testing::SourceFolder() / "resources",
                                                        *shaper_);
    const auto [width, height] = Size();
    SetScreen(width, height,
              width > height ? qm::engine::ScreenOrientation::LandscapeLeft
                             : qm::engine::ScreenOrientation::Portrait);
    // In portrait the safe area is 60 shorter than the screen, so 750 by 1334 gives 750 by 1274.
    // In landscape it covers the whole screen.
    runtime_.Device().SetSafeArea({0, 0, float(width), float(height - (width > height ? 0 : 60))});
    folder_ = qm::testing::BinaryFolder() / "screenshots" / "account_ui";
    // All tests write into this one folder. Creating a folder that already exists is not an error,
    // so the order of the tests does not matter.
    std::filesystem::create_directories(folder_);
    // The window's own labels (the dialog's buttons, say) in the player's language.
    Localize::Localization::Instance().Inject(std::make_shared<Accounts::ConcreteLocalization>());
    // Googletest's ASSERT macros cannot be used in a constructor, so a failed load is recorded
    // here and the test still runs.
    EXPECT_TRUE(LoadAccountUiTerms());
    qm::engine::Localization::Current().SetCurrentLanguage(T().languageName);
  }

  std::pair<int, int> Size() const { return std::get<0>(GetParam()); }
  const Texts& T() const { return kTexts[std::get<1>(GetParam())]; }

  // Paints the current screen and checks the result. The size and language in the file name keep
  // the parameter sets apart: "dialog" in English on the portrait phone becomes
  // dialog_en_750x1334.png.
  void Shot(const std::string& name) {
    // What was just shown needs frames to be laid out before the draw list is built from it.
    runtime_.Frames(2);
    qm::ui::DrawList list;
    qm::ui::UiSystem::Current().BuildDrawList(list);
    const auto [width, height] = Size();
    const auto file = folder_ / (name + "_" + T().language + "_" + std::to_string(width) + "x" +
                                 std::to_string(height) + ".png");
    painter_->WritePng(list, width, height, file, *qm::ui::Color::Parse("#EEF1F6"));
    // This is only a coarse floor on the size and says nothing about what the picture shows. If
    // the file was not written at all, file_size throws and the test ends there.
    EXPECT_GT(std::filesystem::file_size(file), 1000u) << file;
    EXPECT_TRUE(painter_->MissingSprites().empty());
    for (auto* text : runtime_.Engine().FindObjectsOfType<qm::ui::Text>())
      EXPECT_TRUE(shaper_->Covers(text->GetText())) << text->GetText();
  }

  qm::ui::Rect Screen() const {
    const auto [width, height] = Size();
    return {0, 0, float(width), float(height)};
  }

  // Call it after Shot, when the layout has run. The card is measured against the screen and its
  // parts against the card, with the buttons checked as the one group "Btns".
  void ExpectDialogFits(UIWindowDialog& dialog) {
    const auto& root = dialog.Owner();
    const auto card = ScreenRectOf(root, "DialogContent");
    EXPECT_TRUE(Inside(card, Screen()));
    for (const auto* path : {"DialogContent/Title", "DialogContent/Content", "DialogContent/Btns"})
      EXPECT_TRUE(Inside(ScreenRectOf(root, path), card)) << path;
    // The message fits its box: its preferred height is no more than what it was given.
    auto* content = dialog.ContentText();
    // One unit of slack for rounding: in a box 100 high, a preferred height of 101 passes and
    // 101.5 fails.
    EXPECT_LE(content->PreferredHeight(), content->Rect().Rect().height + 1);
  }

  qm::host::PangoTextShaper* shaper_ = nullptr;
  std::unique_ptr<qm::host::CairoPainter> painter_;
  std::filesystem::path folder_;
};

TEST_P(KitScreens, Dialog) {
  // Both buttons get a label in the tested language and an empty action, since neither is pressed
  // here.
  auto& dialog = UiUtil::ShowDialogWindow(&Canvas(), T().title, T().content, {T().agree, {}},
                                          {T().disagree, {}});
  Shot("dialog");
  ExpectDialogFits(dialog);
}

TEST_P(KitScreens, DialogWithLongTextAndOneButton) {
  // No labels are passed, so the button that remains shows the window's own label. This is the
  // case that relies on the localization injected by the constructor.
  auto& dialog = UiUtil::ShowDialogWindow(&Canvas(), T().title, T().longContent, {}, {},
                                          UIWindowDialog::DialogOption::OnlyAgreeBtn);
  Shot("dialog_one_button");
  ExpectDialogFits(dialog);
  EXPECT_FALSE(dialog.DisAgree()->Owner().ActiveSelf());
}

TEST_P(KitScreens, ToastAndOverlay) {
  auto& toast = UITempMsg::ShowTmpMsg(&Canvas(), T().toast, 4);
  UiUtil::ShowLoadingWindow(&Canvas(), -1);
  // The picture is taken at 0.5, well within the 4 that the toast was given, so toast and overlay
  // are on the screen together.
  RunFor(0.5);
  Shot("toast_loading");
  EXPECT_TRUE(Inside(ScreenRectOf(toast.Owner(), "Bg"), Screen()));
  // The overlay is found by its object name under the canvas. The assertion after it must stop the
  // test on null, because the pointer is dereferenced next.
  auto* overlay = canvas_->FindChild("ui_loading");
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(Inside(ScreenRectOf(*overlay, "Card"), Screen()));
}

TEST_P(KitScreens, PhoneCodePicker) {
  static const char* kLanguages[] = {"Chinese", "English", "Vietnamese"};
  auto& stored = qm::ui::TemplateLoader::Current().LoadText(
      R"(<template><node name="Form"><RectTransform sizeDelta="600,420"/>
           <Image color="$color.surface" radius="$radius.card"/>
           <node name="Phone"><RectTransform sizeDelta="520,72" anchoredPosition="0,130"/>
             <include src="ui/fragments/input_field" name="Field">
               <RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="0,0"/>
               <set path="Text Area"><RectTransform sizeDelta="-170,0" anchoredPosition="63,0"/></set>
             </include>
             <include src="AccountSdkPrefabs/fragments/pick" name="PhoneCodeSelector"/>
           </node>
         </node></template>)",
      "picker_form");
  // The loaded template is only the source. The copy placed on the canvas is the one shown, so
  // every lookup below starts from `form`.
  auto& form = qm::engine::Instantiate(stored, canvas_);
  auto& picker =
      *form.Find("Phone/PhoneCodeSelector")->GetComponent<Sdk::UI::PhoneCodeSelectorComponent>();
  form.Find("Phone/Field")->GetComponent<qm::ui::InputField>()->SetText("912345678");
  picker.UseDefaultInitliaze();
  picker.SetTipsLanguage(kLanguages[std::get<1>(GetParam())]);
  // The picker starts during these frames and must have done so before its list is opened.
  runtime_.Frames(2);
  picker.OpenSecondLevelView();
  Shot("phone_code_picker");
  const auto list = ScreenRectOf(*picker.SecondLevelView(), "");
  EXPECT_TRUE(Inside(list, Screen()));
  // Every country must have a shown row inside the list's own rectangle, without scrolling. A
  // country added beyond what the list can show at once fails here.
  for (int i = 0; i < picker.ItemCountFunc(); ++i) {
    auto* row = picker.List()->ShownItem(i);
    ASSERT_NE(row, nullptr) << i;
    EXPECT_TRUE(Inside(row->ScreenRect(), list)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, KitScreens,
                         ::testing::Combine(::testing::Values(std::pair{1334, 750},
                                                              std::pair{750, 1334}),
                                            ::testing::Values(0, 1, 2)),
                         [](const auto& info) {
                           // Builds names such as 1334x750_zh. Googletest accepts only letters,
                           // digits and underscores here and needs each name to be unique, so
                           // kTexts codes must keep to that.
                           const auto size = std::get<0>(info.param);
                           return std::to_string(size.first) + "x" + std::to_string(size.second) +
                                  "_" + kTexts[std::get<1>(info.param)].language;
                         });

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Utils::UI::testing

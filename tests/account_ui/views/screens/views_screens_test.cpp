// Paints the login window's views in Chinese, English and Vietnamese on a landscape and a
// portrait phone through the host's painter, into PNG files under the build folder's
// "screenshots/account_ui". Each view must lie on the screen with its fields and buttons inside
// its card, and every text must have its glyphs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "account_ui/account_sdk_ui_facade.h"
#include "account_ui/views/account_change_password_view.h"
#include "account_ui/views/account_information_view.h"
#include "account_ui/views/account_login_view.h"
#include "account_ui/views/change_email_view.h"
#include "account_ui/views/cloud_save_info_view.h"
#include "account_ui/views/common_phone_verify_view.h"
#include "account_ui/views/email_login_registe_view.h"
#include "account_ui/views/phone_registe_view.h"
#include "account_ui/views/views_fixture.h"
#include "host/cairo_painter.h"
#include "host/pango_text_shaper.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/text.h"
#include "platform/ui/text_shaper.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::testing {
namespace {

// The suite's second parameter is an index into this table, so a new language also needs its index
// in the instantiation at the end. The names go into test names too, which googletest limits to
// letters, digits and underscores.
constexpr const char* kLanguages[] = {"Chinese", "English", "Vietnamese"};

// Allows half a unit on each side for rounding in the layout: with the outer edge at 10, an inner
// edge at 9.6 passes and one at 9.4 fails.
bool Inside(const qm::ui::Rect& inner, const qm::ui::Rect& outer) {
  constexpr float kSlack = 0.5f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.Right() <= outer.Right() + kSlack && inner.Bottom() <= outer.Bottom() + kSlack;
}

// The parameter pairs a screen size with a language index. The constructor sets the stage for that
// pair, a test builds its view and brings it to a state, Shot paints and checks the texts, and
// ExpectInside checks the places of the nodes.
class ViewsScreens : public ViewsTest,
                     public ::testing::WithParamInterface<std::tuple<std::pair<int, int>, int>> {
 protected:
  ViewsScreens() {
    // The real shaper is put in before any view is built, so the layout measures text with the
    // same shaper that the painter draws with.
    runtime.Get().Set<qm::ui::TextShaperPort>(
        std::make_unique<qm::ui::TextShaperPort>(std::make_unique<qm::host::PangoTextShaper>()));
    // The port owns the shaper and this pointer only borrows it, so the port must not be replaced
    // while the fixture is in use. The cast throws if the port holds some other shaper.
    shaper_ = &dynamic_cast<qm::host::PangoTextShaper&>(
        *runtime.Get().Get<qm::ui::TextShaperPort>().shaper);
    painter_ = std::make_unique<qm::host::CairoPainter>(qm::testing::SourceFolder() / "resources",
                                                        *shaper_);
    const auto [width, height] = Size();
    runtime.Device().SetScreen({width, height});
    // 1334 by 750 counts as landscape and 750 by 1334 as portrait.
    runtime.Device().SetOrientation(width > height ? qm::engine::ScreenOrientation::LandscapeLeft
                                                   : qm::engine::ScreenOrientation::Portrait);
    // The interface system is given the size as well as the device, since the layout and the
    // rectangles compared below are its own.
    qm::ui::UiSystem::Current().SetScreenSize(float(width), float(height));
    // Chosen before the tests build their views, so that these come up in this language from the
    // start.
    qm::engine::Localization::Current().SetCurrentLanguage(Language());
    folder_ = qm::testing::BinaryFolder() / "screenshots" / "account_ui";
    std::filesystem::create_directories(folder_);
    // The login window's backdrop.
    auto& stored = qm::ui::TemplateLoader::Current().LoadText(
        R"(<template><node name="Backdrop"><RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="0,0"/>)"
        R"(<Image color="$color.scrim"/></node></template>)",
        "backdrop");
    // Goes onto the canvas before the view that a test adds, so it lies behind that view.
    qm::engine::Instantiate(stored, canvas);
  }

  std::pair<int, int> Size() const { return std::get<0>(GetParam()); }
  std::string Language() const { return kLanguages[std::get<1>(GetParam())]; }

  // Paints the current state into one file and checks every text found. A name must be used once
  // per test, because size and language are the same within a test and a second shot would
  // overwrite the first.
  void Shot(const std::string& name) {
    // Lets changes made just before the call reach the layout, so callers need not run frames of
    // their own.
    runtime.Frames(2);
    qm::ui::DrawList list;
    qm::ui::UiSystem::Current().BuildDrawList(list);
    const auto [width, height] = Size();
    // For example `change_email_Chinese_1334x750.png`, so the runs of one test keep their pictures
    // apart.
    const auto file = folder_ / (name + "_" + Language() + "_" + std::to_string(width) + "x" +
                                 std::to_string(height) + ".png");
    painter_->WritePng(list, width, height, file, *qm::ui::Color::Parse("#EEF1F6"));
    // A picture that failed or came out next to empty would be smaller than this.
    EXPECT_GT(std::filesystem::file_size(file), 1000u) << file;
    EXPECT_TRUE(painter_->MissingSprites().empty());
    // Goes through the texts of the whole engine and not just those of the view under test, so
    // leftovers of an earlier view would be checked too. Glyph cover is checked before the test
    // for being shown, so a text found while hidden needs its glyphs as well.
    for (auto* text : runtime.Engine().FindObjectsOfType<qm::ui::Text>()) {
      EXPECT_TRUE(shaper_->Covers(text->GetText())) << text->GetText();
      // Nothing drawn runs past its box: one-line texts by width, wrapped ones by height.
      if (text->Owner().ActiveInHierarchy() && !text->GetText().empty()) {
        // A wrapped text grows downwards, so its height is held against its box; a text on one
        // line grows sideways, so its width is. The one unit on top takes up rounding.
        if (text->HorizontalOverflow() == qm::ui::HorizontalWrapMode::Wrap) {
          EXPECT_LE(text->PreferredHeight(), text->Rect().Rect().height + 1) << text->GetText();
        } else {
          EXPECT_LE(text->PreferredWidth(), text->Rect().Rect().width + 1) << text->GetText();
        }
      }
    }
  }

  qm::ui::Rect Screen() const {
    const auto [width, height] = Size();
    return {0, 0, float(width), float(height)};
  }

  // The root's rectangle serves as the card. It must lie on the screen and each named node within
  // it, so a node that passes is on the screen too, apart from the slack.
  void ExpectInside(const qm::engine::GameObject& root, std::initializer_list<const char*> paths) {
    const auto card = qm::ui::RectOf(root)->ScreenRect();
    EXPECT_TRUE(Inside(card, Screen()));
    for (const auto* path : paths) {
      auto* node = root.Find(path);
      // Being in a helper, this leaves only the helper: the remaining paths go unchecked, but the
      // test that called it goes on.
      ASSERT_NE(node, nullptr) << path;
      EXPECT_TRUE(Inside(qm::ui::RectOf(*node)->ScreenRect(), card)) << path;
    }
  }

  // Borrowed from the port set in the constructor; the painter was built with the same shaper.
  qm::host::PangoTextShaper* shaper_ = nullptr;
  std::unique_ptr<qm::host::CairoPainter> painter_;
  std::filesystem::path folder_;
};

TEST_P(ViewsScreens, ChangeEmail) {
  SignIn();
  // Written straight into the signed-in state before the view is shown, so that the page has an
  // address to work with.
  manager->State->User->Email = "player@example.com";
  auto& view = *qm::engine::Templates::Current()
                    .Instantiate("AccountSdkPrefabs/ChangeEmailView", canvas)
                    .GetComponent<ChangeEmailView>();
  view.HideView({});
  view.ShowView({});
  view.NewEmail()->SetText("new.player@example.com");
  Shot("change_email");
  const std::string content = "EmailLoginRegisteContent/Content/";
  ExpectInside(view.Owner(),
               {"Title/Text", "Title/ExitBtn", "EmailLoginRegisteContent/Content/EmailInputField",
                "EmailLoginRegisteContent/Content/PasswordInputField",
                "EmailLoginRegisteContent/Content/VerificationCodeContent/SendVerificationCodeBtn",
                "EmailLoginRegisteContent/Content/ChangeEmailBtn"});

  // Waiting for a resend: the button greys and counts.
  Utils::CommonUiUtil::SetWaitSmsText(60);
  // Time passes before the second shot, so it shows the button with the wait under way and puts
  // its changed label through the width check.
  runtime.Frames(70);
  Shot("change_email_waiting");
}

TEST_P(ViewsScreens, ChangePassword) {
  Boot(Accounts::testing::WithGrants(
      R"([{"type": "Password", "allowLogin": 2, "allowRegister": {"accountType": 2}}])"));
  auto& view = *qm::engine::Templates::Current()
                    .Instantiate("AccountSdkPrefabs/AccountChangePasswordView", canvas)
                    .GetComponent<AccountChangePasswordView>();
  view.HideView({});
  // The options travel as one `std::any`: the account, its kind and the area code. A phone gives
  // its number without the code, which comes separately as `84`; an e-mail address has none.
  view.ShowView({std::any(
      AccountChangePasswordOptions{"912345678", ZaraDuz::Config::UniversalSdkType::Phone, "84"})});
  view.Password()->SetText("abc12345");
  Shot("change_password_phone");
  ExpectInside(view.Owner(), {"Title/Text", "Title/ExitBtn", "Content/AccountInputField",
                              "Content/SendSmsContent/SendSmsBtn", "Content/PasswordContent/NotSee",
                              "Content/ConfirmChangePasswordBtn"});
  // The same password is painted masked and then plain, so both forms go through the overflow
  // check.
  view.ClickPasswordNotSeeBtn();
  Shot("change_password_phone_revealed");

  // The same view is hidden and shown with other options, so anything left over from the phone
  // form would turn up in the e-mail picture.
  view.HideView({});
  view.ShowView({std::any(AccountChangePasswordOptions{
      "player@example.com", ZaraDuz::Config::UniversalSdkType::Email, std::nullopt})});
  Shot("change_password_email");
  // A shorter list than for the phone, which also names the code button and the reveal button.
  ExpectInside(view.Owner(), {"Content/AccountInputField", "Content/ConfirmChangePasswordBtn"});
}

TEST_P(ViewsScreens, PhoneVerify) {
  SignIn();
  auto& view = *qm::engine::Templates::Current()
                    .Instantiate("AccountSdkPrefabs/CommonPhoneVerifyView", canvas)
                    .GetComponent<CommonPhoneVerifyView>();
  view.HideView({});
  // Picks the image that the title shows, which is why `Title/BindPhoneImage` is among the nodes
  // checked below.
  view.SetTitleGa(view.BindPhoneImageGa());
  // A missing term gives an empty text here and does not stop the test. Both calls come before the
  // view is shown.
  view.SetTitleText(
          qm::engine::Localization::Current().Translate("cloudsave/bind_phone").value_or(""))
      .SetGuideText(qm::engine::Localization::Current()
                        .Translate("cloudsave/quillmarsh_account_info")
                        .value_or(""));
  view.ShowView({});
  view.PhoneNumber()->SetText("912345678");
  Shot("phone_verify");
  ExpectInside(view.Owner(), {"Title/Text", "Title/ExitBtn", "Title/BindPhoneImage",
                              "Content/PhoneNumberInputField", "Content/PhoneCodeSelector",
                              "Content/SmsContent/SendSmsBtn", "Content/PasswordInputField",
                              "Content/GuideText", "Content/VerifySmsCodeBtn"});
  // Without the password field the card closes up.
  view.Password()->Owner().SetActive(false);
  view.SetDirectClose({});
  // The frames run inside Shot let the layout close the gap left by the hidden field before the
  // picture is painted.
  Shot("phone_verify_no_password");
}

TEST_P(ViewsScreens, PhoneRegiste) {
  Boot(
      R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "showPrivacyPolicy": 0, "grantTypes": [)"
      R"({"type": "Password", "allowLogin": 2, "allowRegister": {"accountType": 1}}]}})");
  auto& view = *qm::engine::Templates::Current()
                    .Instantiate("AccountSdkPrefabs/PhoneRegisteView", canvas)
                    .GetComponent<PhoneRegisteView>();
  view.HideView({});
  view.ShowView({});
  view.PhoneNumber()->SetText("13800138000");
  Shot("phone_registe_step1");
  // The consent row is in this list because the configuration above asks for it with
  // `showPrivacyPolicy` 0.
  ExpectInside(
      view.Owner(),
      {"Title/Text", "TwoStepRegiste/Step1/StepText", "TwoStepRegiste/Step1/PhoneNumberInputField",
       "TwoStepRegiste/Step1/SendSmsBtn", "TwoStepRegiste/Step1/PrivacyTog",
       "TwoStepRegiste/Step1/PrivacyTog/Button", "TwoStepRegiste/Step1/ConfirmSmsBtn"});
  // Jumps to step 2 without a code check, since only the look of the page matters here.
  view.SetStep(PhoneRegisteView::TwoStep::SetPassword);
  view.Password()->SetText("abc12345");
  view.ConfirmPassword()->SetText("abc1234");
  // Raises the marks directly in place of a press on the button. The shot follows at once, because
  // it should catch them while they are up.
  Utils::CloudSaveUiUtil::OnPasswordDiffAction();
  Shot("phone_registe_step2_mismatch");
  ExpectInside(view.Owner(),
               {"TwoStepRegiste/Step2/GuideText", "TwoStepRegiste/Step2/SetPasswordBtn"});
}

TEST_P(ViewsScreens, AccountLogin) {
  // Here `extra` stands in front of the grant list, so when it is not empty it must end with a
  // comma.
  const auto distro = [](int login, const char* extra) {
    return std::string(R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", )") + extra +
           R"("grantTypes": [{"type": "Password", "allowLogin": )" + std::to_string(login) +
           R"(, "allowRegister": {"accountType": 2}}]}})";
  };
  Boot(distro(2, R"("showPrivacyPolicy": 0, "profiles": {"password": {"editable": "Always"}}, )"));
  // Saved before the view is built, with two phone numbers and one e-mail address, so that the
  // list opened below has entries to draw.
  core->Cache()->SetUsedAccounts({"+86 13800138000", "player@example.com", "+84 912345678"});
  // A pointer and not a reference, because it is set to a second view further down.
  auto* view = &*qm::engine::Templates::Current()
                     .Instantiate("AccountSdkPrefabs/AccountLoginView", canvas)
                     .GetComponent<AccountLoginView>();
  view->HideView({});
  view->ShowView({});
  view->Password()->SetText("reedBed42");
  Shot("account_login_phone");
  const std::initializer_list<const char*> parts = {"Title/Text",
                                                    "Title/ExitBtn",
                                                    "AccountLoginContent/AccountContent",
                                                    "AccountLoginContent/PasswordContent",
                                                    "AccountLoginContent/LoginBtn",
                                                    "AccountLoginContent/PrivacyTog/Button",
                                                    "SundryContent/GotoPhoneRegisteViewBtn",
                                                    "SundryContent/GotoChangePasswordViewBtn"};
  ExpectInside(view->Owner(), parts);
  ExpectInside(view->Owner(), {"AccountLoginContent/LoginWayContent"});
  // The list is opened for its own picture and closed again before the e-mail tab is chosen, so it
  // does not cover the next shot.
  view->PhoneDropdown()->Control()->Show();
  Shot("account_login_saved_accounts");
  view->PhoneDropdown()->Control()->Hide();
  view->OnSelectEmail();
  Shot("account_login_email");
  ExpectInside(view->Owner(), {"AccountLoginContent/EmailContent"});
  // The first view must be gone before the second boot, or its texts and nodes would be in the
  // later picture and checks.
  view->Owner().Destroy();
  runtime.Frame();

  // One kind of account: no tabs, the shorter card.
  Boot(distro(1, ""));
  view = &*qm::engine::Templates::Current()
               .Instantiate("AccountSdkPrefabs/AccountLoginView", canvas)
               .GetComponent<AccountLoginView>();
  view->HideView({});
  view->ShowView({});
  Shot("account_login_single");
  // This configuration has neither the privacy setting nor the password profile, so the list
  // leaves out the consent row and the button for changing the password.
  ExpectInside(
      view->Owner(),
      {"Title/Text", "AccountLoginContent/AccountContent", "AccountLoginContent/PasswordContent",
       "AccountLoginContent/LoginBtn", "SundryContent/GotoPhoneRegisteViewBtn"});
}

TEST_P(ViewsScreens, EmailLoginRegiste) {
  Boot(
      R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "showPrivacyPolicy": 0, "profiles": {"password": {"editable": "Always"}, "vn_logo": {"required": true}}, "grantTypes": [)"
      R"({"type": "Password", "allowLogin": 0, "allowRegister": {"accountType": 0}}]}})");
  // Stored before the view is built, as it is what the login page can offer on opening.
  core->Cache()->SetUsedAccounts({"player@example.com"});
  auto& view = *qm::engine::Templates::Current()
                    .Instantiate("AccountSdkPrefabs/EmailLoginRegisteView", canvas)
                    .GetComponent<EmailLoginRegisteView>();
  view.HideView({});
  view.ShowView({});
  view.LoginPassword()->SetText("reedBed42");
  Shot("email_login");
  const std::string login = "EmailLoginRegisteContent/LoginView/";
  const std::string registe = "EmailLoginRegisteContent/RegisteView/";
  // The paths are joined at run time, while ExpectInside takes plain character pointers, so they
  // are passed one by one. The list lives until the loop ends, which keeps each `c_str()` valid
  // during its call.
  for (const auto& path :
       {login + "LoginEmailInputField", login + "LoginPasswordInputField", login + "RegisteViewBtn",
        login + "GotoChangePasswordBtn", login + "LoginBtn", login + "PrivacyTog/Button"}) {
    ExpectInside(view.Owner(), {path.c_str()});
  }
  ExpectInside(view.Owner(), {"Title/Text", "Title/ExitBtn", "Title/vn_cp_icon"});
  view.ClickRegisteViewBtn1();
  view.RegisteEmail()->SetText("new@player.cn");
  view.RegistePassword()->SetText("reedBed42");
  // One character short of the password above, so the marks raised below match what the fields
  // hold.
  view.RegisteConfirmPassword()->SetText("reedBed4");
  // Shows the hint as a held info button would, so that one picture has the hint and the mismatch
  // marks together, the fullest state of this page.
  view.ExplainTextLongTouchAction(true);
  Utils::CloudSaveUiUtil::OnPasswordDiffAction();
  Shot("email_registe_mismatch_hint");
  for (const auto& path :
       {registe + "RegisteEmailContent/Explain", registe + "RegistePasswordContent",
        registe + "RegisteConfirmPasswordInputField", registe + "RegisteBtn",
        registe + "PrivacyTog/Button"}) {
    ExpectInside(view.Owner(), {path.c_str()});
  }
}

TEST_P(ViewsScreens, LoginWindow) {
  Boot(
      R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "showPrivacyPolicy": 0, "grantTypes": [)"
      R"({"type": "Password", "allowLogin": 2, "allowRegister": {"accountType": 1}}]}})");
  // The window comes from its own accessor and is not built from a prefab by the test, so the
  // login view is checked as the window itself places it.
  auto& window = AccountSdkUIFacade::GetAccountSdkUIFacade();
  window.ShowView({});
  window.ShowPasswordLoginUI();
  Shot("login_window");
  // The login view counts as one node here: it must fit into the window, while its own parts are
  // checked in AccountLogin.
  ExpectInside(window.Owner(), {"CloudSaveInfoBtn", "AccountInformationBtn", "AccountLoginView"});
}

TEST_P(ViewsScreens, AccountPage) {
  Boot(
      R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "profiles": {"phone": {"editable": "Always"}, "email": {"editable": "Always"}}, "grantTypes": [)"
      R"({"type": "Password", "allowLogin": 2, "allowRegister": {"accountType": 2}}]}})");
  // The login needs the manager made ready by the boot, and the address is then set by hand before
  // the page is shown.
  manager->Login(ZaraDuz::Config::UniversalSdkType::Email, ParsedReply());
  manager->State->User->Email = "player@example.com";
  auto& page = *qm::engine::Templates::Current()
                    .Instantiate("AccountSdkPrefabs/AccountInformationView", canvas)
                    .GetComponent<AccountInformationView>();
  page.HideView({});
  page.ShowView({});
  Shot("account_page");
  // The card is this inner node and not the page's root, as the buttons below the card are placed
  // on their own.
  ExpectInside(*page.Owner().Find("EmailLoginRegisteContent"),
               {"ExplainContent/Title/Text", "ExplainContent/Title/ExitBtn", "EmailContent",
                "DeviceIdContent"});
  // These buttons are held against the screen instead of the card. Which of them are on depends on
  // the account and the configuration, so those switched off are skipped.
  for (auto* button : page.Owner().Find("BtnContent")->Children()) {
    if (!button->ActiveSelf()) continue;
    EXPECT_TRUE(Inside(qm::ui::RectOf(*button)->ScreenRect(), Screen())) << button->Name();
  }
}

TEST_P(ViewsScreens, CloudSavePage) {
  Boot(
      R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "grantTypes": [{"type": "Guest"}]}})");
  auto& view = *qm::engine::Templates::Current()
                    .Instantiate("AccountSdkPrefabs/CloudSaveInfoView", canvas)
                    .GetComponent<CloudSaveInfoView>();
  view.HideView({});
  view.ShowView({});
  Shot("cloud_save_page");
  // For the scroll view only its own frame has to fit; entries that scroll out of it are not
  // looked at.
  ExpectInside(view.Owner(),
               {"Title/Text", "Content/Scroll View", "Content/Btns/CloudSaveInfoBtn"});
}

// Two sizes times three languages run each test six times.
INSTANTIATE_TEST_SUITE_P(Phones, ViewsScreens,
                         ::testing::Combine(::testing::Values(std::pair{1334, 750},
                                                              std::pair{750, 1334}),
                                            ::testing::Values(0, 1, 2)),
                         [](const auto& info) {
                           // Builds names such as `1334x750_Chinese`. They have to differ from
                           // each other, and the `x` and the underscore are there because
                           // googletest takes no spaces or dashes in them.
                           const auto size = std::get<0>(info.param);
                           return std::to_string(size.first) + "x" + std::to_string(size.second) +
                                  "_" + kLanguages[std::get<1>(info.param)];
                         });

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing

// The account page and the cloud-save page over the sandbox gateway: which actions the
// distribution allows, the long-press explanations, the password choice for the signed-in account
// itself, and the cloud-save page's web button.

#include "account_ui/views/account_information_view.h"

#include "account_ui/views/account_change_password_options.h"
#include "account_ui/views/cloud_save_info_view.h"
#include "account_ui/views/views_fixture.h"
#include "accounts/event_system.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::testing {
namespace {

using ZaraDuz::Config::UniversalSdkType;

// `extra` is pasted straight after the grants, so a value that is not empty must begin with a
// comma. The final braces close the distribution and the outer object.
std::string Distro(const std::string& grants, const std::string& extra = "") {
  return R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "grantTypes": )" + grants +
         extra + "}}";
}
// Account kind 1 admits phone numbers only, for login and registration alike, so e-mail actions
// have no place on the page.
const std::string kPhoneOnly =
    R"([{"type": "Guest"}, {"type": "Password", "allowLogin": 1, "allowRegister": {"accountType": 1}}])";

class AccountPageTest : public ViewsTest {
 protected:
  // Boots, signs in and opens the page for one combination of distribution, login kind and phone
  // number. The order matters: the login sets the user that the next line changes, and the page
  // reads that user when it is shown.
  AccountInformationView& MakePage(const std::string& config, UniversalSdkType loginBy,
                                   const std::string& phone) {
    Boot(config);
    manager->Login(loginBy, ParsedReply());
    // Replaces whatever phone the login reply carried. An empty argument becomes no value at all,
    // which is how an account without a bound phone is expressed.
    manager->State->User->Phone = phone.empty() ? std::optional<std::string>() : phone;
    auto& page = *qm::engine::Templates::Current()
                      .Instantiate("AccountSdkPrefabs/AccountInformationView", canvas)
                      .GetComponent<AccountInformationView>();
    page.HideView({});
    page.ShowView({});
    // The page shows once its buttons are placed, so the active flags are meaningful only after
    // these frames.
    runtime.Frames(2);
    return page;
  }
  // Reads the button's own flag and not that of its parents, so it tells what the page decided for
  // this one button.
  static bool Shown(AccountInformationView& page, const char* button) {
    return page.Button(button)->Owner().ActiveSelf();
  }
};

TEST_F(AccountPageTest, APhoneOnlyDistributionOffersThePhoneActionsThatItsProfileAllows) {
  const auto profiles = R"(, "profiles": {"phone": {"editable": "Always"}})";
  {
    // The account has a number and the profile allows editing, so the page offers to change it.
    // Binding is for accounts without one, as the next block shows.
    auto& page = MakePage(Distro(kPhoneOnly, profiles), UniversalSdkType::Phone, "+86 13800138000");
    EXPECT_TRUE(Shown(page, "ChangePhoneBtn"));
    EXPECT_FALSE(Shown(page, "BindPhoneBtn"));
    EXPECT_FALSE(Shown(page, "ChangeEmailBtn"));
    EXPECT_TRUE(Shown(page, "LogOutBtn"));  // no logout entry: its default, always
    EXPECT_EQ(page.Field("PhoneNumberContent/PhoneNumberInputField")->GetText(), "+86 13800138000");
    EXPECT_TRUE(page.Field("EmailContent/EmailInputField")->Owner().Parent()->ActiveSelf());
    page.Owner().Destroy();
  }
  {
    auto& page = MakePage(Distro(kPhoneOnly, profiles), UniversalSdkType::Phone, "");
    EXPECT_TRUE(Shown(page, "BindPhoneBtn"));
    EXPECT_FALSE(Shown(page, "ChangePhoneBtn"));
    // Without a number the whole row is hidden, which is why the field's parent is checked and not
    // the field.
    EXPECT_FALSE(
        page.Field("PhoneNumberContent/PhoneNumberInputField")->Owner().Parent()->ActiveSelf());
    page.Owner().Destroy();
  }
  {
    // Without any profiles nothing may be edited, and nothing breaks.
    auto& page = MakePage(Distro(kPhoneOnly), UniversalSdkType::Phone, "");
    EXPECT_FALSE(Shown(page, "BindPhoneBtn"));
    EXPECT_FALSE(Shown(page, "ChangePhoneBtn"));
    EXPECT_TRUE(Shown(page, "LogOutBtn"));
    page.Owner().Destroy();
  }
  {
    // The profile is the same as in the first two blocks, yet a guest gets neither phone action.
    // What is offered depends on the login kind as well as on the profile.
    auto& page = MakePage(Distro(kPhoneOnly, profiles), UniversalSdkType::Guest, "");
    EXPECT_FALSE(Shown(page, "BindPhoneBtn"));
    EXPECT_FALSE(Shown(page, "ChangePhoneBtn"));
    EXPECT_FALSE(Shown(page, "ChangeEmailBtn"));
  }
}

TEST_F(AccountPageTest, ThePasswordChoiceTakesTheSignedInAccountsOwnNumber) {
  auto& page = MakePage(Distro(kPhoneOnly), UniversalSdkType::Phone, "+86 13800138000");
  // The game module rewrites what is shown; the reset must still go to the account's number.
  const auto fix = AccountInformationView::FixDataString().Add(
      [](DataType, const std::string&) { return std::string("<b>hidden</b>"); });
  // The page was filled before the rewriting function was added. Hiding and showing it again makes
  // it fill its fields anew through that function.
  page.HideView({});
  page.ShowView({});
  runtime.Frames(2);  // the page shows once its buttons are placed
  EXPECT_EQ(page.Field("PhoneNumberContent/PhoneNumberInputField")->GetText(), "<b>hidden</b>");
  Utils::CommonUiUtil::LabelledAction phoneChoice;
  // Takes the place of a real dialog and keeps the agree action, so the test can choose the phone
  // by calling it.
  const auto dialog = Utils::CommonUiUtil::Actions().ShowNewDialogAction.Add(
      [&](const Utils::UiParent&, const std::string&, const std::string&,
          const Utils::CommonUiUtil::LabelledAction& agree,
          const Utils::CommonUiUtil::LabelledAction&) { phoneChoice = agree; });
  std::optional<AccountChangePasswordOptions> opened;
  const auto token = Utils::EventSystem::AddListener<AccountChangePasswordOptions>(
      NewUIEventEnum::OpenChangeAccountPasswordView,
      std::function<void(AccountChangePasswordOptions)>(
          [&](AccountChangePasswordOptions options) { opened = options; }));
  Tap(page.Button("ChangePasswordBtn")->Owner());
  // Calling an empty function would throw, so the test stops here if no dialog was asked for.
  ASSERT_TRUE(phoneChoice.second);
  EXPECT_EQ(phoneChoice.first, "手机号");
  phoneChoice.second();
  ASSERT_TRUE(opened.has_value());
  // The account's real number must arrive, not the rewritten text that the field shows.
  EXPECT_EQ(opened->Account, "+86 13800138000");
  EXPECT_EQ(opened->AccountType, UniversalSdkType::Phone);
  EXPECT_FALSE(page.Owner().ActiveSelf());
  // The callbacks hold references to local variables of this test and must be removed before those
  // go out of scope. The rewriting function is removed as well, or later pages would still show
  // its text.
  Utils::EventSystem::RemoveListener<AccountChangePasswordOptions>(
      NewUIEventEnum::OpenChangeAccountPasswordView, token);
  Utils::CommonUiUtil::Actions().ShowNewDialogAction.Remove(dialog);
  AccountInformationView::FixDataString().Remove(fix);
}

TEST_F(AccountPageTest, HoldingAnInfoButtonExplainsItsRowUntilRelease) {
  auto& page = MakePage(Distro(kPhoneOnly), UniversalSdkType::Phone, "");
  auto& info = *page.Field("DeviceIdContent/DeviceIdInputField")->Owner().FindChild("InfoBtn");
  // The press is aimed at the button's centre in screen coordinates, which are right only once the
  // layout is up to date.
  qm::ui::UiSystem::Current().UpdateLayout();
  const auto rect = qm::ui::RectOf(info)->ScreenRect();
  qm::ui::PointerInput input;
  input.position = {rect.x + rect.width / 2, rect.y + rect.height / 2};
  input.phase = qm::ui::PointerPhase::Down;
  qm::ui::UiSystem::Current().Dispatch(input);
  // The explanation answers a hold and not a tap, so the pointer stays down for 30 frames before
  // the check.
  runtime.Frames(30);
  EXPECT_TRUE(page.Explain()->Owner().ActiveSelf());
  EXPECT_EQ(page.Explain()->GetText(), "用于标识你的设备码");
  EXPECT_FALSE(info.Find("Image/Image")->ActiveSelf());
  input.phase = qm::ui::PointerPhase::Up;
  // The same input goes out again with only its phase changed. The release takes effect at once,
  // with no frame in between.
  qm::ui::UiSystem::Current().Dispatch(input);
  EXPECT_FALSE(page.Explain()->Owner().ActiveSelf());
  EXPECT_TRUE(info.Find("Image/Image")->ActiveSelf());

  // A hold that a hide cuts short ends as a release: the next opening shows no explanation.
  input.phase = qm::ui::PointerPhase::Down;
  qm::ui::UiSystem::Current().Dispatch(input);
  runtime.Frames(30);
  ASSERT_TRUE(page.Explain()->Owner().ActiveSelf());
  // No release is sent this time. The page itself has to end the hold when it is hidden, or the
  // explanation would still stand at the next opening.
  page.HideView({});
  runtime.Frame();
  page.ShowView({});
  runtime.Frames(2);
  EXPECT_FALSE(page.Explain()->Owner().ActiveSelf());
  EXPECT_TRUE(info.Find("Image/Image")->ActiveSelf());
}

TEST_F(AccountPageTest, TheCloudSavePageOffersTheWebPageOnlyToChannelOnlyDistributions) {
  struct Case {
    std::string grants;
    bool button;
    float bottom;
  };
  // A guest-only distribution shows the web button, and the scroll area ends 138.85 above the
  // bottom to leave room for it. With a password grant the button is gone and the area reaches
  // down to 30.
  for (const auto& c :
       {Case{R"([{"type": "Guest"}])", true, 138.85f}, Case{kPhoneOnly, false, 30}}) {
    Boot(Distro(c.grants));
    CloudSaveInfoView::CloudSaveWebUrl() = "https://cloudsave.example.test/about";
    auto& view = *qm::engine::Templates::Current()
                      .Instantiate("AccountSdkPrefabs/CloudSaveInfoView", canvas)
                      .GetComponent<CloudSaveInfoView>();
    view.HideView({});
    view.ShowView({});
    runtime.Frames(2);
    EXPECT_EQ(view.InfoButton()->Owner().Parent()->ActiveSelf(), c.button);
    EXPECT_FLOAT_EQ(qm::ui::RectOf(view.Scroll()->Owner())->OffsetMin().y, c.bottom);
    EXPECT_FLOAT_EQ(qm::ui::RectOf(view.Scroll()->Owner())->OffsetMin().x, 30);
    if (c.button) {
      Tap(view.InfoButton()->Owner());
      // The whole list is compared, so one tap must open the page exactly once.
      EXPECT_EQ(runtime.Device().OpenedUrls(),
                std::vector<std::string>{"https://cloudsave.example.test/about"});
    }
    view.Owner().Destroy();
    runtime.Frame();
  }
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing

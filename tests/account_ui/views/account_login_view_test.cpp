// The password login view over the sandbox gateway: consent before a login, the account sent and
// the view hidden after it, the tabs and buttons that the distribution allows, the saved-account
// lists, the remove control of their entries, and the automatic login.

#include "account_ui/views/account_login_view.h"

#include "account_ui/views/account_change_password_options.h"
#include "account_ui/views/drop_down_item_remove.h"
#include "account_ui/views/views_fixture.h"
#include "accounts/event_system.h"
#include "sandbox/gateway/gateway.h"
#include "service_core/core/sdk_cache.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::testing {
namespace {

// A password grant: `login` and `registe` are account kinds (0 e-mail, 1 phone, 2 both).
std::string Distro(int login, int registe, const std::string& extra = "",
                   bool registerDisabled = false) {
  // Builds a distribution whose only grant is the password one. `extra` follows the closed grant
  // array and must start with a comma, and the flag is written as the bare JSON words true or
  // false.
  return std::string(R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "grantTypes": [)") +
         R"({"type": "Password", "allowLogin": )" + std::to_string(login) +
         R"(, "allowRegister": {"accountType": )" + std::to_string(registe) + R"(, "disabled": )" +
         (registerDisabled ? "true" : "false") + "}}]" + extra + "}}";
}

// Every test makes a hidden view for a distribution and a set of saved accounts, opens it, and
// drives it with taps, keys or direct calls. Results are read from three places: the view's
// fields, the sandbox gateway's requests and the account cache.
class AccountLoginViewTest : public ViewsTest {
 protected:
  // Boots first, because the cache belongs to the booted core. The saved accounts are then stored
  // before the view exists, so that its lists find them whenever they load.
  AccountLoginView& MakeView(const std::string& config,
                             const std::vector<std::string>& saved = {}) {
    Boot(config);
    Cache().SetUsedAccounts(saved);
    Cache().SaveUsedAccounts();
    auto& view = *qm::engine::Templates::Current()
                      .Instantiate("AccountSdkPrefabs/AccountLoginView", canvas)
                      .GetComponent<AccountLoginView>();
    view.HideView({});
    return view;
  }
  void Open(AccountLoginView& view) {
    view.ShowView({});
    runtime.Frames(2);
  }
  // Looks the cache up through the core on each call, so it follows a new boot. Do not keep the
  // reference across one.
  Core::Libs::SdkCache& Cache() { return *core->Cache(); }
  // Throws with the missing path instead of returning null. A renamed node then ends the test with
  // a readable message, and callers can use the reference without a check.
  static qm::engine::GameObject& Node(AccountLoginView& view, const std::string& path) {
    auto* node = view.Owner().Find(path);
    if (!node) throw std::runtime_error("no node " + path);
    return *node;
  }
  // Returns the texts of the options in the order shown, so comparisons cover order and duplicates
  // as well as content.
  static std::vector<std::string> Entries(AccountDropdown* dropdown) {
    std::vector<std::string> out;
    for (const auto& option : dropdown->Control()->Options())
      out.push_back(option.text);
    return out;
  }
  // Answers each login request with the prepared reply, whatever account and password it carries.
  // Tests therefore check the request's body themselves. Call it after MakeView, which boots the
  // services.
  void AcceptLogins() {
    gateway->Override("POST", "/UserAuth/Login", [](const qm::sandbox::GatewayRequest&) {
      qm::sandbox::GatewayReply reply;
      reply.body = LoginReplyJson();
      return reply;
    });
  }
};

// Ends with a slash so that node names can be appended directly.
constexpr const char* kForm = "AccountLoginContent/";

TEST_F(AccountLoginViewTest, WithoutConsentTheFormShakesAndBlinksThenTheLoginSendsTheTrimmedPhone) {
  // The showPrivacyPolicy entry with value 0 is what brings up the consent box here. The tests
  // that leave the entry out can log in without consent.
  auto& view = MakeView(Distro(2, 2, R"(, "showPrivacyPolicy": 0)"));
  AcceptLogins();
  Open(view);
  auto& form = *qm::ui::RectOf(Node(view, "AccountLoginContent"));
  // The resting place is remembered before the shake, because the form must come back to exactly
  // this position.
  const auto home = form.AnchoredPosition();
  auto& red = Node(view, std::string(kForm) + "PrivacyTog/Background_Red");
  // Both fields get blanks at each end, to show after the accepted login that they are trimmed in
  // the fields as well as in the request.
  view.PhoneField()->SetText(" 13800138000 ");
  view.Password()->SetText(" reedBed42 ");
  const auto before = gateway->Requests().size();
  Tap(Node(view, std::string(kForm) + "LoginBtn"));
  EXPECT_TRUE(view.Shaking());
  float farthest = 0;
  int blinks = 0;
  bool wasShown = red.ActiveSelf();
  // The limit of 120 frames turns a shake that does not end into a failed check below instead of
  // an endless loop.
  for (int frame = 0; frame < 120 && view.Shaking(); ++frame) {
    if (frame == 2) Tap(Node(view, std::string(kForm) + "LoginBtn"));  // changes nothing
    const auto at = form.AnchoredPosition();
    // Keeps the largest distance from home on either axis over all frames. Offsets of 3 across and
    // -5 up give 5, which is still allowed.
    farthest = std::max({farthest, std::abs(at.x - home.x), std::abs(at.y - home.y)});
    // A blink is counted when the red mark goes from shown to hidden. Three such changes followed
    // by a shown mark mean that it blinks three times and then stays until consent is given. A
    // shake restarted by the second tap would add to the count.
    if (wasShown && !red.ActiveSelf()) ++blinks;
    wasShown = red.ActiveSelf();
    runtime.Frame();
  }
  EXPECT_FALSE(view.Shaking());
  EXPECT_LE(farthest, 5);
  EXPECT_EQ(form.AnchoredPosition().x, home.x);
  EXPECT_EQ(form.AnchoredPosition().y, home.y);
  EXPECT_EQ(blinks, 3);
  EXPECT_TRUE(red.ActiveSelf());
  // Without consent nothing may leave the device, so the number of requests is unchanged.
  EXPECT_EQ(gateway->Requests().size(), before);

  Tap(Node(view, std::string(kForm) + "PrivacyTog/Box"));
  EXPECT_FALSE(red.ActiveSelf());
  // The password is drawn masked.
  EXPECT_EQ(view.Password()->TextComponent()->GetText().find("reedBed42"), std::string::npos);
  Tap(Node(view, std::string(kForm) + "LoginBtn"));
  // The trimming happens during the tap, so the fields already show it before any reply has come.
  EXPECT_EQ(view.PhoneField()->GetText(), "13800138000");
  EXPECT_EQ(view.Password()->GetText(), "reedBed42");
  // The view hides itself after a successful login. Waiting for that makes sure the request and
  // the cache update are done before they are read.
  ASSERT_TRUE(SettleUntil([&] { return !view.Owner().ActiveSelf(); }));
  const auto sent = gateway->RequestsTo("/UserAuth/Login");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find(R"("account":"+86 13800138000")"), std::string::npos) << sent[0].body;
  ASSERT_FALSE(Cache().UsedAccounts().empty());
  // The account is remembered with its country code and goes to the front of the list, from where
  // the next opening can fill the field.
  EXPECT_EQ(Cache().UsedAccounts().front(), "+86 13800138000");
  EXPECT_EQ(view.Password()->GetText(), "");  // a hide forgets the password
}

TEST_F(AccountLoginViewTest, TheKeyboardFillsTheFormAndEnterLogsIn) {
  auto& view = MakeView(Distro(2, 2));
  AcceptLogins();
  Open(view);
  auto& ui = qm::ui::UiSystem::Current();
  // The tap gives the field focus. The text and key events that follow name no target and go to
  // whichever field has it.
  Tap(*view.PhoneField()->Owner().Find("Text Area"));
  ui.Dispatch(qm::ui::TextInput{"13800138000"});
  // Enter in the number moves on to the password; Tab from there comes back round.
  ui.Dispatch(qm::ui::KeyInput{qm::ui::Key::Enter});
  EXPECT_TRUE(view.Password()->IsFocused());
  ui.Dispatch(qm::ui::KeyInput{qm::ui::Key::Tab});
  EXPECT_TRUE(view.PhoneField()->IsFocused());
  ui.Dispatch(qm::ui::KeyInput{qm::ui::Key::Tab});
  ui.Dispatch(qm::ui::TextInput{"reedBed42"});
  EXPECT_EQ(view.Password()->GetText(), "reedBed42");
  // In the password field Enter submits the form, while in the number field it only moved the
  // focus on. No consent box is in the way, as this distribution does not ask for one.
  ui.Dispatch(qm::ui::KeyInput{qm::ui::Key::Enter});
  ASSERT_TRUE(SettleUntil([&] { return !view.Owner().ActiveSelf(); }));
  const auto sent = gateway->RequestsTo("/UserAuth/Login");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].body.find(R"("account":"+86 13800138000")"), std::string::npos) << sent[0].body;
}

TEST_F(AccountLoginViewTest, TheTabsAndButtonsFollowTheDistribution) {
  struct Case {
    int login, registe;
    std::string extra;
    bool tabs, phoneTab, registerShown, forgetShown, consentShown;
  };
  // Makes the profile entry that decides whether the forgotten-password button is shown. The cases
  // below show it for "Always" only, and not for "Once", "Never" or a missing profile.
  const auto editable = [](const char* kind) {
    return std::string(R"(, "profiles": {"password": {"editable": ")") + kind + R"("}})";
  };
  // Login kind 2 gives both tabs, 1 the phone form alone and 0 the e-mail form alone. The second
  // case allows phone login but e-mail registration only, so the register button has nothing to
  // offer and is hidden.
  for (const auto& c : {
           Case{2, 2, editable("Always") + R"(, "showPrivacyPolicy": 0)", true, true, true, true,
                true},
           Case{1, 0, editable("Once"), false, true, false, false, false},
           Case{1, 1, editable("Never"), false, true, true, false, false},
           Case{0, 0, "", false, false, true, false, false},
       }) {
    auto& view = MakeView(Distro(c.login, c.registe, c.extra));
    // Fetched before the view opens but read only afterwards. It refers to the live transform, so
    // it shows the position that the opening gave it.
    const auto button = qm::ui::RectOf(Node(view, std::string(kForm) + "LoginBtn"));
    Open(view);
    const auto where = c.extra + " login " + std::to_string(c.login);
    EXPECT_EQ(Node(view, std::string(kForm) + "LoginWayContent").ActiveSelf(), c.tabs) << where;
    EXPECT_EQ(view.PhoneSelected(), c.phoneTab) << where;
    EXPECT_EQ(Node(view, std::string(kForm) + "AccountContent").ActiveSelf(), c.phoneTab);
    EXPECT_EQ(Node(view, std::string(kForm) + "EmailContent").ActiveSelf(), !c.phoneTab);
    EXPECT_EQ(Node(view, "SundryContent/GotoPhoneRegisteViewBtn").ActiveSelf(), c.registerShown)
        << where;
    EXPECT_EQ(Node(view, "SundryContent/GotoChangePasswordViewBtn").ActiveSelf(), c.forgetShown)
        << where;
    EXPECT_EQ(Node(view, std::string(kForm) + "PrivacyTog").ActiveSelf(), c.consentShown);
    const auto form = qm::ui::RectOf(Node(view, "AccountLoginContent"));
    if (c.tabs) {
      EXPECT_EQ(button->AnchoredPosition().x, 40) << where;
    } else {
      // Without tabs the layout changes as a whole: the button moves from 40 to 60, and the form
      // takes its single-tab size and is centred.
      EXPECT_EQ(button->AnchoredPosition().x, 60) << where;
      EXPECT_EQ(form->SizeDelta().x, AccountLoginView::kSingleTabWidth);
      EXPECT_EQ(form->SizeDelta().y, AccountLoginView::kSingleTabHeight);
      EXPECT_EQ(form->AnchoredPosition().x, 0);
    }
    view.Owner().Destroy();
    // The destroyed view is really gone only after a frame, before the next case builds its own.
    runtime.Frame();
  }
}

TEST_F(AccountLoginViewTest, SavedAccountsAreFilteredPerTabAndPreFillTheEmptyFields) {
  // The saved list is untidy on purpose. It has an empty entry, a number without a code and a
  // repeated address, and phones and e-mails are mixed.
  auto& view =
      MakeView(Distro(2, 2), {"a@b.cn", "", "13800138000", "+84 912345678", "a@b.cn", "c@d.vn"});
  Open(view);
  // A bare mainland number is listed with its code; repeated entries are listed once.
  EXPECT_EQ(Entries(view.PhoneDropdown()),
            (std::vector<std::string>{"+86 13800138000", "+84 912345678"}));
  EXPECT_EQ(Entries(view.EmailDropdown()), (std::vector<std::string>{"a@b.cn", "c@d.vn"}));
  // The first phone entry is split for the form: "+86 13800138000" puts the number in the field
  // and 86 in the picker.
  EXPECT_EQ(view.PhoneField()->GetText(), "13800138000");
  EXPECT_EQ(view.Picker()->GetSelectedPhoneCode(), "86");
  EXPECT_EQ(view.EmailField()->GetText(), "a@b.cn");

  // Picking the second entry splits code and number.
  view.PhoneDropdown()->Control()->SetValue(1);
  EXPECT_EQ(view.PhoneField()->GetText(), "912345678");
  EXPECT_EQ(view.Picker()->GetSelectedPhoneCode(), "84");
  EXPECT_EQ(view.NormalizeAccount(), "+84 912345678");
  // NormalizeAccount answers for the selected tab. After the switch it returns the address and no
  // longer looks at the number typed before.
  Tap(Node(view, std::string(kForm) + "LoginWayContent/SelectEmail"));
  EXPECT_FALSE(view.PhoneSelected());
  EXPECT_EQ(view.NormalizeAccount(), "a@b.cn");

  // The list's height: one row per entry, at most three.
  struct Case {
    std::vector<std::string> saved;
    float height;
  };
  // Each row is 50 high. Two accounts give 100, and four would need 200 but stop at the three-row
  // limit of 150. With none saved there is still one blank row, hence 50.
  for (const auto& c : {Case{{}, 50}, Case{{"a@b.cn", "c@d.vn"}, 100},
                        Case{{"a@b.cn", "c@d.vn", "e@f.cn", "g@h.cn"}, 150}}) {
    Cache().SetUsedAccounts(c.saved);
    // The list does not follow the cache by itself, so it is told to load again after the change.
    view.EmailDropdown()->ViewLoadAccounts();
    auto* list = view.EmailDropdown()->Control()->Template().TryGet();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SizeDelta().y, c.height) << c.saved.size();
    EXPECT_EQ(list->SizeDelta().x, 0);
    if (c.saved.empty()) EXPECT_EQ(Entries(view.EmailDropdown()), std::vector<std::string>{""});
  }
}

TEST_F(AccountLoginViewTest, WithoutSavedAccountsOpeningTheListKeepsWhatWasTyped) {
  auto& view = MakeView(Distro(2, 2));
  Open(view);
  for (const bool phone : {true, false}) {
    if (!phone) Tap(Node(view, std::string(kForm) + "LoginWayContent/SelectEmail"));
    // The same steps run for both tabs, each with its own field, list and sample text.
    auto* field = phone ? view.PhoneField() : view.EmailField();
    auto* list = phone ? view.PhoneDropdown() : view.EmailDropdown();
    const std::string typed = phone ? "13900139000" : "new@b.cn";
    field->SetText(typed);
    Tap(list->Owner());
    runtime.Frame();
    // These are the calls by which the list reports a choice. Index 0 is the blank entry that
    // stands in for an empty list, and choosing it must not replace the typed text with nothing.
    list->OnSelect();
    list->OnDropdownValueChanged(0);
    EXPECT_EQ(field->GetText(), typed) << phone;
  }
}

TEST_F(AccountLoginViewTest, TheRemoveControlTakesOnlyAShownEntryAndIgnoresOthers) {
  auto& view = MakeView(Distro(1, 1), {"13800138000", "+84 912345678", "+86 13900139000"});
  Open(view);
  auto& control = *view.PhoneDropdown()->Control();
  // Every list hands its control to the shared reference; the one set last wins.
  EXPECT_EQ(DropDownItemRemove::SharedDropdown().TryGet(), view.EmailDropdown()->Control());
  Tap(Node(view, std::string(kForm) + "AccountContent/AccountDropdown/Arrow"));
  ASSERT_TRUE(control.IsExpanded());
  // Finds the remove control of a row in the open list. Child 0 is the hidden template, so entry i
  // sits at child i + 1 and child 3 is the third account. The children are looked up anew each
  // time, because reopening the list builds new rows.
  const auto removerOf = [&](std::size_t child) {
    auto* content = control.List()->Find("Viewport/Content");
    return content->Children().at(child)->FindChild("Button")->GetComponent<DropDownItemRemove>();
  };
  ASSERT_EQ(control.List()->Find("Viewport/Content")->ChildCount(), 4u);  // template + 3 rows
  // Acting on the e-mail list, whose single entry is not this row: nothing changes.
  removerOf(3)->RemoveDropDownItem();
  EXPECT_EQ(control.Options().size(), 3u);
  // The e-mail list has no saved accounts, so its only entry is the blank one, and that must
  // survive too.
  EXPECT_EQ(view.EmailDropdown()->Control()->Options().size(), 1u);

  // Points the shared reference at the phone list. The remove controls act on that reference, so
  // from here on they work on the list they are shown in.
  removerOf(3)->SetDropDown(control);
  // The hidden template item stands before the entries: it removes nothing.
  removerOf(0)->RemoveDropDownItem();
  EXPECT_EQ(control.Options().size(), 3u);
  removerOf(2)->RemoveDropDownItem();
  // Child 2 is entry 1, the +84 number. The entries on either side of it keep their order.
  EXPECT_EQ(Entries(view.PhoneDropdown()),
            (std::vector<std::string>{"+86 13800138000", "+86 13900139000"}));
  EXPECT_FALSE(control.IsExpanded());
  EXPECT_EQ(Cache().UsedAccounts().size(), 3u);  // the saved list stays
  runtime.Frames(20);                            // 0.2 s later the list is back
  ASSERT_TRUE(control.IsExpanded());
  // The reopened list has the template and the two rows that are left.
  ASSERT_EQ(control.List()->Find("Viewport/Content")->ChildCount(), 3u);

  // A list that is gone changes nothing: the e-mail list's remover acts on the destroyed one.
  auto* remover = view.EmailDropdown()
                      ->Control()
                      ->Template()
                      ->Owner()
                      .Find("Viewport/Content/Item/Button")
                      ->GetComponent<DropDownItemRemove>();
  ASSERT_NE(remover, nullptr);
  // The shared reference still points at this list. After the frame it is no longer alive, and the
  // remove control has to notice that and do nothing.
  view.PhoneDropdown()->Owner().Destroy();
  runtime.Frame();
  EXPECT_FALSE(DropDownItemRemove::SharedDropdown().IsAlive());
  remover->RemoveDropDownItem();
  EXPECT_EQ(view.EmailDropdown()->Control()->Options().size(), 1u);
}

TEST_F(AccountLoginViewTest, RegistrationAndResetLeaveTheViewOrGiveTheWarning) {
  {
    // Registration is switched off but its kind is allowed, so the button is still there. Tapping
    // it gives one toast and leaves the view open.
    auto& view = MakeView(Distro(2, 2, "", true));
    Open(view);
    Tap(Node(view, "SundryContent/GotoPhoneRegisteViewBtn"));
    EXPECT_EQ(toasts, std::vector<std::string>{"注册功能暂时关闭"});
    EXPECT_TRUE(view.Owner().ActiveSelf());
    view.Owner().Destroy();
    runtime.Frame();
  }
  auto& view = MakeView(Distro(2, 2, R"(, "profiles": {"password": {"editable": "Always"}})"));
  std::vector<std::string> opened;
  std::vector<AccountChangePasswordOptions> resets;
  // These callbacks refer to the local vectors and are removed at the end of the test, before the
  // vectors go out of scope.
  const auto onPhone =
      Utils::EventSystem::AddListener<>(NewUIEventEnum::OpenPhoneRegisteView,
                                        std::function<void()>([&] { opened.push_back("phone"); }));
  const auto onEmail =
      Utils::EventSystem::AddListener<>(NewUIEventEnum::OpenEmailRegisteView,
                                        std::function<void()>([&] { opened.push_back("email"); }));
  const auto onReset = Utils::EventSystem::AddListener<AccountChangePasswordOptions>(
      NewUIEventEnum::OpenChangeAccountPasswordView,
      std::function<void(AccountChangePasswordOptions)>(
          [&](AccountChangePasswordOptions options) { resets.push_back(options); }));
  Open(view);
  Tap(Node(view, "SundryContent/GotoPhoneRegisteViewBtn"));
  EXPECT_FALSE(view.Owner().ActiveSelf());
  // Going to the registration hid the view, so it has to be opened again before the e-mail tab can
  // be tried.
  Open(view);
  Tap(Node(view, std::string(kForm) + "LoginWayContent/SelectEmail"));
  // The same button serves both tabs, and the selected one decides which event is raised.
  Tap(Node(view, "SundryContent/GotoPhoneRegisteViewBtn"));
  EXPECT_EQ(opened, (std::vector<std::string>{"phone", "email"}));

  // The last opening ended on the e-mail tab. The checks below expect a phone reset without the
  // phone tab being tapped, so a new opening has to start on the phone tab again.
  Open(view);
  view.PhoneField()->SetText("912345678");
  view.Picker()->SelectCountryByPhoneCode("84");
  Tap(Node(view, "SundryContent/GotoChangePasswordViewBtn"));
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(resets[0].AccountType, ZaraDuz::Config::UniversalSdkType::Phone);
  // The reset gets the number and its code separately, unlike the login request, so that the next
  // view can set its own picker.
  EXPECT_EQ(resets[0].Account, "912345678");
  EXPECT_EQ(resets[0].PhoneCode.value_or(""), "84");
  EXPECT_FALSE(view.Owner().ActiveSelf());
  Utils::EventSystem::RemoveListener<>(NewUIEventEnum::OpenPhoneRegisteView, onPhone);
  Utils::EventSystem::RemoveListener<>(NewUIEventEnum::OpenEmailRegisteView, onEmail);
  Utils::EventSystem::RemoveListener<AccountChangePasswordOptions>(
      NewUIEventEnum::OpenChangeAccountPasswordView, onReset);
}

TEST_F(AccountLoginViewTest, TheAutomaticLoginHidesTheViewOnceSignedIn) {
  auto& view = MakeView(Distro(2, 2));
  AcceptLogins();
  // Account and password must be in the cache before the view opens, because the automatic login
  // starts from the show without any tap.
  Cache().SetLastLoginSuccessAccount("+86 13800138000");
  Cache().SetString("LastLoginSuccessPassword", "reedBed42");
  Open(view);
  ASSERT_TRUE(SettleUntil([&] { return !view.Owner().ActiveSelf(); }));
  EXPECT_TRUE(manager->HasLoggedIn());
  EXPECT_EQ(gateway->RequestsTo("/UserAuth/Login").size(), 1u);
  // Signed in: showing again starts no second login.
  Open(view);
  // Gives a second login time to go out, so that the unchanged count proves something.
  runtime.Frames(3);
  EXPECT_EQ(gateway->RequestsTo("/UserAuth/Login").size(), 1u);
}

}  // namespace
}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing

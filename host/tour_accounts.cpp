// The tour's account steps: the sample game signs the player in before anything else, since its
// sign-in screen covers the menu. A fresh phone meets the sign-in screen; a phone that kept a
// session renews it without asking. Every distribution ends signed in, for the features after it.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "account_ui/account_sdk_ui_facade.h"
#include "account_ui/kit/ui_window_dialog.h"
#include "accounts/account_state_manager.h"
#include "host/sandbox_phone.h"
#include "host/tour_driver.h"
#include "host/tour_steps.h"
#include "platform/base/log_line.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/text/enum_names.h"
#include "platform/ui/toggle.h"
#include "sandbox/android/channel_accounts_stand_in.h"
#include "sandbox/gateway/gateway.h"

namespace qm::host {
namespace {

using Quillmarsh::Services::Accounts::Sdk::AccountSdkUIFacade;
using Quillmarsh::Services::Accounts::Sdk::AccountStateManager;
using Quillmarsh::Services::Accounts::Utils::UI::UIWindowDialog;
using ZaraDuz::Config::UniversalSdkType;

const std::string kSignIn = "SignIn(Clone)";
const std::string kChoices = kSignIn + "/Card/Choices/";

bool SignedIn() {
  const auto manager = AccountStateManager::Instance();
  return manager && manager->HasLoggedIn();
}

bool SignInShown(TourDriver& tour) {
  const auto* screen = tour.Engine().Find(kSignIn);
  return screen && screen->ActiveInHierarchy();
}

std::int64_t SignedInId() {
  const auto manager = AccountStateManager::Instance();
  return manager && manager->HasLoggedIn() ? manager->State->User->Id : 0;
}

std::size_t RequestsTo(SandboxPhone& phone, const std::string& path) {
  const auto* gateway = phone.LocalGateway();
  return gateway ? gateway->RequestsTo(path).size() : 0;
}

// Clicks the choice and waits until the player is signed in and the screen has gone.
void SignInWith(TourDriver& tour, const std::string& choice) {
  tour.Click(kChoices + choice);
  const bool done =
      tour.RunUntil(std::chrono::seconds(20), [&] { return SignedIn() && !SignInShown(tour); });
  if (!done && SignInShown(tour)) {
    Expect(false,
           "still signed out; the screen says \"" + tour.TextAt(kSignIn + "/Card/Status") + "\"");
  }
  Expect(done, "still signed out after 20 seconds");
  tour.Frames(30);  // the SDK's "signed in" toast
}

// Signed in with `kind`, as the SDK's state and the menu's status line say. The status line is
// the game's one line for every feature, so a later feature's words may replace it.
void ExpectSignedInWith(TourDriver& tour, ZaraDuz::Config::UniversalSdkType kind) {
  const auto manager = AccountStateManager::Instance();
  Expect(manager && manager->HasLoggedIn(), "not signed in");
  const auto by = manager->State->Session.LoginBy;
  Expect(by == kind, "signed in with " + qm::EnumName(by));
  const auto status = tour.TextAt(kMenuStatus);
  std::printf("  status: %s\n", qm::OneLogLine(status).c_str());
  Expect(status != "Not signed in", "the status reads \"" + status + "\"");
}

AccountSdkUIFacade& Window(TourDriver& tour) {
  auto* window = tour.Engine().FindObjectOfType<AccountSdkUIFacade>();
  Expect(window != nullptr, "no login window");
  return *window;
}

template <class View>
std::string PathOf(View* view, const char* what) {
  Expect(view != nullptr, std::string("the login window has no ") + what);
  return view->Owner().Path();
}

bool Shown(TourDriver& tour, const std::string& path) {
  const auto* object = tour.Engine().Find(path);
  return object && object->ActiveInHierarchy();
}

void WaitShown(TourDriver& tour, const std::string& path) {
  Expect(tour.RunUntil(std::chrono::seconds(10), [&] { return Shown(tour, path); }),
         "\"" + path + "\" did not show");
  tour.Frames(20);  // the view's own entrance
}

void TypeInto(TourDriver& tour, const std::string& field, const std::string& text) {
  tour.Click(field);
  tour.Type(text);
}

// Ticks the consent box where the distribution asks for it.
void Consent(TourDriver& tour, const std::string& toggle) {
  const auto* object = tour.Engine().Find(toggle);
  if (!object || !object->ActiveInHierarchy()) return;
  const auto* box = object->GetComponent<ui::Toggle>();
  // On the box itself: the middle of the row is the policy's link.
  if (box && !box->IsOn()) tour.Click(toggle + "/Box");
  Expect(!box || box->IsOn(), "the consent box did not tick");
}

void ConfirmDialog(TourDriver& tour, const std::string& shot) {
  UIWindowDialog* dialog = nullptr;
  tour.RunUntil(std::chrono::seconds(5), [&] {
    dialog = tour.Engine().FindObjectOfType<UIWindowDialog>();
    return dialog != nullptr;
  });
  Expect(dialog != nullptr, "no dialog to confirm");
  tour.Frames(10);
  if (!shot.empty()) tour.Screenshot(shot);
  tour.Click(dialog->Owner().Path() + "/DialogContent/Btns/AgreeBtn");
  tour.Frames(5);
}

// The six-digit code in the newest message the gateway sent to `number`, as the phone shows it;
// empty when none came within `limit`.
std::string CodeFor(TourDriver& tour, SandboxPhone& phone, const std::string& number,
                    std::chrono::seconds limit) {
  std::string code;
  tour.RunUntil(limit, [&] {
    const auto messages = phone.Messages();
    for (auto it = messages.rbegin(); it != messages.rend() && code.empty(); ++it) {
      if (it->find("code for ") == std::string::npos || it->find(number) == std::string::npos)
        continue;
      const auto colon = it->rfind(": ");
      if (colon != std::string::npos) code = it->substr(colon + 2);
    }
    return !code.empty();
  });
  return code;
}

bool CodeArrives(TourDriver& tour, SandboxPhone& phone, const std::string& number) {
  return !CodeFor(tour, phone, number, std::chrono::seconds(5)).empty();
}

std::string CodeSentTo(TourDriver& tour, SandboxPhone& phone, const std::string& number) {
  const auto code = CodeFor(tour, phone, number, std::chrono::seconds(10));
  Expect(code.size() == 6, "no code reached the phone for " + number);
  return code;
}

// "Log out" on the menu, then the SDK's confirmation dialog; the sign-in screen comes back.
void LogOut(TourDriver& tour, const std::string& shot) {
  tour.Click(kMenuItems + "LogOut");
  tour.Frames(10);
  auto* dialog = tour.Engine().FindObjectOfType<UIWindowDialog>();
  Expect(dialog != nullptr, "no confirmation dialog");
  if (!shot.empty()) tour.Screenshot(shot);
  tour.Click(dialog->Owner().Path() + "/DialogContent/Btns/AgreeBtn");
  const bool out =
      tour.RunUntil(std::chrono::seconds(10), [&] { return !SignedIn() && SignInShown(tour); });
  Expect(out, "still signed in, or no sign-in screen, after the logout");
  tour.Frames(10);
}

// A kept session renews by itself: no login request, no sign-in screen.
bool RenewTour(TourDriver& tour, SandboxPhone& phone) {
  return tour.Step("the kept session is renewed without the login window", [&] {
    const bool renewed = tour.RunUntil(std::chrono::seconds(20), [] { return SignedIn(); });
    Expect(renewed, "not signed in after 20 seconds");
    tour.Frames(30);
    Expect(!SignInShown(tour), "the sign-in screen showed");
    Expect(RequestsTo(phone, "/UserAuth/Login") == 0, "a login request went out");
    Expect(RequestsTo(phone, "/UserProfile/GetUserProfile") >= 1, "no profile request went out");
    const auto manager = AccountStateManager::Instance();
    Expect(manager->State->Session.LoginBy == manager->State->CurrentLoginType,
           "renewed as another kind");
    std::printf("  renewed: %s\n", qm::OneLogLine(tour.TextAt(kMenuStatus)).c_str());
    Expect(tour.TextAt(kMenuStatus) != "Not signed in", "the status says nobody is signed in");
    tour.Screenshot("02-accounts-renewed");
  });
}

bool GlobalTour(TourDriver& tour, SandboxPhone& phone) {
  std::int64_t guest = 0;
  bool ok = tour.Step("signing in as a guest", [&] {
    SignInWith(tour, "Guest");
    ExpectSignedInWith(tour, UniversalSdkType::Guest);
    guest = SignedInId();
    tour.Screenshot("02-accounts-guest");
  });
  ok &= tour.Step("logging out, after the SDK asks", [&] {
    LogOut(tour, "02-accounts-logout");
    tour.Screenshot("02-accounts-signed-out");
  });
  ok &= tour.Step("signing in with Google, through the channel's own login", [&] {
    phone.ChannelAccounts().SignInAs("tour-player", "Tour Player", "GoogleAccount");
    SignInWith(tour, "Google");
    ExpectSignedInWith(tour, UniversalSdkType::Google);
    Expect(SignedInId() != guest, "Google signed in as the guest");
    tour.Screenshot("02-accounts-google");
  });
  ok &= tour.Step("logging out and playing as the same guest again", [&] {
    LogOut(tour, "");
    SignInWith(tour, "Guest");
    ExpectSignedInWith(tour, UniversalSdkType::Guest);
    Expect(SignedInId() == guest,
           "a new guest: " + std::to_string(SignedInId()) + " after " + std::to_string(guest));
  });
  ok &= tour.Step(
      "the menu's Account item opens the account page, and closing it gives the menu "
      "back",
      [&] {
        tour.Click(kMenuItems + "Account");
        const auto page = PathOf(Window(tour).AccountInformation(), "account page");
        WaitShown(tour, page);
        tour.Screenshot("02-accounts-page");
        tour.Click(page + "/EmailLoginRegisteContent/ExplainContent/Title/ExitBtn");
        tour.Frames(20);
        Expect(!Shown(tour, page), "the account page stayed open");
        tour.Click(kMenuItems + "About");
        const auto status = tour.TextAt(kMenuStatus);
        Expect(status.find("SDK ready") != std::string::npos,
               "the menu did not answer: \"" + status + "\"");
      });
  return ok;
}

constexpr const char* kTourPassword = "marsh2026";

// A number or address of its own for each fresh phone, so that the gateway, which may outlive
// the phone's folder, never knows it yet.
std::string Fresh(const std::string& before, const std::string& after) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  auto digits = std::to_string(seconds % 100000000);
  digits.insert(0, 8 - digits.size(), '0');
  return before + digits + after;
}

// Types the account and the password into the login view and signs in. The view may offer the
// last account that signed in on this phone, so the field is emptied first.
void PasswordLogin(TourDriver& tour, const std::string& login, const std::string& content,
                   const std::string& account) {
  const auto form = login + "/AccountLoginContent/";
  const auto field = form + content + "/AccountInputField";
  if (const auto kept = tour.TextAt(field + "/Text Area/Text"); kept != account) {
    tour.Click(field);
    tour.Key(ui::Key::End);
    for (std::size_t i = 0; i < kept.size(); ++i)  // the kept texts are ASCII
      tour.Key(ui::Key::Backspace);
    tour.Type(account);
  }
  Expect(tour.TextAt(field + "/Text Area/Text") == account,
         "the account field reads \"" + tour.TextAt(field + "/Text Area/Text") + "\"");
  TypeInto(tour, form + "PasswordContent/PasswordInputField", kTourPassword);
  Consent(tour, form + "PrivacyTog");
  tour.Screenshot("02-accounts-password-login");
  tour.Click(form + "LoginBtn");
  const bool done =
      tour.RunUntil(std::chrono::seconds(20), [&] { return SignedIn() && !SignInShown(tour); });
  tour.Frames(30);
  tour.Screenshot("02-accounts-password-signed-in");
  Expect(done, "still signed out after 20 seconds");
  ExpectSignedInWith(tour,
                     content == "EmailContent" ? UniversalSdkType::Email : UniversalSdkType::Phone);
}

// The mainland's phone accounts: the player makes one in the login window with the code the
// phone receives, then signs in with it.
bool PhoneAccountTour(TourDriver& tour, SandboxPhone& phone) {
  const auto number = Fresh("139", "");
  std::string login;
  bool ok = tour.Step("the login window opens on the phone account's login", [&] {
    tour.Click(kChoices + "Phone");
    login = PathOf(Window(tour).AccountLogin(), "login view");
    WaitShown(tour, login);
    tour.Screenshot("02-accounts-login-window");
  });
  if (!ok) return false;
  ok &= tour.Step("registering the phone with the code it receives", [&] {
    tour.Click(login + "/SundryContent/GotoPhoneRegisteViewBtn");
    const auto view = PathOf(Window(tour).PhoneRegiste(), "phone registration");
    const auto step1 = view + "/TwoStepRegiste/Step1";
    WaitShown(tour, step1);
    TypeInto(tour, step1 + "/PhoneNumberInputField", number);
    Consent(tour, step1 + "/PrivacyTog");
    tour.Click(step1 + "/SendSmsBtn");
    ConfirmDialog(tour, "02-accounts-code-dialog");
    // The app keeps the times of its codes across restarts: on a phone that asked for one less
    // than a minute ago it refuses this one, and the player asks again once the pause is over.
    if (!CodeArrives(tour, phone, number) && WaitOutCodePause(tour)) {
      tour.Click(step1 + "/SendSmsBtn");
      ConfirmDialog(tour, "");
    }
    const auto code = CodeSentTo(tour, phone, number);
    // The loading overlay takes every press until the request's answer is in.
    tour.RunUntil(std::chrono::seconds(10), [&] { return !AccountsBusy(tour); });
    TypeInto(tour, step1 + "/SmsInputField", code);
    tour.Screenshot("02-accounts-code-typed");
    tour.Click(step1 + "/ConfirmSmsBtn");
    const auto step2 = view + "/TwoStepRegiste/Step2";
    WaitShown(tour, step2);
    TypeInto(tour, step2 + "/PasswordInputField", kTourPassword);
    TypeInto(tour, step2 + "/ConfirmPasswordInputField", kTourPassword);
    tour.Screenshot("02-accounts-password-set");
    tour.Click(step2 + "/SetPasswordBtn");
    const bool back = tour.RunUntil(std::chrono::seconds(10), [&] { return Shown(tour, login); });
    tour.Frames(20);
    tour.Screenshot("02-accounts-registered");
    Expect(back, "the login view did not come back after the registration");
    Expect(!SignedIn(), "the registration signed the player in");
  });
  ok &= tour.Step("signing in with the phone and its password",
                  [&] { PasswordLogin(tour, login, "AccountContent", number); });
  return ok;
}

// Vietnam's e-mail accounts: made in the login window with a password, then signed in with it;
// the mailbox receives the account's confirmation link.
bool EmailAccountTour(TourDriver& tour, SandboxPhone& phone) {
  const auto email = Fresh("reed", "@orvane.test");
  std::string login;
  bool ok = tour.Step("the login window opens on the phone or e-mail login", [&] {
    tour.Click(kChoices + "Email");
    login = PathOf(Window(tour).AccountLogin(), "login view");
    WaitShown(tour, login);
    tour.Screenshot("02-accounts-login-window");
  });
  if (!ok) return false;
  ok &= tour.Step("registering an e-mail address with a password", [&] {
    tour.Click(login + "/AccountLoginContent/LoginWayContent/SelectEmail");
    tour.Frames(5);
    tour.Click(login + "/SundryContent/GotoPhoneRegisteViewBtn");
    const auto view = PathOf(Window(tour).EmailLoginRegiste(), "e-mail registration");
    const auto page = view + "/EmailLoginRegisteContent/RegisteView";
    WaitShown(tour, page);
    TypeInto(tour, page + "/RegisteEmailContent/RegisteEmailInputField", email);
    TypeInto(tour, page + "/RegistePasswordContent/RegistePasswordInputField", kTourPassword);
    TypeInto(tour, page + "/RegisteConfirmPasswordInputField", kTourPassword);
    Consent(tour, page + "/PrivacyTog");
    tour.Screenshot("02-accounts-email-registration");
    tour.Click(page + "/RegisteBtn");
    // The notice that the mail went out; the link itself is the mailbox's to open.
    ConfirmDialog(tour, "02-accounts-registered");
    WaitShown(tour, login);
    Expect(!SignedIn(), "the registration signed the player in");
    bool mailed = false;
    for (const auto& message : phone.Messages())
      mailed = mailed || message.starts_with("[mail] link for " + email);
    Expect(mailed, "no confirmation link reached the mailbox");
  });
  ok &= tour.Step("signing in with the e-mail address and its password", [&] {
    tour.Click(login + "/AccountLoginContent/LoginWayContent/SelectEmail");
    tour.Frames(5);
    PasswordLogin(tour, login, "EmailContent", email);
  });
  return ok;
}

}  // namespace

bool AccountTour(TourDriver& tour, SandboxPhone& phone) {
  bool fresh = false;
  bool ok = tour.Step("the game signs the player in as it starts", [&] {
    const bool decided =
        tour.RunUntil(std::chrono::seconds(20), [&] { return SignedIn() || SignInShown(tour); });
    Expect(decided, "neither signed in nor asked after 20 seconds");
    tour.Frames(5);
    fresh = SignInShown(tour);
    if (fresh) {
      std::printf("  nobody is signed in on this phone: the sign-in screen shows\n");
      tour.Screenshot("02-accounts-sign-in");
    }
  });
  if (!ok) return false;
  const auto& distro = tour.Options().distro;
  if (!fresh) {
    ok &= RenewTour(tour, phone);
  } else if (distro == "global") {
    ok &= GlobalTour(tour, phone);
  } else if (distro == "china") {
    ok &= PhoneAccountTour(tour, phone);
  } else if (distro == "vietnam") {
    ok &= EmailAccountTour(tour, phone);
  } else {
    ok &= tour.Step("signing in as a guest", [&] {
      SignInWith(tour, "Guest");
      ExpectSignedInWith(tour, UniversalSdkType::Guest);
    });
  }
  // Where the distribution checks identities, its form follows every sign-in and covers the
  // menu that the features after this one use.
  return (SignedIn() && SettleRealName(tour, phone)) && ok;
}

}  // namespace qm::host

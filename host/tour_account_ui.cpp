// The account windows, as a new player meets them on a distribution with password accounts:
// sign out of the account the game started with, register a new account with the code or mail
// that the gateway sends, sign in with its password, open the account page, reset the password,
// change the e-mail address and bind or change the phone number where the distribution lets the
// player, sign out from the account page and sign in again with what was changed. Every field is
// typed into and every button clicked through injected events, and the values that reach the
// gateway are checked against what was typed. The tour ends signed in with the new account, for the
// features after it.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "account_ui/account_sdk_ui_facade.h"
#include "account_ui/kit/ui_temp_msg.h"
#include "account_ui/kit/ui_window_dialog.h"
#include "accounts/account_sdk_controller.h"
#include "accounts/account_state_manager.h"
#include "accounts/frequent_check_util.h"
#include "host/sandbox_phone.h"
#include "host/tour_driver.h"
#include "host/tour_steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/http/http_client.h"
#include "platform/time/date_time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "sandbox/gateway/gateway.h"

namespace qm::host {
namespace {

using Json = nlohmann::ordered_json;
using Quillmarsh::Services::Accounts::AccountSdkController;
using Quillmarsh::Services::Accounts::Sdk::AccountSdkUIFacade;
using Quillmarsh::Services::Accounts::Sdk::AccountStateManager;
using Quillmarsh::Services::Accounts::Utils::FrequentCheckUtil;
using Quillmarsh::Services::Accounts::Utils::UI::UITempMsg;
using Quillmarsh::Services::Accounts::Utils::UI::UIWindowDialog;

constexpr auto kWait = std::chrono::seconds(20);
// A code can be sent again a minute after the last one.
constexpr auto kResendWait = std::chrono::seconds(75);
const std::string kSignIn = "SignIn(Clone)";
const std::string kSendCode = "/UserAuth/SendVerificationCode";
const std::string kUpdate = "/UserProfile/UpdatePasswordAuthInfo";

// A node that is there and drawn; the engine's lookup finds no inactive node.
bool Active(engine::Engine& engine, const std::string& path) {
  auto* node = engine.Find(path);
  return node && node->ActiveInHierarchy();
}

bool SignedIn() {
  const auto manager = AccountStateManager::Instance();
  return manager && manager->HasLoggedIn();
}

// What the player does in the account windows, and what the tour reads back.
class AccountWindows {
 public:
  AccountWindows(TourDriver& tour, SandboxPhone& phone) : tour_(tour), phone_(phone) {}

  TourDriver& Tour() { return tour_; }

  std::string Window() {
    auto* facade = tour_.Engine().FindObjectOfType<AccountSdkUIFacade>(true);
    if (!facade) throw std::runtime_error("there is no login window");
    return facade->Owner().Path();
  }
  std::string View(const std::string& name) { return Window() + "/" + name; }

  // A view that the player sees: active under a window that is not hidden as a whole.
  bool Showing(const std::string& name) {
    auto* facade = tour_.Engine().FindObjectOfType<AccountSdkUIFacade>(true);
    if (!facade) return false;
    auto* view = facade->Owner().FindChild(name);
    if (!view || !view->ActiveInHierarchy()) return false;
    auto* group = facade->Owner().GetComponent<ui::CanvasGroup>();
    return !group || group->Alpha() > 0;
  }

  void WaitFor(const std::string& what, const std::function<bool()>& done,
               std::chrono::seconds limit = kWait) {
    if (tour_.RunUntil(limit, done)) return;
    tour_.Screenshot("account-ui-failed");
    throw std::runtime_error(what + " did not happen" + Toasts());
  }
  // The loading overlay of the account windows takes every press while a request runs; a
  // person waits for it to go.
  void WaitIdle() {
    WaitFor("the loading overlay going", [&] { return !AccountsBusy(tour_); });
  }
  void WaitShowing(const std::string& name) {
    WaitFor(name + " showing", [&] { return Showing(name); });
    tour_.Frames(3);
  }

  // Clicks into the field, clears what it holds and types `text`, as a person would.
  void Fill(const std::string& field, const std::string& text) {
    WaitIdle();
    tour_.Click(field);
    auto* input = tour_.Find(field).GetComponent<ui::InputField>();
    Expect(input && input->IsFocused(), "a click into " + field + " gives it no focus");
    // From the end, one character at a time, as a thumb on a phone's keyboard clears it.
    tour_.Key(ui::Key::End);
    for (std::size_t left = input->GetText().size(); left > 0 && !input->GetText().empty(); --left)
      tour_.Key(ui::Key::Backspace);
    Expect(input->GetText().empty(), field + " keeps \"" + input->GetText() + "\"");
    tour_.Type(text);
  }
  std::string FieldText(const std::string& field) {
    auto* input = tour_.Find(field).GetComponent<ui::InputField>();
    if (!input) throw std::runtime_error(field + " is no input field");
    return input->GetText();
  }
  bool Focused(const std::string& field) {
    auto* input = tour_.Find(field).GetComponent<ui::InputField>();
    return input && input->IsFocused();
  }

  // The dialog on top, once it shows; its buttons' paths.
  std::string Dialog() {
    WaitFor("a dialog",
            [&] { return tour_.Engine().FindObjectOfType<UIWindowDialog>() != nullptr; });
    tour_.Frames(3);
    return tour_.Engine().FindObjectOfType<UIWindowDialog>()->Owner().Path();
  }
  void AnswerDialog(const std::string& shot, bool agree = true) {
    const auto dialog = Dialog();
    if (!shot.empty()) tour_.Screenshot(shot);
    tour_.Click(dialog +
                (agree ? "/DialogContent/Btns/AgreeBtn" : "/DialogContent/Btns/DisAgreeBtn"));
    WaitFor("the dialog closing", [&] { return !tour_.Engine().Find(dialog); });
  }

  // The notice that may follow an answer from the gateway, answered once it shows.
  void AnswerNotice(const std::string& shot) {
    const bool shown = tour_.RunUntil(std::chrono::seconds(5), [&] {
      return tour_.Engine().FindObjectOfType<UIWindowDialog>() != nullptr;
    });
    if (shown) AnswerDialog(shot);
  }

  // The toasts on screen, for a failure's message.
  std::string Toasts() {
    std::string out;
    for (auto* toast : tour_.Engine().FindObjectsOfType<UITempMsg>()) {
      if (auto* text = toast->text.TryGet()) out += " [toast: " + text->GetText() + "]";
    }
    return out;
  }

  sandbox::Gateway* Gateway() { return phone_.LocalGateway(); }
  std::size_t Count(const std::string& path) {
    return Gateway() ? Gateway()->RequestsTo(path).size() : 0;
  }
  // The body of the last request to `path` that arrived after `before` others.
  Json Sent(const std::string& path, std::size_t before) {
    std::vector<sandbox::GatewayRequest> sent;
    WaitFor("a request to " + path, [&] {
      sent = Gateway()->RequestsTo(path);
      return sent.size() > before;
    });
    return Json::parse(sent.back().body, nullptr, false);
  }

  // The newest message in the addressee's inbox at the gateway, as the phone or the mailbox
  // shows it; waits for one.
  std::string Message(const std::string& address) {
    std::string found;
    WaitFor("a message to " + address, [&] {
      for (const auto& line : Inbox(address))
        found = line;
      return !found.empty();
    });
    return found;
  }
  std::string CodeIn(const std::string& message) {
    const auto at = message.rfind(": ");
    Expect(at != std::string::npos, "no code in \"" + message + "\"");
    return message.substr(at + 2);
  }
  std::string LinkIn(const std::string& message) {
    const auto at = message.find("https://");
    Expect(at != std::string::npos, "no link in \"" + message + "\"");
    return message.substr(at, message.find(' ', at) - at);
  }
  // Opens a link from a mail, as the mailbox's browser would.
  void Open(const std::string& link) {
    const auto reply = Exchange("GET", link, std::nullopt);
    Expect(reply.IsSuccessStatus(), link + " answered " + std::to_string(reply.statusCode));
  }

 private:
  std::vector<std::string> Inbox(const std::string& address) {
    const auto reply = Exchange("POST", Gateway()->BaseUrl() + "/sandbox/Accounts/Inbox",
                                Json{{"account", address}}.dump());
    const auto body = Json::parse(reply.body.value_or(""), nullptr, false);
    std::vector<std::string> lines;
    if (body.is_object() && body.contains("messages") && body["messages"].is_array()) {
      for (const auto& line : body["messages"])
        if (line.is_string()) lines.push_back(line.get<std::string>());
    }
    return lines;
  }

  // One exchange with the gateway over the app's own trust and address map; the frames go on
  // while it runs.
  http::HttpResponse Exchange(const std::string& method, const std::string& url,
                              std::optional<std::string> body) {
    if (!client_) client_ = http::HttpClient::Create();
    struct Outcome {
      std::atomic<bool> done = false;
      http::HttpResponse response;
      std::string error;
    };
    auto outcome = std::make_shared<Outcome>();
    http::HttpRequest request;
    request.method = method;
    request.url = url;
    if (body) {
      request.body = std::move(body);
      request.headers.Set("Content-Type", "application/json");
    }
    client_->Start(
        std::move(request), {},
        [outcome](http::HttpResponse response) {
          outcome->response = std::move(response);
          outcome->done.store(true);
        },
        [outcome](std::exception_ptr failure) {
          try {
            std::rethrow_exception(failure);
          } catch (const std::exception& error) {
            outcome->error = error.what();
          }
          outcome->done.store(true);
        });
    tour_.RunUntil(std::chrono::seconds(10), [&] { return outcome->done.load(); });
    if (!outcome->done.load()) throw std::runtime_error(url + " gave no answer");
    if (!outcome->error.empty()) throw std::runtime_error(url + ": " + outcome->error);
    return outcome->response;
  }

  TourDriver& tour_;
  SandboxPhone& phone_;
  std::shared_ptr<http::HttpClient> client_;
};

}  // namespace

namespace {

// The new account of this run: a number and an address that no earlier run on this phone used.
struct NewAccount {
  std::string number;  // national, without the country code
  std::string email;
  std::string password = "Reed2marsh";
  std::string newPassword = "Heron7fen";
  // What the player changes the phone or the address to, or binds, on the account page.
  std::string otherNumber;
  std::string otherEmail;

  static NewAccount Make() {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count() %
                       100000000;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08lld", static_cast<long long>(stamp));
    NewAccount account;
    account.number = std::string("139") + digits;
    account.email = std::string("player") + digits + "@mail.test";
    account.otherNumber = std::string("137") + digits;
    account.otherEmail = std::string("heron") + digits + "@mail.test";
    return account;
  }
};

const std::string kLogin = "AccountLoginView";
const std::string kForm = "AccountLoginView/AccountLoginContent/";
const std::string kPhoneRegiste = "PhoneRegisteView";
const std::string kEmailView = "EmailLoginRegisteView";
const std::string kPage = "AccountInformationView";
const std::string kChangePassword = "AccountChangePasswordView";
const std::string kChangeEmail = "ChangeEmailView";
const std::string kVerify = "CommonPhoneVerifyView";

bool Accepts(ZaraDuz::Config::UniversalSdkType kind) {
  const auto manager = AccountStateManager::Instance();
  return manager && manager->AcceptLoginType(kind);
}

// From the signed-in game to the login window: the menu's "Log out", the SDK's confirmation,
// the game's sign-in screen and its password choice.
void SignOutFromMenu(AccountWindows& windows) {
  auto& tour = windows.Tour();
  if (SignedIn()) {
    windows.WaitIdle();
    tour.Click(kMenuItems + "LogOut");
    windows.AnswerDialog("account-ui-01-logout-confirm");
    windows.WaitFor("the sign-out", [] { return !SignedIn(); });
  }
  windows.WaitFor("the sign-in screen", [&] { return tour.Engine().Find(kSignIn) != nullptr; });
  tour.Frames(3);
  const auto status = tour.TextAt(kMenuStatus);
  Expect(status == "Not signed in", "the status reads \"" + status + "\"");
}

void OpenLoginWindow(AccountWindows& windows, const std::string& shot) {
  auto& tour = windows.Tour();
  // A sign-up or reset that an earlier flow left open is left through its exit button, which
  // leads back to the login.
  for (const auto& open : {kPhoneRegiste, kChangePassword}) {
    if (!windows.Showing(open)) continue;  // also when no login window was made yet
    const auto exit = windows.View(open) + "/Title/ExitBtn";
    if (Active(tour.Engine(), exit)) tour.Click(exit);
  }
  tour.Frames(3);
  if (!windows.Showing(kLogin) && !windows.Showing(kEmailView)) {
    const std::string choices = kSignIn + "/Card/Choices/";
    const std::string choice = tour.Engine().Find(choices + "Phone") ? "Phone" : "Email";
    tour.Click(choices + choice);
  }
  windows.WaitFor("the login window",
                  [&] { return windows.Showing(kLogin) || windows.Showing(kEmailView); });
  tour.Frames(3);
  if (!shot.empty()) tour.Screenshot(shot);
}

// Consent, where the distribution asks for it: the box left of the sentence.
void Consent(AccountWindows& windows, const std::string& toggle) {
  if (!Active(windows.Tour().Engine(), toggle)) return;
  windows.Tour().Click(toggle + "/Box");
}

// The player's number and password in the login view, then Enter.
void LogInByPhone(AccountWindows& windows, const NewAccount& account, const std::string& password,
                  const std::string& shot) {
  auto& tour = windows.Tour();
  windows.WaitIdle();
  const auto form = windows.View(kForm);
  if (Active(tour.Engine(), form + "LoginWayContent")) {
    tour.Click(form + "LoginWayContent/SelectPhone");
  }
  const auto number = form + "AccountContent/AccountInputField";
  if (windows.FieldText(number) != account.number) windows.Fill(number, account.number);
  // Tab from the number reaches the password.
  tour.Click(number);
  tour.Key(ui::Key::Tab);
  Expect(windows.Focused(form + "PasswordContent/PasswordInputField"),
         "Tab from the number does not reach the password");
  tour.Type(password);
  Consent(windows, form + "PrivacyTog");
  if (!shot.empty()) tour.Screenshot(shot);
  const auto before = windows.Count("/UserAuth/Login");
  tour.Click(form + "PasswordContent/PasswordInputField");
  tour.Key(ui::Key::Enter);
  const auto sent = windows.Sent("/UserAuth/Login", before);
  Expect(sent.value("account", "") == "+86 " + account.number,
         "the login sent the account \"" + sent.value("account", "") + "\"");
  Expect(sent.value("password", "") == password, "the login sent another password");
  windows.WaitFor("the sign-in", [] { return SignedIn(); });
  windows.WaitFor("the login window closing", [&] { return !windows.Showing(kLogin); });
}

void LogInByEmail(AccountWindows& windows, const std::string& email, const std::string& password,
                  const std::string& shot) {
  auto& tour = windows.Tour();
  windows.WaitIdle();
  // After an e-mail sign-up the e-mail view's login page holds the new address; otherwise the
  // login view's e-mail tab.
  const bool page =
      Active(tour.Engine(), windows.View(kEmailView) + "/EmailLoginRegisteContent/LoginView");
  const auto form = page ? windows.View(kEmailView) + "/EmailLoginRegisteContent/LoginView/"
                         : windows.View(kForm);
  if (!page) tour.Click(form + "LoginWayContent/SelectEmail");
  const auto address = form + (page ? "LoginEmailInputField" : "EmailContent/AccountInputField");
  const auto secret =
      form + (page ? "LoginPasswordInputField" : "PasswordContent/PasswordInputField");
  if (windows.FieldText(address) != email) windows.Fill(address, email);
  tour.Click(address);
  tour.Key(ui::Key::Enter);  // Enter in the address moves on to the password
  Expect(windows.Focused(secret), "Enter in the address does not reach the password");
  tour.Type(password);
  Consent(windows, form + "PrivacyTog");
  if (!shot.empty()) tour.Screenshot(shot);
  const auto before = windows.Count("/UserAuth/Login");
  tour.Key(ui::Key::Enter);
  const auto sent = windows.Sent("/UserAuth/Login", before);
  Expect(sent.value("account", "") == email,
         "the login sent the account \"" + sent.value("account", "") + "\"");
  Expect(sent.value("password", "") == password, "the login sent another password");
  windows.WaitFor("the sign-in", [] { return SignedIn(); });
}

// Asks for a code with the send button, as a person does: waits until the button takes clicks
// again (a minute after the last code) and the app's pause on codes has ended, clicks it and, for
// a texted code, confirms the number. The app keeps the times of its codes across restarts, so a
// run soon after another on this phone may still be refused once; the player then waits for the
// pause to end and asks again. The request's body.
Json RequestCode(AccountWindows& windows, const std::string& button, bool texted,
                 const std::string& shot) {
  auto& tour = windows.Tour();
  for (int attempt = 0;; ++attempt) {
    WaitOutCodePause(tour);
    windows.WaitFor(
        "the send button unlocking",
        [&] {
          auto* widget = tour.Find(button).GetComponent<ui::Button>();
          return widget && widget->IsInteractable();
        },
        kResendWait);
    windows.WaitIdle();
    const auto before = windows.Count(kSendCode);
    tour.Click(button);
    if (texted) windows.AnswerDialog(attempt == 0 ? shot : "");
    if (tour.RunUntil(std::chrono::seconds(5), [&] { return windows.Count(kSendCode) > before; }))
      return windows.Sent(kSendCode, before);
    Expect(attempt == 0, "no code was asked for after the pause" + windows.Toasts());
  }
}

// The phone registration: number, consent, code from the text message, password twice.
void RegisterByPhone(AccountWindows& windows, const NewAccount& account) {
  auto& tour = windows.Tour();
  tour.Click(windows.View(kLogin) + "/SundryContent/GotoPhoneRegisteViewBtn");
  windows.WaitShowing(kPhoneRegiste);
  const auto step1 = windows.View(kPhoneRegiste) + "/TwoStepRegiste/Step1/";
  const auto step2 = windows.View(kPhoneRegiste) + "/TwoStepRegiste/Step2/";
  windows.Fill(step1 + "PhoneNumberInputField", account.number);
  Consent(windows, step1 + "PrivacyTog");
  tour.Screenshot("account-ui-03-phone-registe");
  const auto asked =
      RequestCode(windows, step1 + "SendSmsBtn", true, "account-ui-04-confirm-number");
  const auto full = "+86 " + account.number;
  Expect(asked.value("account", "") == full && asked.value("type", 0) == 2,
         "the code was asked for " + asked.dump());
  const auto code = windows.CodeIn(windows.Message(full));
  windows.WaitIdle();
  windows.Fill(step1 + "SmsInputField", code);
  tour.Screenshot("account-ui-05-phone-registe-code");
  tour.Key(ui::Key::Enter);  // the last field: Enter verifies
  windows.WaitFor("the password step",
                  [&] { return Active(tour.Engine(), step2 + "SetPasswordBtn"); });
  tour.Frames(3);
  windows.Fill(step2 + "PasswordInputField", account.password);
  tour.Key(ui::Key::Tab);
  tour.Type(account.password);
  tour.Screenshot("account-ui-06-phone-registe-password");
  const auto before = windows.Count("/UserAuth/RegisterByPhone");
  tour.Key(ui::Key::Enter);
  const auto sent = windows.Sent("/UserAuth/RegisterByPhone", before);
  Expect(sent.value("phone", "") == full, "the registration sent " + sent.dump());
  Expect(sent.value("verification_code", "") == code, "the registration sent another code");
  Expect(sent.value("password", "") == account.password, "the registration sent another password");
  // Signed out after the sign-up: the login view comes back with the new number.
  windows.WaitShowing(kLogin);
}

// The e-mail registration: address, password twice, and the confirmation mail. The player leaves
// its link for later, so the address is not yet confirmed and the account page lets it change.
void RegisterByEmail(AccountWindows& windows, const NewAccount& account) {
  auto& tour = windows.Tour();
  const auto form = windows.View(kForm);
  tour.Click(form + "LoginWayContent/SelectEmail");
  tour.Click(windows.View(kLogin) + "/SundryContent/GotoPhoneRegisteViewBtn");
  windows.WaitShowing(kEmailView);
  const auto page = windows.View(kEmailView) + "/EmailLoginRegisteContent/RegisteView/";
  windows.Fill(page + "RegisteEmailContent/RegisteEmailInputField", account.email);
  tour.Key(ui::Key::Enter);
  tour.Type(account.password);
  tour.Key(ui::Key::Tab);
  tour.Type(account.password);
  Consent(windows, page + "PrivacyTog");
  tour.Screenshot("account-ui-03-email-registe");
  const auto before = windows.Count("/UserAuth/RegisterByEmail");
  tour.Key(ui::Key::Enter);
  const auto sent = windows.Sent("/UserAuth/RegisterByEmail", before);
  Expect(sent.value("email", "") == account.email, "the registration sent " + sent.dump());
  Expect(sent.value("password", "") == account.password, "the registration sent another password");
  windows.AnswerNotice("account-ui-04-email-registe-sent");
  const auto link = windows.LinkIn(windows.Message(account.email));
  Expect(link.find("token=") != std::string::npos, "the mail's link is " + link);
  // The login page of the e-mail view, or the login view where phones sign in too.
  windows.WaitFor("the way back to the login", [&] {
    return windows.Showing(kLogin) ||
           Active(tour.Engine(), windows.View(kEmailView) + "/EmailLoginRegisteContent/LoginView");
  });
  tour.Frames(3);
}

void OpenAccountPage(AccountWindows& windows, const std::string& shot) {
  auto& tour = windows.Tour();
  windows.WaitIdle();
  tour.Click(kMenuItems + "Account");
  windows.WaitShowing(kPage);
  tour.Frames(5);
  tour.Screenshot(shot);
}

std::string PageField(AccountWindows& windows, const std::string& row, const std::string& field) {
  return windows.FieldText(windows.View(kPage) + "/EmailLoginRegisteContent/" + row + "/" + field);
}

// The reset from the account page: the phone or the e-mail of the signed-in player.
void ResetPassword(AccountWindows& windows, NewAccount& account, bool byPhone) {
  auto& tour = windows.Tour();
  tour.Click(windows.View(kPage) + "/BtnContent/ChangePasswordBtn");
  windows.AnswerDialog("account-ui-11-reset-choice", byPhone);
  windows.WaitShowing(kChangePassword);
  const auto content = windows.View(kChangePassword) + "/Content/";
  const auto shown = windows.FieldText(content + "AccountInputField");
  Expect(shown == (byPhone ? "+86 " + account.number : account.email) || shown == account.number,
         "the reset is for \"" + shown + "\"");
  std::string code;
  if (byPhone) {
    RequestCode(windows, content + "SendSmsContent/SendSmsBtn", true, "");
    code = windows.CodeIn(windows.Message("+86 " + account.number));
    windows.WaitIdle();
    windows.Fill(content + "SendSmsContent/SmsInputField", code);
    tour.Key(ui::Key::Enter);
  } else {
    tour.Click(content + "PasswordContent/PasswordInputField");
  }
  tour.Type(account.newPassword);
  tour.Key(ui::Key::Enter);
  tour.Type(account.newPassword);
  tour.Screenshot("account-ui-11-reset-password");
  const auto path = byPhone ? "/UserAuth/ResetPasswordByPhone" : "/UserAuth/ResetPasswordByEmail";
  const auto before = windows.Count(path);
  tour.Key(ui::Key::Enter);
  const auto sent = windows.Sent(path, before);
  Expect(sent.value("password", "") == account.newPassword, "the reset sent " + sent.dump());
  if (byPhone) {
    Expect(sent.value("account", sent.value("phone", "")) == "+86 " + account.number,
           "the reset sent " + sent.dump());
  } else {
    Expect(sent.value("email", "") == account.email, "the reset sent " + sent.dump());
    windows.Open(windows.LinkIn(windows.Message(account.email)));
  }
  windows.AnswerNotice("account-ui-11-password-changed");
  windows.WaitFor("the reset view closing", [&] { return !windows.Showing(kChangePassword); });
  account.password = account.newPassword;
}

// The signed-in player's record, as the app holds it.
const Quillmarsh::Services::Accounts::Sdk::User& Player() {
  const auto manager = AccountStateManager::Instance();
  Expect(manager && manager->State && manager->State->User, "nobody is signed in");
  return *manager->State->User;
}

bool PageOffers(AccountWindows& windows, const std::string& button) {
  return Active(windows.Tour().Engine(), windows.View(kPage) + "/BtnContent/" + button);
}

// The change itself, as the gateway received it: the new phone or address under `key`, checked
// with the account's password and the code that reached it.
void ExpectChange(const Json& sent, const std::string& key, const std::string& value,
                  const std::string& password, const std::string& code) {
  const auto update = sent.value("updateInput", Json::object());
  const auto check = sent.value("doubleCheck", Json::object());
  Expect(update.value(key, "") == value && check.value("password", "") == password &&
             check.value("verificationCode", "") == code,
         "the change sent " + sent.dump());
}

// The phone dialog that the account page opens to change or bind the number: a new number, the
// texted code and the account's password. The number as the app sent it, with its country code.
std::string VerifyPhone(AccountWindows& windows, const std::string& button,
                        const std::string& number, const std::string& password,
                        const std::string& shot) {
  auto& tour = windows.Tour();
  if (!windows.Showing(kPage)) OpenAccountPage(windows, "");
  Expect(PageOffers(windows, button), "the account page offers no " + button);
  tour.Click(windows.View(kPage) + "/BtnContent/" + button);
  windows.WaitShowing(kVerify);
  const auto content = windows.View(kVerify) + "/Content/";
  windows.Fill(content + "PhoneNumberInputField", number);
  tour.Screenshot(shot + "-number");
  const auto asked = RequestCode(windows, content + "SmsContent/SendSmsBtn", true, "");
  const auto full = asked.value("account", "");
  Expect(asked.value("type", 0) == 2 && full.starts_with("+") && full.ends_with(" " + number),
         "the code was asked for " + asked.dump());
  const auto code = windows.CodeIn(windows.Message(full));
  windows.WaitIdle();
  windows.Fill(content + "SmsContent/SmsInputField", code);
  windows.Fill(content + "PasswordInputField", password);
  tour.Screenshot(shot + "-filled");
  const auto before = windows.Count(kUpdate);
  tour.Click(content + "VerifySmsCodeBtn");
  ExpectChange(windows.Sent(kUpdate, before), "phone", full, password, code);
  windows.WaitFor("the phone dialog closing", [&] { return !windows.Showing(kVerify); });
  return full;
}

// From the account page: a new address, the code mailed to it and the account's password.
void ChangeEmail(AccountWindows& windows, NewAccount& account) {
  auto& tour = windows.Tour();
  if (!windows.Showing(kPage)) OpenAccountPage(windows, "");
  Expect(PageOffers(windows, "ChangeEmailBtn"), "the account page offers no address change");
  tour.Click(windows.View(kPage) + "/BtnContent/ChangeEmailBtn");
  windows.WaitShowing(kChangeEmail);
  const auto content = windows.View(kChangeEmail) + "/EmailLoginRegisteContent/Content/";
  const auto shown = windows.FieldText(content + "EmailInputField");
  Expect(shown == account.email, "the current address reads \"" + shown + "\"");
  windows.Fill(content + "NewEmailInputField", account.otherEmail);
  const auto asked =
      RequestCode(windows, content + "VerificationCodeContent/SendVerificationCodeBtn", false, "");
  Expect(asked.value("account", "") == account.otherEmail && asked.value("type", 0) == 1,
         "the code was asked for " + asked.dump());
  const auto code = windows.CodeIn(windows.Message(account.otherEmail));
  windows.WaitIdle();
  windows.Fill(content + "VerificationCodeContent/VerificationCodeInputField", code);
  windows.Fill(content + "PasswordInputField", account.password);
  tour.Screenshot("account-ui-09-change-email");
  const auto before = windows.Count(kUpdate);
  tour.Click(content + "ChangeEmailBtn");
  ExpectChange(windows.Sent(kUpdate, before), "email", account.otherEmail, account.password, code);
  windows.WaitFor("the change e-mail view closing", [&] { return !windows.Showing(kChangeEmail); });
  account.email = account.otherEmail;
}

// The app's notice after a change of phone or address; its button signs the player out.
void AfterChange(AccountWindows& windows, const std::string& shot) {
  auto& tour = windows.Tour();
  windows.AnswerDialog(shot);
  windows.WaitFor("the sign-out", [] { return !SignedIn(); });
  windows.WaitFor("the sign-in screen", [&] { return tour.Engine().Find(kSignIn) != nullptr; });
  tour.Frames(3);
}

void LogOutFromPage(AccountWindows& windows) {
  auto& tour = windows.Tour();
  tour.Click(windows.View(kPage) + "/BtnContent/LogOutBtn");
  windows.AnswerDialog("account-ui-13-logout-page");
  windows.WaitFor("the sign-out", [] { return !SignedIn(); });
  windows.WaitFor("the sign-in screen", [&] { return tour.Engine().Find(kSignIn) != nullptr; });
}

}  // namespace

bool AccountsBusy(TourDriver& tour) {
  for (auto* node : tour.Engine().FindObjectsOfType<ui::Image>()) {
    if (node->Owner().Name() == "ui_loading" && node->Owner().ActiveInHierarchy()) return true;
  }
  return false;
}

bool WaitOutCodePause(TourDriver& tour) {
  // The app notes, with every code it sends or refuses, when the next one may go.
  const auto [noted, until] =
      FrequentCheckUtil::GetUnFreezeTime(AccountSdkController::SendSmsCodeTag);
  if (!noted || qm::DateTime::Now() > until) return false;
  std::printf("  the app pauses codes for a minute after the last one; the player waits\n");
  const auto after = until + qm::TimeSpan::FromSeconds(1);
  return tour.RunUntil(kResendWait, [&] { return qm::DateTime::Now() > after; });
}

bool AccountUiTour(TourDriver& tour, SandboxPhone& phone) {
  using Kind = ZaraDuz::Config::UniversalSdkType;
  if (!phone.LocalGateway() || !(Accepts(Kind::Phone) || Accepts(Kind::Email))) {
    return tour.Step("the account windows: the distribution has no password accounts", [] {});
  }
  // The steps below go through the login window's phone and e-mail tabs, which china and vietnam
  // have; global's password accounts sign in on the e-mail page alone.
  if (tour.Options().distro == "global") {
    return tour.Step(
        "the account windows: toured on china and vietnam, not on global's e-mail page", [] {});
  }
  AccountWindows windows(tour, phone);
  auto account = NewAccount::Make();
  // The sign-up that the distribution puts first: a phone number, or an e-mail address.
  const bool phoneFirst = AccountStateManager::Instance()->State->View.RegisterPlaneType ==
                          Quillmarsh::Services::Accounts::Sdk::RegisterPlaneType::Phone;
  // The identity form that a sign-in on china or vietnam brings up covers the menu.
  bool ok = !SignedIn() || SettleRealName(tour, phone);
  ok &= tour.Step("the player signs out from the menu and opens the login window", [&] {
    SignOutFromMenu(windows);
    OpenLoginWindow(windows, "account-ui-02-login");
  });
  ok &= ok && tour.Step(phoneFirst ? "a new player registers with a texted code"
                                   : "a new player registers with an e-mail address",
                        [&] {
                          if (phoneFirst) return RegisterByPhone(windows, account);
                          RegisterByEmail(windows, account);
                        });
  ok &= ok && tour.Step("the new player logs in with the password", [&] {
    if (!windows.Showing(kLogin) && !windows.Showing(kEmailView)) OpenLoginWindow(windows, "");
    if (phoneFirst) {
      LogInByPhone(windows, account, account.password, "account-ui-07-login-filled");
    } else {
      LogInByEmail(windows, account.email, account.password, "account-ui-07-login-filled");
    }
    windows.WaitFor("the sign-in", [] { return SignedIn(); });
  });
  ok &= ok && SettleRealName(tour, phone);
  ok &= ok && tour.Step("the account page shows the new account", [&] {
    OpenAccountPage(windows, "account-ui-08-account-page");
    if (phoneFirst) {
      const auto shown = PageField(windows, "PhoneNumberContent", "PhoneNumberInputField");
      Expect(shown.find(account.number) != std::string::npos, "the page shows \"" + shown + "\"");
    } else {
      const auto shown = PageField(windows, "EmailContent", "EmailInputField");
      Expect(shown == account.email, "the page shows \"" + shown + "\"");
    }
  });
  // The page offers what the distribution's profile fields let the player edit. Each change
  // ends with the app's notice and signs the player out, who logs in with what was changed.
  const auto logIn = [&](const std::string& shot) {
    OpenLoginWindow(windows, "");
    if (phoneFirst) {
      LogInByPhone(windows, account, account.password, shot);
    } else {
      LogInByEmail(windows, account.email, account.password, shot);
    }
  };
  if (phoneFirst) {
    ok &= ok && tour.Step("the player changes the phone number on the account page", [&] {
      const auto full = VerifyPhone(windows, "ChangePhoneBtn", account.otherNumber,
                                    account.password, "account-ui-09-change-phone");
      Expect(full == "+86 " + account.otherNumber, "changed to " + full);
      account.number = account.otherNumber;
      AfterChange(windows, "account-ui-09-change-phone-done");
    });
    ok &= ok && tour.Step("the player logs in with the new phone number",
                          [&] { logIn("account-ui-09-login-new-phone"); });
    ok &= ok && SettleRealName(tour, phone);
  } else {
    ok &= ok && tour.Step("the player changes the e-mail address on the account page", [&] {
      ChangeEmail(windows, account);
      AfterChange(windows, "account-ui-09-change-email-done");
    });
    ok &= ok && tour.Step("the player logs in with the new e-mail address",
                          [&] { logIn("account-ui-09-login-new-email"); });
    ok &= ok && SettleRealName(tour, phone);
    ok &= ok && tour.Step("the player binds a phone number on the account page", [&] {
      VerifyPhone(windows, "BindPhoneBtn", account.otherNumber, account.password,
                  "account-ui-10-bind-phone");
      AfterChange(windows, "account-ui-10-bind-phone-done");
    });
    ok &= ok && tour.Step("the player logs in again after the binding",
                          [&] { logIn("account-ui-10-login-after-binding"); });
    ok &= ok && SettleRealName(tour, phone);
  }
  ok &= ok && tour.Step("the account page shows the changes and offers what is left", [&] {
    OpenAccountPage(windows, "account-ui-10-page-after-changes");
    const auto phoneShown = PageField(windows, "PhoneNumberContent", "PhoneNumberInputField");
    Expect(phoneShown.ends_with(account.otherNumber), "the page shows \"" + phoneShown + "\"");
    // A bound phone is changed from now on; a confirmed address is not changed here.
    Expect(PageOffers(windows, "ChangePhoneBtn") && !PageOffers(windows, "BindPhoneBtn"),
           "the page does not offer the phone's change alone");
    if (!phoneFirst) {
      const auto emailShown = PageField(windows, "EmailContent", "EmailInputField");
      Expect(emailShown == account.email, "the page shows \"" + emailShown + "\"");
      Expect(!PageOffers(windows, "ChangeEmailBtn"),
             "the page offers to change a confirmed address");
    }
  });
  // Last, since a reset ends the account's sessions at the gateway.
  ok &= ok && tour.Step("the player resets the password from the account page",
                        [&] { ResetPassword(windows, account, phoneFirst); });
  ok &= ok && tour.Step("the player signs out from the account page and logs in again", [&] {
    if (!windows.Showing(kPage)) OpenAccountPage(windows, "account-ui-12-account-page");
    LogOutFromPage(windows);
    logIn("account-ui-14-login-again");
  });
  ok &= ok && SettleRealName(tour, phone);
  ok &= ok && tour.Step("the new account is the one signed in, back on the menu", [&] {
    tour.Frames(10);
    const auto& user = Player();
    const auto who = phoneFirst ? user.Phone.value_or("") : user.Email.value_or("");
    Expect(who.find(phoneFirst ? account.number : account.email) != std::string::npos,
           "signed in as \"" + who + "\"");
    // The real-name check may have written over the line that names the player.
    const auto status = tour.TextAt(kMenuStatus);
    Expect(status.starts_with("Signed in as") || status.starts_with("Identity checked"),
           "the status reads \"" + status + "\"");
    tour.Screenshot("account-ui-15-signed-in");
  });
  return ok;
}

}  // namespace qm::host

// The tour's real-name steps. On china and vietnam the sample game checks the player's identity
// after every sign-in and then the minors' rules. The identities typed here are plainly made up
// (the sandbox's identity service accepts any well-formed one); none of them may reach the log.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "account_ui/kit/ui_window_dialog.h"
#include "accounts/account_state_manager.h"
#include "host/sandbox_phone.h"
#include "host/tour_driver.h"
#include "host/tour_steps.h"
#include "platform/base/console.h"
#include "platform/base/log_line.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/localization.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "realname/ui/anti_addiction_view.h"
#include "realname/ui/verify_real_name_view.h"
#include "realname/ui/verify_real_name_view_vietnam.h"
#include "sandbox/android/channel_accounts_stand_in.h"
#include "sandbox/android/device_stand_in.h"
#include "sandbox/gateway/gateway.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"

namespace qm::host {
namespace {

using Quillmarsh::RealName::UI::AntiAddictionView;
using Quillmarsh::RealName::UI::VerifyRealNameView;
using Quillmarsh::RealName::UI::VerifyRealNameViewVietnam;

// A made-up adult and a made-up fourteen-year-old in the form the China service checks: 18
// characters, the birth date at characters 7 to 14.
constexpr const char* kChinaAdultName = "示例成人";
constexpr const char* kChinaAdultNumber = "000000199001010011";
constexpr const char* kChinaMinorName = "示例少年";
constexpr const char* kChinaMinorNumber = "000000201203030044";

// The fourth digit of a Vietnamese number gives the century of birth, the next two the year.
struct VietnamIdentity {
  const char* name = "Nguyen Van Mau";
  const char* address = "1 Duong Mau, Ha Noi";
  const char* email = "mau@example.test";
  const char* phone = "0912345678";
  const char* number = "079201000001";
  int birthYear = 2001;
  const char* place = "Ha Noi";
};
const VietnamIdentity kVietnamMinor{.name = "Tran Thi Mau",
                                    .email = "be.mau@example.test",
                                    .phone = "0912345679",
                                    .number = "079310000002",
                                    .birthYear = 2010};

// The log lines that hold any of the typed identities' names, numbers or birth dates. Watched
// from the first real-name step on, on whatever thread a line is written.
struct IdentityLogWatch {
  std::mutex mutex;
  std::vector<std::string> leaked;
  bool watching = false;
  Subscription logged;
};

IdentityLogWatch& WatchTheLog() {
  auto& watch = Runtime::Current().Get<IdentityLogWatch>();
  if (std::exchange(watch.watching, true)) return watch;
  watch.logged = Runtime::Current().Get<Console>().Logged.Subscribe(
      [&watch](const std::string& text, const std::string&, LogKind) {
        static constexpr const char* kTyped[] = {
            kChinaAdultName,  kChinaAdultNumber, "19900101",     "1990-01-01",
            kChinaMinorName,  kChinaMinorNumber, "20120303",     "2012-03-03",
            "Nguyen Van Mau", "Tran Thi Mau",    "079201000001", "079310000002",
            "0912345678",     "0912345679",      "Duong Mau",    "mau@example.test"};
        for (const char* typed : kTyped) {
          if (text.find(typed) == std::string::npos) continue;
          std::lock_guard lock(watch.mutex);
          watch.leaked.push_back(text);
          return;
        }
      });
  return watch;
}

// What the sample game's status line says once its checks have ended.
bool ChecksEnded(const std::string& status) {
  if (status.ends_with("identity checked")) return true;
  for (const char* outcome : {"Play is limited", "Identity not verified", "Signed out",
                              "This sign-in has no real-name rules"}) {
    if (status.starts_with(outcome)) return true;
  }
  return false;
}

template <class View>
engine::GameObject* Shown() {
  auto* view = View::Instance();
  if (!view) return nullptr;
  auto& owner = view->Owner();
  return owner.ActiveInHierarchy() ? &owner : nullptr;
}

// Drags the form's scroll view until `path` lies wholly inside it, as a player scrolls down. Each
// drag rests before the finger lifts, so that the content stops where it was dragged to, and the
// next look waits until the content is still: a glide after the release goes as far as the
// frames' timing makes it, so a look during one, or a drag that starts in one, misses the field.
void ScrollTo(TourDriver& tour, const std::string& viewport, const std::string& path) {
  auto* scroll = tour.Find(viewport).Parent()->GetComponent<ui::ScrollRect>();
  auto* content = ui::RectOf(tour.Find(viewport + "/Content"));
  Expect(scroll && content, viewport + " is no scroll view's viewport");
  const auto slow = [&] {
    const auto speed = scroll->Velocity();
    return std::fabs(speed.x) < 1 && std::fabs(speed.y) < 1;
  };
  for (int i = 0; i < 12; ++i) {
    std::optional<ui::Vector2> last;
    tour.RunUntil(std::chrono::seconds(3), [&] {
      const auto now = content->AnchoredPosition();
      const bool still = last && *last == now && slow();
      last = now;
      return still;
    });
    const auto view = ui::RectOf(tour.Find(viewport))->ScreenRect();
    const auto target = ui::RectOf(tour.Find(path))->ScreenRect();
    const float below = target.Bottom() - view.Bottom();
    if (below <= 0 && target.y >= view.y) return;
    const float by = below > 0 ? -std::min(below + 24, view.height / 2) : view.height / 3;
    const ui::Point from{view.x + view.width / 2, view.y + view.height / 2};
    tour.Drag(from, {from.x, from.y + by}, 12, slow);
  }
  Expect(false, path + " cannot be scrolled into view");
}

void TypeInto(TourDriver& tour, const std::string& field, const std::string& text) {
  tour.Click(field);
  tour.Type(text);
  tour.Frames(2);
}

// A screenshot in each language that has the view's texts; the language is put back.
void ShotInLanguages(TourDriver& tour, const std::string& name,
                     const std::vector<std::string>& languages) {
  auto& localization = engine::Localization::Current();
  const auto was = localization.CurrentLanguage();
  for (const auto& language : languages) {
    if (!localization.SetCurrentLanguage(language)) continue;
    tour.Frames(3);
    tour.Screenshot(name + "-" + language);
  }
  localization.SetCurrentLanguage(was);
  tour.Frames(3);
}

void FillChinaForm(TourDriver& tour, const std::string& name, const std::string& number,
                   const std::string& shot) {
  const auto form = Shown<VerifyRealNameView>()->Path();
  // Its texts are the template's own, in Chinese.
  if (!shot.empty()) tour.Screenshot(shot + "-empty");
  TypeInto(tour, form + "/content/nameInput/InputField (TMP)", name);
  TypeInto(tour, form + "/content/idInput/InputField (TMP)", number);
  if (!shot.empty()) tour.Screenshot(shot + "-typed");
  tour.Click(form + "/content/buttonGroup/confirmButton");
}

void PickDate(TourDriver& tour, SandboxPhone& phone, const std::string& viewport,
              const std::string& row, int year, int month, int day) {
  ScrollTo(tour, viewport, row);
  const auto before = phone.Device().DialogsShown();
  tour.Click(row + "/dayInput/Button");
  tour.Frames(2);
  Expect(phone.Device().DialogsShown() == before + 1, "no date picker for " + row);
  phone.Device().PickDate(year, month - 1, day);
  tour.Frames(2);
}

void FillVietnamForm(TourDriver& tour, SandboxPhone& phone, const VietnamIdentity& who,
                     const std::string& shot) {
  const auto form = Shown<VerifyRealNameViewVietnam>()->Path();
  const auto viewport = form + "/content/Scroll View/Viewport";
  const auto content = viewport + "/Content";
  if (!shot.empty()) ShotInLanguages(tour, shot + "-empty", {"Vietnamese", "English", "Chinese"});
  const auto type = [&](const std::string& row, const std::string& text) {
    ScrollTo(tour, viewport, content + "/" + row);
    TypeInto(tour, content + "/" + row + "/InputField (TMP)", text);
  };
  type("nameInput", who.name);
  type("addressInput", who.address);
  type("emailInput", who.email);
  type("phoneInput", who.phone);
  type("idInput", who.number);
  PickDate(tour, phone, viewport, content + "/birthdayInput", who.birthYear, 3, 5);
  type("approvalAuthPlaceInput", who.place);
  PickDate(tour, phone, viewport, content + "/approvalDateInput", 2020, 6, 1);
  if (!shot.empty()) tour.Screenshot(shot + "-typed");
  tour.Click(form + "/content/buttonGroup/submitButton");
}

// Waits until the game's checks have ended; false when a form is up instead.
bool AwaitChecks(TourDriver& tour, std::chrono::seconds limit) {
  tour.RunUntil(limit, [&] {
    return Shown<VerifyRealNameView>() || Shown<VerifyRealNameViewVietnam>() ||
           ChecksEnded(tour.TextAt(kMenuStatus));
  });
  return !Shown<VerifyRealNameView>() && !Shown<VerifyRealNameViewVietnam>();
}

// The checks ended, and passed when `passed`.
void ExpectChecksEndedWith(TourDriver& tour, bool passed) {
  const bool ended = tour.RunUntil(std::chrono::seconds(20), [&] {
    return !Shown<VerifyRealNameView>() && !Shown<VerifyRealNameViewVietnam>() &&
           ChecksEnded(tour.TextAt(kMenuStatus));
  });
  const auto status = tour.TextAt(kMenuStatus);
  Expect(ended, "the checks did not end; the status reads \"" + status + "\"");
  Expect(status.ends_with("identity checked") == passed, "the status reads \"" + status + "\"");
  std::printf("  status: %s\n", qm::OneLogLine(status).c_str());
}

bool SignedIn() {
  const auto manager = Quillmarsh::Services::Accounts::Sdk::AccountStateManager::Instance();
  return manager && manager->HasLoggedIn();
}

// Signs in from the game's sign-in screen when nobody is: as the device's guest, or on vietnam
// with Google through the channel's stand-in. True when it signed in.
bool EnsureSignedIn(TourDriver& tour, SandboxPhone& phone) {
  if (SignedIn()) return false;
  const std::string choices = "SignIn(Clone)/Card/Choices/";
  const bool google = !tour.Engine().Find(choices + "Guest");
  if (google) phone.ChannelAccounts().SignInAs("tour-player", "Tour Player", "GoogleAccount");
  tour.Click(choices + (google ? "Google" : "Guest"));
  Expect(tour.RunUntil(std::chrono::seconds(20), [] { return SignedIn(); }),
         "still signed out after 20 seconds");
  return true;
}

// The menu's "Log out" and the SDK's confirmation; the sign-in screen comes back.
void LogOut(TourDriver& tour) {
  tour.Click(kMenuItems + "LogOut");
  tour.Frames(10);
  auto* dialog =
      tour.Engine().FindObjectOfType<Quillmarsh::Services::Accounts::Utils::UI::UIWindowDialog>();
  Expect(dialog != nullptr, "no confirmation dialog");
  tour.Click(dialog->Owner().Path() + "/DialogContent/Btns/AgreeBtn");
  Expect(tour.RunUntil(std::chrono::seconds(10), [] { return !SignedIn(); }),
         "still signed in after the logout");
  tour.Frames(10);
}

// Friday to Sunday from 20:00 to 21:00 China time, when the rules let minors play (public
// holidays aside).
bool MinorsPlayNowInChina() {
  const std::time_t china = std::time(nullptr) + 8 * 3600;
  std::tm parts{};
  gmtime_r(&china, &parts);
  const bool weekend = parts.tm_wday == 5 || parts.tm_wday == 6 || parts.tm_wday == 0;
  return weekend && parts.tm_hour == 20;
}

// The pop-up of a failed identity lookup, when a lookup is made (an identity cached on the
// phone needs none); its button asks again once the service answers.
void PressRetryWhenAsked(TourDriver& tour, sandbox::Gateway& gateway) {
  using Quillmarsh::Common::UI::QMPopWindowView;
  tour.RunUntil(std::chrono::seconds(20), [&] {
    return tour.Engine().FindObjectOfType<QMPopWindowView>() != nullptr ||
           Shown<AntiAddictionView>() || ChecksEnded(tour.TextAt(kMenuStatus));
  });
  gateway.ClearOverrides();
  auto* popUp = tour.Engine().FindObjectOfType<QMPopWindowView>();
  if (!popUp) {
    std::printf("  the identity is kept on this phone: no lookup\n");
    return;
  }
  tour.Frames(5);
  tour.Screenshot("05-realname-china-retry");
  tour.Click(popUp->Owner().Path() + "/content/confirmButton");
}

// Types the minor into the form when it opens; a restarted phone knows the minor already.
template <class Fill>
void FillWhenAsked(TourDriver& tour, const Fill& fill) {
  if (!AwaitChecks(tour, std::chrono::seconds(20))) {
    fill();
    return;
  }
  std::printf("  the identity is kept on this phone: no form\n");
}

bool Active(TourDriver& tour, const std::string& path) {
  const auto* object = tour.Engine().Find(path);
  return object && object->ActiveInHierarchy();
}

// The blocking dialog of a minor who may not play: it offers only quit and change account; it
// is shown in the three languages, then the player changes account.
void ExpectRefusedAndChangeAccount(TourDriver& tour, const std::string& shot) {
  const bool shown =
      tour.RunUntil(std::chrono::seconds(20), [] { return Shown<AntiAddictionView>() != nullptr; });
  Expect(shown, "no play-limit dialog; the status reads \"" + tour.TextAt(kMenuStatus) + "\"");
  tour.Frames(5);
  const auto dialog = Shown<AntiAddictionView>()->Path();
  const auto buttons = dialog + "/content/buttonGroup/";
  Expect(Active(tour, buttons + "quitButton"), "no quit button");
  Expect(Active(tour, buttons + "changeAccountButton"), "no change-account button");
  Expect(!Active(tour, buttons + "confirmButton"), "the dialog can be dismissed");
  std::printf("  refused: %s\n",
              qm::OneLogLine(tour.TextAt(dialog + "/content/description/Text (TMP)")).c_str());
  ShotInLanguages(tour, shot, {"Chinese", "English", "Vietnamese"});
  const auto status = tour.TextAt(kMenuStatus);
  Expect(status.starts_with("Play is limited"), "the status reads \"" + status + "\"");
  tour.Click(buttons + "changeAccountButton");
  Expect(tour.RunUntil(std::chrono::seconds(10), [] { return !SignedIn(); }),
         "still signed in after changing account");
  tour.Frames(10);
  Expect(!Shown<AntiAddictionView>(), "the dialog stayed");
}

bool RulesApply(TourDriver& tour) {
  return tour.Options().distro == "china" || tour.Options().distro == "vietnam";
}

}  // namespace

bool SettleRealName(TourDriver& tour, SandboxPhone& phone) {
  if (!RulesApply(tour)) return true;
  WatchTheLog();
  return tour.Step("the game checks the player's identity after the sign-in", [&] {
    if (AwaitChecks(tour, std::chrono::seconds(20))) {
      const auto status = tour.TextAt(kMenuStatus);
      Expect(ChecksEnded(status), "no identity check; the status reads \"" + status + "\"");
      std::printf("  known identity: %s\n", qm::OneLogLine(status).c_str());
      return;
    }
    // The Vietnam form is a kind of China form, so it is asked for first.
    if (Shown<VerifyRealNameViewVietnam>()) {
      std::printf("  the Vietnam identity form: a made-up adult is typed in\n");
      FillVietnamForm(tour, phone, VietnamIdentity{}, "05-realname-vietnam-form");
    } else {
      std::printf("  the China identity form: a made-up adult is typed in\n");
      FillChinaForm(tour, kChinaAdultName, kChinaAdultNumber, "05-realname-china-form");
    }
    ExpectChecksEndedWith(tour, true);
    tour.Screenshot("05-realname-verified");
  });
}

bool RealNameTour(TourDriver& tour, SandboxPhone& phone) {
  if (!RulesApply(tour)) {
    return tour.Step("real-name checks: " + tour.Options().distro + " has no real-name rules",
                     [] {});
  }
  WatchTheLog();
  // The account tours have settled their sign-ins' checks; a sign-in made here, or a form still
  // open, is settled now.
  bool signedInHere = false;
  bool ok = tour.Step("a player is signed in", [&] { signedInHere = EnsureSignedIn(tour, phone); });
  if (signedInHere || Shown<VerifyRealNameView>() || Shown<VerifyRealNameViewVietnam>())
    ok &= SettleRealName(tour, phone);
  ok &= tour.Step("the signed-in adult may play now", [&] {
    tour.Click(kMenuItems + "PlayLimits");
    const bool answered = tour.RunUntil(std::chrono::seconds(10), [&] {
      return tour.TextAt(kMenuStatus).starts_with("You may play now");
    });
    Expect(answered, "the status reads \"" + tour.TextAt(kMenuStatus) + "\"");
    tour.Screenshot("05-realname-play-limits");
  });
  if (tour.Options().distro == "china") {
    const bool allowed = MinorsPlayNowInChina();
    ok &= tour.Step(
        allowed ? "a minor signs in as a guest, within the hour minors may play"
                : "a minor signs in as a guest and is refused at this hour",
        [&] {
          LogOut(tour);
          // The identity service fails the first lookup: the retry pop-up.
          auto* gateway = phone.LocalGateway();
          if (gateway) {
            gateway->Override("POST", "/Idcheck/GetIdentity", [](const auto&) {
              return sandbox::GatewayReply::Error(500, 1, "服务繁忙，请稍后再试");
            });
          }
          tour.Click("SignIn(Clone)/Card/Choices/Guest");
          Expect(tour.RunUntil(std::chrono::seconds(20), [] { return SignedIn(); }),
                 "still signed out after 20 seconds");
          if (gateway) PressRetryWhenAsked(tour, *gateway);
          FillWhenAsked(tour, [&] { FillChinaForm(tour, kChinaMinorName, kChinaMinorNumber, ""); });
          if (allowed) {
            ExpectChecksEndedWith(tour, true);
            return;
          }
          ExpectRefusedAndChangeAccount(tour, "05-realname-china-minor-refused");
        });
  } else {
    ok &= tour.Step("a minor signs in with another Google account and is refused", [&] {
      LogOut(tour);
      phone.ChannelAccounts().SignInAs("tour-minor", "Tour Minor", "GoogleAccount");
      tour.Click("SignIn(Clone)/Card/Choices/Google");
      Expect(tour.RunUntil(std::chrono::seconds(20), [] { return SignedIn(); }),
             "still signed out after 20 seconds");
      FillWhenAsked(tour, [&] { FillVietnamForm(tour, phone, kVietnamMinor, ""); });
      ExpectRefusedAndChangeAccount(tour, "05-realname-vietnam-minor-refused");
    });
  }
  ok &= tour.Step("no name, identity number or birth date typed here reached the log", [&] {
    auto& watch = WatchTheLog();
    std::lock_guard lock(watch.mutex);
    Expect(watch.leaked.empty(), std::to_string(watch.leaked.size()) + " lines, the first: " +
                                     (watch.leaked.empty() ? "" : watch.leaked.front()));
  });
  return ok;
}

}  // namespace qm::host

// The tour's real-name steps. On china and vietnam the sample game checks the player's identity
// after every sign-in and then the minors' rules. The identities typed here are plainly made up
// (the sandbox's identity service accepts any well-formed one); none of them may reach the log.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "accounts/account_state_manager.h"
#include "host/sandbox_phone.h"
#include "host/tour_driver.h"
#include "host/tour_steps.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/localization.h"
#include "realname/ui/anti_addiction_view.h"
#include "realname/ui/verify_real_name_view.h"
#include "realname/ui/verify_real_name_view_vietnam.h"
#include "sandbox/android/channel_accounts_stand_in.h"
#include "sandbox/android/device_stand_in.h"
#include "sandbox/gateway/gateway.h"

namespace qm::host {
namespace {

using Quillmarsh::RealName::UI::AntiAddictionView;
using Quillmarsh::RealName::UI::VerifyRealNameView;
using Quillmarsh::RealName::UI::VerifyRealNameViewVietnam;

// A made-up adult and minor in the form the China service checks: 18 characters, the birth date
// at characters 7 to 14.
constexpr const char* kChinaAdultName = "示例成人";
constexpr const char* kChinaAdultNumber = "000000199001010011";
[[maybe_unused]] constexpr const char* kChinaMinorName = "示例少年";
[[maybe_unused]] constexpr const char* kChinaMinorNumber = "000000201506010022";

struct VietnamIdentity {
  const char* name = "Nguyen Van Mau";
  const char* address = "1 Duong Mau, Ha Noi";
  const char* email = "mau@example.test";
  const char* phone = "0912345678";
  const char* number = "079201000001";  // born in 2001
  const char* place = "Ha Noi";
};

// What the sample game's status line says once its checks have ended.
bool ChecksEnded(const std::string& status) {
  for (const char* outcome : {"Identity checked", "Play is limited", "Identity not verified",
                              "Signed out", "This sign-in has no real-name rules"}) {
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

void PickDate(TourDriver& tour, SandboxPhone& phone, const std::string& row, int year, int month,
              int day) {
  const auto before = phone.Device().DialogsShown();
  tour.Click(row + "/dayInput/Button");
  tour.Frames(2);
  Expect(phone.Device().DialogsShown() == before + 1, "no date picker for " + row);
  phone.Device().PickDate(year, month - 1, day);
  tour.Frames(2);
}

void FillVietnamForm(TourDriver& tour, SandboxPhone& phone, const VietnamIdentity& who,
                     const std::string& shot) {
  const auto content =
      Shown<VerifyRealNameViewVietnam>()->Path() + "/content/Scroll View/Viewport/Content";
  if (!shot.empty()) ShotInLanguages(tour, shot + "-empty", {"Vietnamese", "English", "Chinese"});
  TypeInto(tour, content + "/nameInput/InputField (TMP)", who.name);
  TypeInto(tour, content + "/addressInput/InputField (TMP)", who.address);
  TypeInto(tour, content + "/emailInput/InputField (TMP)", who.email);
  TypeInto(tour, content + "/phoneInput/InputField (TMP)", who.phone);
  TypeInto(tour, content + "/idInput/InputField (TMP)", who.number);
  PickDate(tour, phone, content + "/birthdayInput", 2001, 3, 5);
  TypeInto(tour, content + "/approvalAuthPlaceInput/InputField (TMP)", who.place);
  PickDate(tour, phone, content + "/approvalDateInput", 2020, 6, 1);
  if (!shot.empty()) tour.Screenshot(shot + "-typed");
  tour.Click(Shown<VerifyRealNameViewVietnam>()->Path() + "/content/buttonGroup/submitButton");
}

// Waits until the game's checks have ended; false when a form is up instead.
bool AwaitChecks(TourDriver& tour, std::chrono::seconds limit) {
  tour.RunUntil(limit, [&] {
    return Shown<VerifyRealNameView>() || Shown<VerifyRealNameViewVietnam>() ||
           ChecksEnded(tour.TextAt(kMenuStatus));
  });
  return !Shown<VerifyRealNameView>() && !Shown<VerifyRealNameViewVietnam>();
}

void ExpectChecksEndedWith(TourDriver& tour, const std::string& start) {
  const bool ended = tour.RunUntil(std::chrono::seconds(20), [&] {
    return !Shown<VerifyRealNameView>() && !Shown<VerifyRealNameViewVietnam>() &&
           ChecksEnded(tour.TextAt(kMenuStatus));
  });
  const auto status = tour.TextAt(kMenuStatus);
  Expect(ended, "the checks did not end; the status reads \"" + status + "\"");
  Expect(status.starts_with(start), "the status reads \"" + status + "\"");
  std::printf("  status: %s\n", status.c_str());
}

bool SignedIn() {
  const auto manager = Quillmarsh::Services::Accounts::Sdk::AccountStateManager::Instance();
  return manager && manager->HasLoggedIn();
}

// Signs in from the game's sign-in screen when nobody is: as the device's guest, or on vietnam
// with Google through the channel's stand-in.
void EnsureSignedIn(TourDriver& tour, SandboxPhone& phone) {
  if (SignedIn()) return;
  const std::string choices = "SignIn(Clone)/Card/Choices/";
  const bool google = !tour.Engine().Find(choices + "Guest");
  if (google) phone.ChannelAccounts().SignInAs("tour-player", "Tour Player", "GoogleAccount");
  tour.Click(choices + (google ? "Google" : "Guest"));
  Expect(tour.RunUntil(std::chrono::seconds(20), [] { return SignedIn(); }),
         "still signed out after 20 seconds");
}

bool RulesApply(TourDriver& tour) {
  return tour.Options().distro == "china" || tour.Options().distro == "vietnam";
}

}  // namespace

bool SettleRealName(TourDriver& tour, SandboxPhone& phone) {
  if (!RulesApply(tour)) return true;
  return tour.Step("the game checks the player's identity after the sign-in", [&] {
    if (AwaitChecks(tour, std::chrono::seconds(20))) {
      const auto status = tour.TextAt(kMenuStatus);
      Expect(ChecksEnded(status), "no identity check; the status reads \"" + status + "\"");
      std::printf("  known identity: %s\n", status.c_str());
      return;
    }
    if (Shown<VerifyRealNameView>()) {
      std::printf("  the China identity form: a made-up adult is typed in\n");
      FillChinaForm(tour, kChinaAdultName, kChinaAdultNumber, "05-realname-china-form");
    } else {
      std::printf("  the Vietnam identity form: a made-up adult is typed in\n");
      FillVietnamForm(tour, phone, VietnamIdentity{}, "05-realname-vietnam-form");
    }
    ExpectChecksEndedWith(tour, "Identity checked");
    tour.Screenshot("05-realname-verified");
  });
}

bool RealNameTour(TourDriver& tour, SandboxPhone& phone) {
  if (!RulesApply(tour)) {
    return tour.Step("real-name checks: " + tour.Options().distro + " has no real-name rules",
                     [] {});
  }
  bool ok = tour.Step("a player is signed in", [&] { EnsureSignedIn(tour, phone); });
  ok &= SettleRealName(tour, phone);
  ok &= tour.Step("the signed-in adult may play now", [&] {
    tour.Click(kMenuItems + "PlayLimits");
    const bool answered = tour.RunUntil(std::chrono::seconds(10), [&] {
      return tour.TextAt(kMenuStatus).starts_with("You may play now");
    });
    Expect(answered, "the status reads \"" + tour.TextAt(kMenuStatus) + "\"");
    tour.Screenshot("05-realname-play-limits");
  });
  return ok;
}

}  // namespace qm::host

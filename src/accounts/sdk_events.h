#pragma once

// What the account, minors' rules and mail code tell the game module. The members are process-wide
// (one runtime slot), so subscribers outlive a replaced state manager; the code raises them
// through the manager's `Events` instance, or through the four static raisers. A raiser with an
// error text logs a subscriber's exception under it (later subscribers miss that raise); the
// others let it reach the caller. Every raiser does nothing when nobody listens.
//
// Subscribing is safe from any thread; raising happens on the main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts/account_state.h"
#include "accounts/claimed_platform_game_items.h"
#include "accounts/login_error_code.h"
#include "accounts/multicast.h"
#include "accounts/observable_result_extension.h"
#include "service_core/core/failure.h"

namespace Quillmarsh::Services::Accounts::Sdk {

using AccountResult = ResultItem<AccountSuccessResult, Core::Failure<AccountFailResult>>;
using StateResult = ResultItem<std::shared_ptr<SdkState>, Core::Failure<LoginErrorCode>>;
using ClaimedItems = std::vector<MailService::V1::ClaimedPlatformGameItems>;

class SdkEvents {
 public:
  struct Members {
    Utils::Multicast<void()> OnInitialized;
    Utils::Multicast<void()> OnMailClaimTopic;
    Utils::Multicast<void(const ClaimedItems&)> OnMailClaim;
    Utils::Multicast<void(const std::string&, const std::string&)> OnBindPhone;
    Utils::Multicast<void(const std::string&, const std::string&)> OnBindEmail;
    Utils::Multicast<void(const std::string&)> OnDisAgreePrivacy;
    Utils::Multicast<void()> OnShowPrivacyPolicy;
    Utils::Multicast<std::optional<std::string>()> OnGetLocalDeviceId;
    Utils::Multicast<std::optional<std::string>()> OnGetLocalDataId;
    Utils::Multicast<void(const AccountResult&)> LoginResultAction;
    Utils::Multicast<void(const AccountResult&)> LoginResultForRealName;
    Utils::Multicast<void(const std::string&)> ShouldShowRealNameView;
    Utils::Multicast<void(const std::string&)> ShouldCloseRealNameView;
    Utils::Multicast<void(const std::string&)> ShouldShowAntiAddictionView;
    Utils::Multicast<void(const std::string&)> ShouldCloseAntiAddictionView;
    Utils::Multicast<void(bool, const LogOffExtra&)> LogoffAction;
    Utils::Multicast<void(bool)> LogoutAction;
    Utils::Multicast<void(const AccountResult&)> SignUpResultAction;
    Utils::Multicast<void(const StateResult&)> OnAccountChange;
    Utils::Multicast<void(const AccountResult&)> RenewResultAction;
    Utils::Multicast<void()> OnClickBindApple;
    Utils::Multicast<void()> OnClickBindGoogle;
    Utils::Multicast<bool()> OnGetLegencyAvailable;
  };

  // The members of the current runtime, for subscribing.
  static Members& All();

  void Initialized() const;
  static void MailClaimTopic();
  static void OnMialClaim(const ClaimedItems& list);
  static void BindPhone(const std::string& state, const std::string& extra);
  static void BindEmail(const std::string& state, const std::string& extra);
  void DisAgreePrivacy(const std::string& extra) const;
  void ShowPrivacyPolicy() const;
  // The last subscriber's value; none without one.
  std::optional<std::string> GetLocalDeviceId() const;
  std::optional<std::string> GetLocalDataId() const;
  void OnLoginResultAction(const AccountResult& r) const;
  void OnLoginResultForRealName(const AccountResult& r) const;
  void OnShouldShowRealNameView(const std::string& extra) const;
  void OnShouldCloseRealNameView(const std::string& extra) const;
  void OnShouldShowAntiAddictionView(const std::string& extra) const;
  void OnShouldCloseAntiAddictionView(const std::string& extra) const;
  void OnLogoffAction(bool e, const LogOffExtra& extra) const;
  void OnLogoutAction(bool e) const;
  void OnSignUpResultAction(const AccountResult& r) const;
  void OnAccountChanged(const StateResult& r) const;
  void OnRenewResultAction(const AccountResult& r) const;
  void ClickBindApple() const;
  void ClickBindGoogle() const;
  // The last subscriber's value; false without one.
  bool GetLegencyAvailable() const;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk

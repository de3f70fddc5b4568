#include "accounts/account_sdk_controller.h"

#include <memory>

#include "accounts/account_state_manager.h"
#include "accounts/account_ui_parents.h"
#include "accounts/localization.h"
#include "platform/base/console.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/base_account_agent.h"

namespace Quillmarsh::Services::Accounts {

std::string AccountSdkController::LogoutText() {
  return Localize::Localization::Instance().GetNetLocalization("cloudsave/logout_success",
                                                               "退出登录成功");
}

std::string AccountSdkController::PairText(const std::pair<bool, std::string>& pair) {
  return std::string("(") + (pair.first ? "True" : "False") + ", " + pair.second + ")";
}

std::pair<bool, std::string> AccountSdkController::Logout() {
  qm::Log::Info("LogOut start");
  if (auto manager = Sdk::AccountStateManager::Instance()) manager->Logout();
  std::pair<bool, std::string> result{true, LogoutText()};
  qm::Log::Info("Logout end " + PairText(result));
  return result;
}

std::pair<bool, std::string> AccountSdkController::LogoutAll() {
  std::pair<bool, std::string> result{true, LogoutText()};
  auto manager = Sdk::AccountStateManager::Instance();
  if (!manager || !manager->HasLoggedIn()) return result;
  Utils::Notices::ShowLoading(1);
  auto* agent =
      ZaraDuz::Agent::AgentHub::Instance().GetAccountAgent(manager->State->CurrentLoginType);
  if (!agent) {
    result = Logout();
    Utils::Notices::HideLoading();
    Utils::Notices::Toast(result.second);
    return result;
  }
  qm::Log::Info("LogOut start");
  agent->callLogout("");
  return result;
}

std::pair<bool, std::string> AccountSdkController::ExternalLogout() {
  std::pair<bool, std::string> result{true, LogoutText()};
  auto manager = Sdk::AccountStateManager::Instance();
  if (!manager) return result;
  auto& hub = ZaraDuz::Agent::AgentHub::Instance();
  auto* agent = hub.GetAccountAgent(manager->State->Session.LoginBy);
  if (!agent) {
    qm::Log::Info("LogOut start");
    manager->ExternalLogout();
    qm::Log::Info("Logout end " + PairText(result));
    Utils::Notices::Toast(result.second);
    return result;
  }
  // The handler removes itself, so it owns its own subscription.
  auto subscription = std::make_shared<qm::Subscription>();
  *subscription = hub.Callback().onLogout.Subscribe([subscription, result](auto*) {
    if (auto current = Sdk::AccountStateManager::Instance()) current->ExternalLogout();
    subscription->Reset();
    Utils::Notices::HideLoading();
    qm::Log::Info("Logout end " + PairText(result));
    Utils::Notices::Toast(result.second);
  });
  agent->callLogout("");
  qm::Log::Info("LogOut start");
  Utils::Notices::ShowLoading(1);
  return result;
}

}  // namespace Quillmarsh::Services::Accounts

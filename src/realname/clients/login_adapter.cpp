/*
 * Hooks a real-name client to the shared account events. The events hold the two handlers, the
 * handlers hold the adapter weakly, and the adapter holds its client weakly, so none of these
 * links keeps a client alive. The tokens kept here are what takes the handlers out again, before
 * each new registration and on destruction.
 */
#include "realname/clients/login_adapter.h"

#include "platform/base/console.h"
#include "realname/clients/anti_addiction_poller.h"

namespace Quillmarsh::RealName::Adapter {

using Services::Accounts::Sdk::SdkEvents;

struct LoginAdapter::Tokens {
  std::optional<Services::Accounts::Utils::SlotToken> login;
  std::optional<Services::Accounts::Utils::SlotToken> logout;
};

LoginAdapter::LoginAdapter(std::weak_ptr<Client::RealNameClientBase> realNameClient)
    : RealNameClient(std::move(realNameClient)), tokens_(std::make_shared<Tokens>()) {}

LoginAdapter::~LoginAdapter() {
  Unsubscribe();
}

// A token is reset once its handler is removed, so a second call finds nothing to do.
void LoginAdapter::Unsubscribe() {
  auto& events = SdkEvents::All();
  auto& tokens = *tokens_;
  if (tokens.login) events.LoginResultForRealName.Remove(*tokens.login);
  if (tokens.logout) events.LogoutAction.Remove(*tokens.logout);
  tokens.login.reset();
  tokens.logout.reset();
}

void LoginAdapter::RegistCallback() {
  Unsubscribe();
  auto& events = SdkEvents::All();
  // Works only once a `shared_ptr` owns the adapter; called from the constructor it would be empty
  // and both handlers would do nothing.
  const std::weak_ptr<LoginAdapter> self = weak_from_this();
  tokens_->login =
      events.LoginResultForRealName.Add([self](const Services::Accounts::Sdk::AccountResult& ret) {
        if (auto adapter = self.lock()) adapter->SdkEventsOnLoginResultForRealName(ret);
      });
  tokens_->logout = events.LogoutAction.Add([self](bool isSuccess) {
    if (auto adapter = self.lock()) adapter->SdkEventsOnLogoutAction(isSuccess);
  });
}

void LoginAdapter::SdkEventsOnLoginResultForRealName(
    const Services::Accounts::Sdk::AccountResult& ret) {
  if (ret && ret->IsOk()) {
    qm::Log::Info(
        "[MT] LoginResultForRealName Success To Auto Set RealNamePolicy And AntiAddictionPolicy");
  }
}

void LoginAdapter::SdkEventsOnLogoutAction(bool isSuccess) {
  // After a failed logout, polling and the identity stay as they are.
  if (!isSuccess) return;
  Utils::AntiAddictionPoller::Instance().PausePolling();
  if (auto client = RealNameClient.lock()) client->ClearRunTimeRealNameInfo();
}

}  // namespace Quillmarsh::RealName::Adapter

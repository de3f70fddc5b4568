#pragma once

// Ties a real-name client to the account events: a successful logout pauses the anti-addiction
// poller and drops the client's current identity, so that the next login checks afresh. Each
// `RealNameClient` makes one; it holds its client weakly. Main thread.

#include <memory>

#include "accounts/sdk_events.h"
#include "realname/core/real_name_client_base.h"

namespace Quillmarsh::RealName::Adapter {

class LoginAdapter : public std::enable_shared_from_this<LoginAdapter> {
 public:
  explicit LoginAdapter(std::weak_ptr<Client::RealNameClientBase> realNameClient);
  ~LoginAdapter();

  // Removes this adapter's two handlers, then adds them: one subscription each however often.
  void RegistCallback();
  void SdkEventsOnLoginResultForRealName(const Services::Accounts::Sdk::AccountResult& ret);
  void SdkEventsOnLogoutAction(bool isSuccess);

  std::weak_ptr<Client::RealNameClientBase> RealNameClient;

 private:
  void Unsubscribe();

  struct Tokens;
  std::shared_ptr<Tokens> tokens_;
};

}  // namespace Quillmarsh::RealName::Adapter

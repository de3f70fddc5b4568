#pragma once

// What the accounts tests share: the service core's phone fixture (engine, gateway over real TLS,
// Java stand-in, web views), a core built on the gateway, and a distribution configuration given
// as JSON. `Reply` scripts one account-service path of the gateway.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "accounts/account_state_manager.h"
#include "platform/async/observable_transforms.h"
#include "service_core/core_facade/core_fixture.h"

namespace Quillmarsh::Services::Accounts::testing {

using Core::testing::CoreTest;
using Sdk::AccountStateManager;
using ZaraDuz::Config::UniversalSdkType;

inline constexpr const char* kGuestOnly =
    R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "grantTypes": [{"type": "Guest"}]}})";

inline std::string WithGrants(const std::string& grants) {
  return R"({"id": "g1", "version": "2.0", "distro": {"id": "d1", "grantTypes": )" + grants + "}}";
}

class AccountsTest : public CoreTest {
 protected:
  // The manager slot holds the shared HTTP client; release it before the gateway stops, which
  // otherwise waits for the client's kept connection.
  ~AccountsTest() override {
    AccountStateManager::SetInstance(nullptr);
    manager.reset();
    core.reset();
  }

  void Boot(const std::string& config = kGuestOnly) {
    core = MakeCore(config);
    manager = std::make_shared<AccountStateManager>(core, core->GameConfig());
    AccountStateManager::SetInstance(manager);
  }

  // A new manager on the same core: what a restart of the app finds.
  void Restart() {
    manager = std::make_shared<AccountStateManager>(core, core->GameConfig());
    AccountStateManager::SetInstance(manager);
  }

  template <class T>
  T AwaitFirst(const qm::Observable<T>& source) {
    auto task = source.First().ToTask();
    Await(task);
    return task.Get();
  }

  static std::string LoginReplyJson(std::int64_t id = 123, const std::string& token = "tok-1") {
    return R"({"session":{"uid":)" + std::to_string(id) + R"(,"token":")" + token +
           R"(","expire":2000000000},"user":{"id":)" + std::to_string(id) +
           R"(,"email":"a@b.c"},"player":{"id":7,"betaAccess":true},"isNewUser":false})";
  }

  static UserAuthService::LoginReply ParsedReply(const std::string& json = LoginReplyJson()) {
    return qm::json::Read<UserAuthService::LoginReply>(json);
  }

  std::optional<std::string> Bearer() const { return core->Context()->Token(); }

  std::shared_ptr<Core::QuillmarshServiceCore> core;
  std::shared_ptr<AccountStateManager> manager;
};

}  // namespace Quillmarsh::Services::Accounts::testing

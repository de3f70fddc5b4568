#pragma once

// Changes the distribution configuration in place before the accounts bootstrap: which password
// accounts log in and register, which profile fields are editable, and the password rules. For
// the game module; main thread.

#include <functional>
#include <memory>

#include "sdk_foundation/config/game_config.h"

namespace Quillmarsh::Services::Accounts {

class AccountSdkConfigBuilder {
 public:
  using GameConfigPtr = std::shared_ptr<ZaraDuz::Config::GameConfig>;

  explicit AccountSdkConfigBuilder(GameConfigPtr config) : Config(std::move(config)) {}

  // Sets the password grant's login and registration kind; Phone or Email also makes that
  // profile field always editable. Nothing happens without a password grant, and an absent
  // profile field stays absent.
  AccountSdkConfigBuilder& UsePasswordAuthAccountType(
      ZaraDuz::Config::PasswordAuthAccountType accountType);
  AccountSdkConfigBuilder& DisableProfileFieldByPasswordAccountType(
      ZaraDuz::Config::PasswordAuthAccountType accountType);
  AccountSdkConfigBuilder& UseComplexPasswordCheck(bool flag);
  AccountSdkConfigBuilder& Run(const std::function<void(AccountSdkConfigBuilder&)>& action);
  static GameConfigPtr Build(GameConfigPtr config,
                             const std::function<void(AccountSdkConfigBuilder&)>& action);

  GameConfigPtr Config;
};

}  // namespace Quillmarsh::Services::Accounts

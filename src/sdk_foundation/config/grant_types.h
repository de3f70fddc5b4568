#pragma once

// Login methods of a distribution ("grantTypes"). An entry whose "type" is exactly "Password" is
// the account-and-password login (`PasswordAuthGrantType`); any other is a login through a
// channel, platform or guest account (`NativeAuthGrantType`), whose type text names a
// `LoginType`. `GrantTypeConverter` reads each entry to the right record; an entry that is not a
// JSON object fails the whole document. Any thread.

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/json/fields.h"
#include "sdk_foundation/config/sdk_types.h"
#include "sdk_foundation/util/ref.h"

namespace qm::json {
class Value;
class Context;
}  // namespace qm::json

namespace ZaraDuz::Config {

namespace json = qm::json;

inline constexpr std::string_view kPasswordGrantType = "Password";

struct IGrantType {
  virtual ~IGrantType() = default;
  std::string Type;  // key "type"
};

struct NativeAuthGrantType : IGrantType {
  static constexpr auto kFields = json::Fields(json::Optional("type", &NativeAuthGrantType::Type))
                                      .Named("ZaraDuz.Config.NativeAuthGrantType");
};

struct AllowRegister {
  PasswordAuthAccountType AccountType = PasswordAuthAccountType::Email;
  bool Disabled = false;
  std::string DisabledWarning;  // shown when registration is disabled

  static constexpr auto kFields =
      json::Fields(json::Optional("accountType", &AllowRegister::AccountType).ByNumber(),
                   json::Optional("disabled", &AllowRegister::Disabled),
                   json::Optional("disabledWarning", &AllowRegister::DisabledWarning))
          .Named("ZaraDuz.Config.AllowRegister");
};

struct PasswordAuthGrantType : IGrantType {
  PasswordAuthAccountType AllowLogin = PasswordAuthAccountType::Email;
  bool ForceLogin = false;
  // The account subsystems expect it whenever a password grant type is configured.
  Util::Ref<Config::AllowRegister> AllowRegister;
  bool EnableFusionAuth = false;

  static constexpr auto kFields =
      json::Fields(json::Optional("type", &PasswordAuthGrantType::Type),
                   json::Optional("allowLogin", &PasswordAuthGrantType::AllowLogin).ByNumber(),
                   json::Optional("forceLogin", &PasswordAuthGrantType::ForceLogin),
                   json::Optional("allowRegister", &PasswordAuthGrantType::AllowRegister),
                   json::Optional("enableFusionAuth", &PasswordAuthGrantType::EnableFusionAuth))
          .Named("ZaraDuz.Config.PasswordAuthGrantType");
};

using GrantTypeList = std::vector<std::shared_ptr<IGrantType>>;

struct GrantTypesExtension {
  // The first entry whose type is exactly "Password", or null (also for no list).
  static std::shared_ptr<PasswordAuthGrantType> GetPasswordAuth(const GrantTypeList& grantTypes);
  static std::shared_ptr<PasswordAuthGrantType> GetPasswordAuth(
      const std::optional<GrantTypeList>& grantTypes);
  static bool IsPasswordAuth(const IGrantType& grantType);
};

// Reads one entry of "grantTypes" as the record its "type" names; writes an entry as a plain
// object of its record. A field codec of the distribution's "grantTypes".
struct GrantTypeConverter {
  static std::shared_ptr<IGrantType> Read(const json::Value& value, json::Context& context);
  static json::Value Write(const std::shared_ptr<IGrantType>& value, json::Context& context);
  static bool CanConvert(const std::type_info& type) { return type == typeid(IGrantType); }
};

}  // namespace ZaraDuz::Config

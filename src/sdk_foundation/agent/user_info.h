#pragma once

// The player and role record that the Java side receives as JSON: the hub holds one
// (`AgentHub::userInfo`), the accounts code and the channel agents fill it, and the role and
// server reports merge into it before sending it whole. Main thread.

#include <optional>
#include <string>

#include "platform/json/fields.h"

namespace ZaraDuz::Sdk::Agent::Param {

namespace json = qm::json;

struct UserInfoProperties {
  std::optional<std::string> RoleId;
  std::optional<std::string> RoleName;
  std::optional<std::string> ServerId;
  std::optional<std::string> ServerName;
  std::optional<std::string> RoleLevel;
};

class UserInfo {
 public:
  using Text = std::optional<std::string>;

  Text UserId;            // the account's user id
  Text ThirdPartyUserId;  // the channel's user id
  Text UserName;
  Text ServerId;
  Text ServerName;
  Text RoleId;
  Text RoleName;
  Text RoleLevel;
  Text Extra;

  void SetUserId(Text value) { UserId = std::move(value); }
  const Text& GetUserId() const { return UserId; }
  void SetThirdPartyUserId(Text value) { ThirdPartyUserId = std::move(value); }
  const Text& GetThirdPartyUserId() const { return ThirdPartyUserId; }
  void SetUserName(Text value) { UserName = std::move(value); }
  const Text& GetRoleId() const { return RoleId; }
  const Text& GetRoleName() const { return RoleName; }
  const Text& GetRoleLevel() const { return RoleLevel; }
  const Text& GetServerId() const { return ServerId; }
  const Text& GetServerName() const { return ServerName; }
  const Text& GetExtra() const { return Extra; }
  void SetExtra(Text value) { Extra = std::move(value); }

  // Writes each given value that is not empty; the others keep what they hold.
  UserInfo& SetUserInfoProperties(const UserInfoProperties& values);

  // The indented JSON object of the nine properties, nulls written, in declaration order.
  std::string ToString() const;
  // The same with `Extra` masked, for logs: for some channels it carries a login credential.
  std::string ToLogString() const;

  static constexpr auto kFields =
      json::Fields(json::Optional("UserId", &UserInfo::UserId),
                   json::Optional("ThirdPartyUserId", &UserInfo::ThirdPartyUserId),
                   json::Optional("UserName", &UserInfo::UserName),
                   json::Optional("ServerId", &UserInfo::ServerId),
                   json::Optional("ServerName", &UserInfo::ServerName),
                   json::Optional("RoleId", &UserInfo::RoleId),
                   json::Optional("RoleName", &UserInfo::RoleName),
                   json::Optional("RoleLevel", &UserInfo::RoleLevel),
                   json::Optional("Extra", &UserInfo::Extra))
          .Named("ZaraDuz.Sdk.Agent.Param.UserInfo");
};

// The text that stands for a secret in logs: "***" for a value, the value itself when empty.
std::string MaskForLog(const std::optional<std::string>& secret);

}  // namespace ZaraDuz::Sdk::Agent::Param

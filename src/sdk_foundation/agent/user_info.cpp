/*
 * Merges role and server details into the user record and turns that record into JSON text, either
 * whole or with `Extra` masked for logs.
 */
#include "sdk_foundation/agent/user_info.h"

#include "sdk_foundation/util/json_util.h"

namespace ZaraDuz::Sdk::Agent::Param {

namespace {

void Merge(UserInfo::Text& target, const std::optional<std::string>& value) {
  // Null and empty are both skipped, so a merge can't clear a field that is already filled.
  if (value && !value->empty()) target = value;
}

}  // namespace

UserInfo& UserInfo::SetUserInfoProperties(const UserInfoProperties& values) {
  Merge(RoleId, values.RoleId);
  Merge(RoleName, values.RoleName);
  Merge(ServerId, values.ServerId);
  Merge(ServerName, values.ServerName);
  Merge(RoleLevel, values.RoleLevel);
  return *this;
}

std::string UserInfo::ToString() const {
  return Util::JsonUtil::ToJson(*this);
}

std::string UserInfo::ToLogString() const {
  // Masking works on a copy, so the real `Extra` stays in the record.
  UserInfo masked = *this;
  if (masked.Extra && !masked.Extra->empty()) masked.Extra = MaskForLog(Extra);
  return masked.ToString();
}

std::string MaskForLog(const std::optional<std::string>& secret) {
  if (!secret || secret->empty()) return secret.value_or(std::string());
  return "***";
}

}  // namespace ZaraDuz::Sdk::Agent::Param

#include "sandbox/android/channel_accounts_stand_in.h"

#include <nlohmann/json.hpp>

namespace qm::sandbox {

std::string ChannelAccountsStandIn::Credential(const std::string& uid, const std::string& name) {
  return nlohmann::ordered_json{{"uid", uid}, {"name", name}}.dump();
}

void ChannelAccountsStandIn::SignInAs(const std::string& uid, const std::string& name) {
  auto& state = agents_.Get();
  std::lock_guard lock(state.mutex);
  state.loginAnswer = Credential(uid, name);
  state.loginFails = false;
  state.loginSilent = false;
}

void ChannelAccountsStandIn::FailLogins(const std::string& message) {
  auto& state = agents_.Get();
  std::lock_guard lock(state.mutex);
  state.loginAnswer = message;
  state.loginFails = true;
}

bool ChannelAccountsStandIn::SwitchUser(const std::string& type, const std::string& uid,
                                        const std::string& name) {
  return agents_.SendToAgent(type, "recvSwitchUser", Credential(uid, name));
}

bool ChannelAccountsStandIn::LogOutFromChannel(const std::string& type) {
  return agents_.SendToAgent(type, "recvLogout", std::string());
}

}  // namespace qm::sandbox

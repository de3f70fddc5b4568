/*
 * Forwards account messages to the hub's callback object with this agent as sender; a base logout
 * feeds its own answer straight to `recvLogout`.
 */
#include "sdk_foundation/agent/base_account_agent.h"

#include "sdk_foundation/agent/agent_hub.h"

namespace ZaraDuz::Agent {

void BaseAccountAgent::callLogout(const std::string& extra) {
  recvLogout(extra);
}

void BaseAccountAgent::recvLogin(const std::string& arg) {
  Hub().Callback().OnLogin(arg, this);
}

void BaseAccountAgent::recvLoginFail(const std::string& arg) {
  Hub().Callback().OnLoginFail(SdkError("DefaultError", arg), this);
}

void BaseAccountAgent::recvLogout(const std::string& arg) {
  auto& hub = Hub();
  // Reset before the event, so an `OnLogout` handler that reads the hub finds an empty player
  // record.
  hub.userInfo = {};
  hub.Callback().OnLogout(this);
}

void BaseAccountAgent::recvSwitchUser(const std::string& arg) {
  Hub().Callback().OnSwitchUser(arg, this);
}

}  // namespace ZaraDuz::Agent

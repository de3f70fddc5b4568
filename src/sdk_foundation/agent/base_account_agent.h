#pragma once

// The base of the account agents: login, logout, user switch and real-name calls to the channel
// SDK, and the `recv*` messages that turn its answers into `SdkCallback` events. The base calls
// nothing: a logout completes locally at once. Main thread.

#include <string>

#include "sdk_foundation/agent/sdk_agent.h"

namespace ZaraDuz::Agent {

class BaseAccountAgent : public SdkAgent {
 public:
  // Set by subclasses or the game module.
  std::string uid;
  std::string token;

  virtual bool sdkLogin() const { return !uid.empty(); }
  virtual void callLogin(const std::string& extra) {}
  virtual void callLoginConfirmSuccess(const std::string& extra) {}
  virtual void callLogout(const std::string& extra);
  virtual void callSwitchUser(const std::string& extra) {}
  virtual void callVisitorBindAccount(const std::string& extra) {}
  virtual void callShowAccountSetting(const std::string& extra) {}
  virtual void recvLogin(const std::string& arg);
  virtual void recvLoginFail(const std::string& arg);
  // Clears the hub's player record, then raises `onLogout`.
  virtual void recvLogout(const std::string& arg);
  virtual void recvSwitchUser(const std::string& arg);
  virtual void callRealNameAuth() {}
  virtual void callRequestRealName() {}
  virtual void recvRealNameResult(const std::string& arg) {}
  virtual void recvAddition(const std::string& arg) {}
};

}  // namespace ZaraDuz::Agent

#pragma once

// The channel account agents' players on the Android side: which user each channel's login
// vouches for, and a channel's switch of user. The credential a channel agent hands back is
// {"uid": ..., "name": ...}, which the sandbox gateway's account service takes as the channel's
// word. Answers go out as the agent stand-in's queued engine messages, never inside the call.
//
// Any thread.

#include <string>

#include "sandbox/android/agent_stand_in.h"

namespace qm::sandbox {

class ChannelAccountsStandIn {
 public:
  explicit ChannelAccountsStandIn(AgentStandIn& agents) : agents_(agents) {}

  // The next channel login (of any channel agent) vouches for this user.
  void SignInAs(const std::string& uid, const std::string& name = "");
  // The channel's own login screen is closed or fails: the agent answers "recvLoginFail" with
  // `message`.
  void FailLogins(const std::string& message);
  // The channel agent of `type` reports that the player switched to another user.
  bool SwitchUser(const std::string& type, const std::string& uid, const std::string& name = "");
  // The channel agent of `type` reports a logout made in the channel's own UI.
  bool LogOutFromChannel(const std::string& type);

  static std::string Credential(const std::string& uid, const std::string& name);

 private:
  AgentStandIn& agents_;
};

}  // namespace qm::sandbox

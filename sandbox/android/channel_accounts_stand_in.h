#pragma once

// The channel account agents on the Android side: what each channel's own login screen does when
// the app calls "callLogin", and what the channel reports by itself (a logout or a switch of
// user made in its own UI). It takes over the account calls of the Java agent classes that the
// agent stand-in made: "callLogin", "callLoginConfirmSuccess" and "callLogout".
//
// A login is answered as a phone answers it: by an engine message ("recvLogin" with the
// credential, or "recvLoginFail" with a message) queued for the main thread, never inside the
// call, so an app that listens only after calling still hears it. Each agent type can be
// scripted on its own; a type without a script of its own follows the common one.
//
// The credential is the channel's word for its user, which the sandbox gateway's account service
// takes as it stands: {"token","uid","email"} from a Google agent, {"identityToken"} from an
// Apple agent, {"uid","name"} from any other.
//
// Any thread; the Java calls run on the calling thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/android/agent_stand_in.h"

namespace qm::sandbox {

class ChannelAccountsStandIn {
 public:
  struct Confirmation {
    std::string type;      // the Java agent type
    std::string userInfo;  // the hub's user record, as JSON text
    std::string extra;
  };

  // Takes over the account calls of every Java agent class of `agents`.
  explicit ChannelAccountsStandIn(AgentStandIn& agents);

  // The next logins of `type` (every type without a script of its own when empty) vouch for
  // this user.
  void SignInAs(const std::string& uid, const std::string& name = "", const std::string& type = "");
  // ... answer with this credential text as it stands.
  void AnswerWith(const std::string& credential, const std::string& type = "");
  // ... fail: the agent answers "recvLoginFail" with `message`.
  void FailLogins(const std::string& message, const std::string& type = "");
  // ... never answer, as a login screen that the player leaves open.
  void StaySilent(const std::string& type = "");
  // Whether "callLogout" of `type` answers "recvLogout" (it does unless told otherwise).
  void AnswerLogouts(bool answer, const std::string& type = "");

  // The channel agent of `type` reports that the player switched to another user.
  bool SwitchUser(const std::string& type, const std::string& uid, const std::string& name = "");
  // The channel agent of `type` reports a logout made in the channel's own UI.
  bool LogOutFromChannel(const std::string& type);

  // What the app asked, in order.
  std::vector<std::string> LoginRequests() const;  // "<type> <extra>"
  std::vector<Confirmation> Confirmations() const;
  std::vector<std::string> LogoutRequests() const;  // "<type> <extra>"

  static std::string Credential(const std::string& uid, const std::string& name);
  // The credential that a channel agent of `type` hands back for this user.
  static std::string CredentialFor(const std::string& type, const std::string& uid,
                                   const std::string& name);

  struct State;

 private:
  AgentStandIn& agents_;
  std::shared_ptr<State> state_;
};

}  // namespace qm::sandbox

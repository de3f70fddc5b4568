#include "sandbox/android/channel_accounts_stand_in.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

namespace qm::sandbox {

namespace {

enum class Outcome { SignIn, Fail, Silent };

struct Script {
  Outcome outcome = Outcome::SignIn;
  std::string uid = "sandbox-user";
  std::string name = "Sandbox Player";
  std::optional<std::string> credential;  // as it stands, in place of the user's
  std::string message;                    // of a failure
  bool answerLogouts = true;
};

// A missing argument reads as empty, so a "callLogin" without one is logged as the type followed
// by a space.
std::string Text(const FakeJavaCall& call, std::size_t index) {
  return index < call.args.size() ? call.args[index].As<std::string>() : std::string();
}

}  // namespace

struct ChannelAccountsStandIn::State {
  std::mutex mutex;
  Script common;
  std::map<std::string, Script> byType;
  std::vector<std::string> logins;
  std::vector<Confirmation> confirmations;
  std::vector<std::string> logouts;

  // The caller holds the mutex. The first setter call for a type copies the common script, and
  // from then on the two are separate: after FailLogins("no", "A") and then SignInAs("u2"), type
  // "A" still fails while types without an entry sign in as u2.
  Script& Of(const std::string& type) {
    if (type.empty()) return common;
    return byType.try_emplace(type, common).first->second;
  }
  // Looks up without adding an entry, so a login does not cut its type off from later changes to
  // the common script. The result is a copy, which the handler can use after unlocking.
  Script For(const std::string& type) const {
    const auto found = byType.find(type);
    return found == byType.end() ? common : found->second;
  }
};

std::string ChannelAccountsStandIn::Credential(const std::string& uid, const std::string& name) {
  // The ordered JSON type keeps the keys as written, "uid" before "name"; the plain one would sort
  // them.
  return nlohmann::ordered_json{{"uid", uid}, {"name", name}}.dump();
}

std::string ChannelAccountsStandIn::CredentialFor(const std::string& type, const std::string& uid,
                                                  const std::string& name) {
  // A prefix test, so "GooglePlay" and "GooglePlayPay" both match. For uid "u1" the token is
  // "sandbox-google-u1"; the name is not used.
  if (type.starts_with("Google")) {
    return nlohmann::ordered_json{
        {"token", "sandbox-google-" + uid}, {"uid", uid}, {"email", uid + "@gmail.test"}}
        .dump();
  }
  if (type.starts_with("Apple")) return nlohmann::ordered_json{{"identityToken", uid}}.dump();
  return Credential(uid, name);
}

ChannelAccountsStandIn::ChannelAccountsStandIn(AgentStandIn& agents)
    : agents_(agents), state_(std::make_shared<State>()) {
  std::set<std::string> types;
  {
    std::lock_guard lock(agents.Get().mutex);
    // Copied so that the bridge calls below run without the agents' mutex. A type added to the set
    // later gets none of these handlers.
    types = agents.Get().agentTypes;
  }
  // The handlers own a share of the state and do not capture this object, so they stay valid if it
  // is destroyed first.
  auto state = state_;
  for (const auto& type : types) {
    // The agent stand-in keeps the engine path each Java agent was linked with in this field.
    const auto path = [](FakeJavaCall& call) {
      return call.bridge.FieldOf(call.self, "linkedPath").As<std::string>();
    };
    agents.Bridge()
        .DefineClass(AgentStandIn::ClassName(type))
        .Method("callLogin",
                [state, type, path](FakeJavaCall& call) -> java::JavaValue {
                  Script script;
                  {
                    std::lock_guard lock(state->mutex);
                    state->logins.push_back(type + " " + Text(call, 0));
                    script = state->For(type);
                  }
                  const auto to = path(call);
                  // The request is already logged here, so a silent or unlinked login still shows
                  // up in LoginRequests().
                  if (to.empty() || script.outcome == Outcome::Silent) return {};
                  if (script.outcome == Outcome::Fail) {
                    call.bridge.SendMessage(to, "recvLoginFail", script.message);
                  } else {
                    call.bridge.SendMessage(
                        to, "recvLogin",
                        script.credential.value_or(CredentialFor(type, script.uid, script.name)));
                  }
                  return {};
                })
        .Method("callLoginConfirmSuccess",
                [state, type](FakeJavaCall& call) -> java::JavaValue {
                  std::lock_guard lock(state->mutex);
                  state->confirmations.push_back({type, Text(call, 0), Text(call, 1)});
                  return {};
                })
        .Method("callLogout", [state, type, path](FakeJavaCall& call) -> java::JavaValue {
          bool answer = false;
          {
            std::lock_guard lock(state->mutex);
            state->logouts.push_back(type + " " + Text(call, 0));
            // Only the answer depends on the script; the request is logged either way.
            answer = state->For(type).answerLogouts;
          }
          const auto to = path(call);
          if (answer && !to.empty()) call.bridge.SendMessage(to, "recvLogout", std::string());
          return {};
        });
  }
}

void ChannelAccountsStandIn::SignInAs(const std::string& uid, const std::string& name,
                                      const std::string& type) {
  std::lock_guard lock(state_->mutex);
  auto& script = state_->Of(type);
  script.outcome = Outcome::SignIn;
  script.uid = uid;
  script.name = name;
  // A text left by AnswerWith() would otherwise still win over the new uid and name.
  script.credential.reset();
}

void ChannelAccountsStandIn::AnswerWith(const std::string& credential, const std::string& type) {
  std::lock_guard lock(state_->mutex);
  auto& script = state_->Of(type);
  script.outcome = Outcome::SignIn;
  script.credential = credential;
}

void ChannelAccountsStandIn::FailLogins(const std::string& message, const std::string& type) {
  std::lock_guard lock(state_->mutex);
  auto& script = state_->Of(type);
  script.outcome = Outcome::Fail;
  script.message = message;
}

void ChannelAccountsStandIn::StaySilent(const std::string& type) {
  std::lock_guard lock(state_->mutex);
  state_->Of(type).outcome = Outcome::Silent;
}

void ChannelAccountsStandIn::AnswerLogouts(bool answer, const std::string& type) {
  std::lock_guard lock(state_->mutex);
  state_->Of(type).answerLogouts = answer;
}

bool ChannelAccountsStandIn::SwitchUser(const std::string& type, const std::string& uid,
                                        const std::string& name) {
  // The script stays as it is, so the next "callLogin" answers with the scripted user, not with
  // this one.
  return agents_.SendToAgent(type, "recvSwitchUser", CredentialFor(type, uid, name));
}

bool ChannelAccountsStandIn::LogOutFromChannel(const std::string& type) {
  // The same message as an answered "callLogout", but nothing is added to LogoutRequests().
  return agents_.SendToAgent(type, "recvLogout", std::string());
}

std::vector<std::string> ChannelAccountsStandIn::LoginRequests() const {
  std::lock_guard lock(state_->mutex);
  return state_->logins;
}

std::vector<ChannelAccountsStandIn::Confirmation> ChannelAccountsStandIn::Confirmations() const {
  std::lock_guard lock(state_->mutex);
  return state_->confirmations;
}

std::vector<std::string> ChannelAccountsStandIn::LogoutRequests() const {
  std::lock_guard lock(state_->mutex);
  return state_->logouts;
}

}  // namespace qm::sandbox

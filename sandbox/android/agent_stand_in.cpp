/*
 * Defines the Java activity and one Java class per agent type, and plays their side of the
 * conversation with the engine. An agent object is handed out by `getUnlinkAgent`, receives its
 * engine path in `callLinkAgent`, and from then on sends its answers to that path. The `linked`
 * list collects these paths, and `callInitSdk` and `SendToAgent` address agents through it. The
 * lambdas reach the shared state through their own copy of the `state_` pointer and lock its mutex
 * around each use. Messages go out with that mutex released, so a receiver can call Java methods
 * that need it.
 */
#include "sandbox/android/agent_stand_in.h"

#include <algorithm>

namespace qm::sandbox {

using java::JavaObject;
using java::JavaValue;

namespace {

constexpr std::string_view kPrefix = "com.quillmarsh.sdk.agent.";
constexpr std::string_view kSuffix = "Agent";

// Reads one argument as a string. A call with too few arguments throws the Java error for a
// missing method, naming class and member, instead of reading past the end of the list.
std::string Text(const FakeJavaCall& call, std::size_t index) {
  if (index >= call.args.size()) {
    throw java::JavaException("java.lang.NoSuchMethodError", call.className + "." + call.member);
  }
  return call.args[index].As<std::string>();
}

// "com.quillmarsh.sdk.agent.GooglePlayPayAgent" -> "GooglePlayPay"; empty for other names.
std::string TypeOf(const std::string& className) {
  // The length must exceed prefix and suffix together, here 25 + 5 = 30, so at least one character
  // is left between them and the subtraction below can't wrap around. The 43 characters of the
  // example above leave 43 - 30 = 13, the length of "GooglePlayPay".
  if (className.size() <= kPrefix.size() + kSuffix.size() || !className.starts_with(kPrefix) ||
      !className.ends_with(kSuffix)) {
    return {};
  }
  return className.substr(kPrefix.size(), className.size() - kPrefix.size() - kSuffix.size());
}

}  // namespace

AgentStandIn::AgentStandIn(FakeJavaBridge& bridge, Options options) : bridge_(bridge) {
  for (const auto& type : options.agentTypes) {
    state_->agentTypes.insert(type);
    DefineAgent(type);
  }
  DefineActivity(options.activityClass);
  activity_ = bridge.MakeActivity(options.activityClass);
}

// The constructor does not send this message; the owner decides when the engine hears of the
// agents.
void AgentStandIn::AnnounceAgents() {
  bridge_.SendMessage("AgentHub", "recvAndroidAgentCreated", std::string());
}

// `index` counts only links of the given type, in the order they were made. With links (A, p1),
// (B, p2), (A, p3), type A and index 1, p1 lowers the index to 0, p2 is passed over and p3 is
// chosen. Returns false, sending nothing, when there is no such link.
bool AgentStandIn::SendToAgent(const std::string& type, const std::string& method,
                               std::optional<std::string> argument, std::size_t index) {
  std::string path;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& [linkedType, linkedPath] : state_->linked) {
      if (linkedType != type) continue;
      if (index == 0) {
        path = linkedPath;
        break;
      }
      --index;
    }
  }
  if (path.empty()) return false;
  bridge_.SendMessage(path, method, std::move(argument));
  return true;
}

void AgentStandIn::DefineActivity(const std::string& className) {
  auto state = state_;
  // Makes a getter for one string of the state. The field is read at each call, not now, so later
  // changes to the state show in the answer.
  const auto answer = [state](std::string State::* field) {
    return [state, field](FakeJavaCall&) -> JavaValue {
      std::lock_guard lock(state->mutex);
      return JavaValue((*state).*field);
    };
  };
  // Shared by the four player-info methods; the member name at the start of each line tells them
  // apart. A missing argument throws before anything is added.
  const auto report = [state](FakeJavaCall& call) -> JavaValue {
    std::lock_guard lock(state->mutex);
    state->userInfoReports.push_back(call.member + " " + Text(call, 0));
    return {};
  };
  bridge_.DefineClass(className)
      .SilentByDefault()
      .Method("getUnlinkAgent",
              [state](FakeJavaCall& call) -> JavaValue {
                // Answers an empty object for a type that was not configured or is marked
                // unlinkable. Otherwise each call makes a new object, so one type can be linked
                // several times under different paths.
                const std::string name = Text(call, 0);
                const std::string type = TypeOf(name);
                {
                  std::lock_guard lock(state->mutex);
                  if (!state->agentTypes.contains(type) || state->unlinkable.contains(type)) {
                    return JavaValue(JavaObject());
                  }
                }
                return JavaValue(call.bridge.MakeObject(name));
              })
      .Method("callInitSdk",
              [state](FakeJavaCall& call) -> JavaValue {
                // Paths are gathered under the lock and messaged after it, in link order. Types in
                // `initSilent` get no message, which leaves their initialisation unanswered; the
                // call is counted either way.
                std::vector<std::string> paths;
                {
                  std::lock_guard lock(state->mutex);
                  ++state->initSdkCalls;
                  for (const auto& [type, path] : state->linked) {
                    if (!state->initSilent.contains(type)) paths.push_back(path);
                  }
                }
                for (const auto& path : paths)
                  call.bridge.SendMessage(path, "recvSdkInitSuccess", std::string());
                return {};
              })
      .Method("toast",
              [state](FakeJavaCall& call) -> JavaValue {
                std::lock_guard lock(state->mutex);
                state->toasts.push_back(Text(call, 0));
                return {};
              })
      .Method("callEnterServer", report)
      .Method("callCreateRole", report)
      .Method("callEnterGame", report)
      .Method("callRoleLevelUp", report)
      .Method("callCanShowExitDialog", Reads(state, &State::canShowExitDialog))
      .Method("callGetChannelId", answer(&State::channelId))
      .Method("callGetChannelTag", answer(&State::channelTag))
      .Method("callGetProduct", answer(&State::product))
      .Silent("callShowPrivacy")
      .Method("callGetPrivacyJsonInfo",
              [state](FakeJavaCall& call) -> JavaValue {
                std::lock_guard lock(state->mutex);
                const auto found = state->privacyJson.find(Text(call, 0));
                // An unknown key gives an empty string, not an error.
                return JavaValue(found == state->privacyJson.end() ? std::string() : found->second);
              })
      .Method("callGetProtocolsJson", answer(&State::protocolsJson))
      .Silent("callInitAudioFocusAgent")
      .Method("callRequestAudioFocus",
              [state](FakeJavaCall& call) -> JavaValue {
                bool granted = false;
                {
                  std::lock_guard lock(state->mutex);
                  granted = state->audioFocus;
                }
                // The message arrives before the method returns, and both carry the same outcome,
                // read once above.
                call.bridge.SendMessage("AgentHub", "recvAudioFocusResult",
                                        granted ? "AUDIOFOCUS_GAIN" : "AUDIOFOCUS_LOSS");
                return JavaValue(granted);
              })
      .Silent("callAbandonAudioFocus")
      .Method("callGetOldHistoryOrderList", answer(&State::oldHistoryOrders))
      .Method("callSetGameVersion",
              [state](FakeJavaCall& call) -> JavaValue {
                // Kept only so that `callGetGameVersion` can give it back.
                std::lock_guard lock(state->mutex);
                state->gameVersion = Text(call, 0);
                return {};
              })
      .Method("callGetGameVersion", answer(&State::gameVersion))
      .Method("showExitDialog",
              [state](FakeJavaCall& call) -> JavaValue {
                std::lock_guard lock(state->mutex);
                state->exitDialogs.push_back(Text(call, 0));
                return {};
              })
      .Method("getFilesDir",
              [state](FakeJavaCall& call) -> JavaValue {
                std::string path;
                {
                  std::lock_guard lock(state->mutex);
                  path = state->filesDir;
                }
                // Each call makes a new file object with the directory set at that moment; objects
                // handed out earlier keep their old path.
                auto file = call.bridge.MakeObject("java.io.File");
                call.bridge.Set(file, "path", JavaValue(path));
                return JavaValue(file);
              })
      .Static("getAndroidID", answer(&State::androidId));
  // A file here is just its `path` field: both methods return that text unchanged, without looking
  // at a disk or making it absolute.
  bridge_.DefineClass("java.io.File")
      .Field("path", JavaValue(std::string()))
      .Method("getAbsolutePath",
              [](FakeJavaCall& call) { return call.bridge.FieldOf(call.self, "path"); })
      .Method("toString",
              [](FakeJavaCall& call) { return call.bridge.FieldOf(call.self, "path"); });
}

void AgentStandIn::DefineAgent(const std::string& type) {
  auto state = state_;
  // The engine path this Java agent was linked with; empty before the link.
  const auto pathOf = [state](const FakeJavaCall& call) {
    std::lock_guard lock(state->mutex);
    // Keyed by the object, not its class, so two agents of one type each answer to their own path.
    const auto found = state->objectPaths.find(call.self.Raw());
    return found == state->objectPaths.end() ? std::string() : found->second;
  };
  // Sends an answer to the path of the agent that was called; before the link there is no path and
  // the answer is dropped. `pathOf` takes the state lock, so callers let go of it first.
  const auto reply = [pathOf](FakeJavaCall& call, const std::string& method, std::string text) {
    const std::string path = pathOf(call);
    if (!path.empty()) call.bridge.SendMessage(path, method, std::move(text));
  };
  bridge_.DefineClass(ClassName(type))
      .SilentByDefault()
      .Field("linkedPath", JavaValue(std::string()))
      .Method("callLinkAgent",
              [state, type](FakeJavaCall& call) -> JavaValue {
                // Both arguments are read before anything changes, so a call lacking one leaves no
                // half-made link.
                const std::string path = Text(call, 0);
                const std::string params = Text(call, 1);
                call.bridge.Set(call.self, "linkedPath", JavaValue(path));
                std::lock_guard lock(state->mutex);
                state->objectPaths[call.self.Raw()] = path;
                state->linkParams.push_back(params);
                // Linking the same type and path again adds no second entry, so `callInitSdk` does
                // not message that path twice and the index in `SendToAgent` does not shift. The
                // object's path and the parameters are still recorded. A different path adds an
                // entry beside the old one.
                const std::pair<std::string, std::string> entry(type, path);
                if (std::find(state->linked.begin(), state->linked.end(), entry) ==
                    state->linked.end()) {
                  state->linked.push_back(entry);
                }
                return {};
              })
      .Method("callLogin",
              [state, reply](FakeJavaCall& call) -> JavaValue {
                std::string answer;
                bool fails = false;
                {
                  std::lock_guard lock(state->mutex);
                  // A silent login never answers, which leaves the engine waiting. Otherwise
                  // success and failure carry the same `loginAnswer` text and differ only in the
                  // method called.
                  if (state->loginSilent) return {};
                  answer = state->loginAnswer;
                  fails = state->loginFails;
                }
                reply(call, fails ? "recvLoginFail" : "recvLogin", answer);
                return {};
              })
      .Method("callLogout",
              [reply](FakeJavaCall& call) -> JavaValue {
                reply(call, "recvLogout", std::string());
                return {};
              })
      .Method("callPay",
              [state, reply](FakeJavaCall& call) -> JavaValue {
                std::string outcome;
                {
                  std::lock_guard lock(state->mutex);
                  outcome = state->payOutcome;
                }
                // The answer joins the first, second and fifth arguments: "a", "b", "c", "d", "e"
                // give "a;b;e". A call with fewer than five arguments throws, whatever the
                // outcome.
                const std::string arg = Text(call, 0) + ";" + Text(call, 1) + ";" + Text(call, 4);
                // An outcome other than these four sends nothing, so the payment stays open.
                if (outcome == "success") reply(call, "recvPaySuccess", arg);
                if (outcome == "fail") reply(call, "recvPayFail", arg);
                if (outcome == "cancel") reply(call, "recvPayCancel", arg);
                if (outcome == "unknown") reply(call, "recvPayUnknown", arg);
                return {};
              })
      .Method("callGetChannelId", Reads(state, &State::agentChannelId))
      .Method("callIsAdReady", Reads(state, &State::adReady))
      .Method("callShowAd", [state, reply](FakeJavaCall& call) -> JavaValue {
        // `adResults` holds the names of engine methods, called in list order with the ad's id,
        // all before `callShowAd` returns. An empty list means the ad never reports back.
        std::vector<std::string> results;
        {
          std::lock_guard lock(state->mutex);
          results = state->adResults;
        }
        const std::string adId = Text(call, 0);
        for (const auto& method : results)
          reply(call, method, adId);
        return {};
      });
}

}  // namespace qm::sandbox

#pragma once

// The Android side of the agent layer, on the sandbox's Java bridge: the app's activity with the
// calls the agent hub makes (agent lookup, SDK start, role reports, channel and privacy texts,
// audio focus, game version, toasts, the exit dialog, the files folder and the Android id), and
// the company's Java agent classes "com.quillmarsh.sdk.agent.<Type>Agent". It answers as a phone
// does: by engine messages, queued for the main thread, to "AgentHub" or to the path that each
// Java agent was linked with. Each answer can be scripted to fail or to stay silent.
//
// Any thread; handlers run on the calling thread.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sandbox/java/fake_java_bridge.h"

namespace qm::sandbox {

class AgentStandIn {
 public:
  struct State {
    std::mutex mutex;
    // Java agent types ("GooglePlayPay") that the Java layer has; others are not found.
    std::set<std::string> agentTypes;
    // Types whose "getUnlinkAgent" answers null although the class exists.
    std::set<std::string> unlinkable;
    // Types that never report their SDK initialised.
    std::set<std::string> initSilent;
    // Each (type, path) that "callLinkAgent" gave, once, in link order; the parameters sent.
    std::vector<std::pair<std::string, std::string>> linked;
    std::vector<std::string> linkParams;
    std::map<const void*, std::string> objectPaths;
    int initSdkCalls = 0;
    // Answers of the activity.
    std::string channelId = "0";
    std::string channelTag = "sandbox";
    std::string product = "com.quillmarsh.sample";
    std::string protocolsJson = "[]";
    std::map<std::string, std::string> privacyJson;
    std::string oldHistoryOrders = "[]";
    std::string gameVersion;
    bool canShowExitDialog = true;
    bool audioFocus = true;
    std::string androidId = "a1b2c3d4e5f60718";
    std::string filesDir = "/data/data/com.quillmarsh.sample/files";
    // What the activity was sent.
    std::vector<std::string> toasts;
    std::vector<std::string> userInfoReports;  // "callEnterGame <json>"
    std::vector<std::string> exitDialogs;
    // Agents' answers. The login answer is sent as "recvLogin", or as "recvLoginFail" when
    // `loginFails`; none at all when `loginSilent`.
    std::string loginAnswer = R"({"UserId":"sandbox-user"})";
    bool loginFails = false;
    bool loginSilent = false;
    // "success", "fail", "cancel", "unknown" or "silent".
    std::string payOutcome = "success";
    // The ShangYou and ad agents' channel id.
    std::string agentChannelId = "11";
    bool adReady = true;
    // The messages of one shown ad, in order ("recvAdShow", "recvAdComplete", "recvAdClose").
    std::vector<std::string> adResults = {"recvAdShow", "recvAdComplete", "recvAdClose"};
  };

  struct Options {
    std::string activityClass = "com.quillmarsh.sample.MainActivity";
    std::vector<std::string> agentTypes;
  };

  // Registers the activity and the agent classes, and makes the activity current.
  AgentStandIn(FakeJavaBridge& bridge, Options options);

  State& Get() { return *state_; }
  FakeJavaBridge& Bridge() { return bridge_; }
  const java::JavaObject& Activity() const { return activity_; }
  // The Java side reports that its agents exist, as the activity does once it has made them.
  void AnnounceAgents();
  // Sends `method` with `argument` to the path that the Java agent of `type` was linked with
  // (the `index`-th of that type); false when it was not linked.
  bool SendToAgent(const std::string& type, const std::string& method,
                   std::optional<std::string> argument = std::string(), std::size_t index = 0);

  static std::string ClassName(const std::string& type) {
    return "com.quillmarsh.sdk.agent." + type + "Agent";
  }

 private:
  void DefineActivity(const std::string& className);
  void DefineAgent(const std::string& type);

  FakeJavaBridge& bridge_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  java::JavaObject activity_;
};

}  // namespace qm::sandbox

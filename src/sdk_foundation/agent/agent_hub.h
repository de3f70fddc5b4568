#pragma once

// The one bridge between the program and the Android side: an engine component on the root
// object "AgentHub", kept across scene loads and made before the first scene. It creates the
// agents that the distribution configuration names (each on a child object), links them to their
// Java agents once both it and the Java side have made theirs, whichever comes later, and then
// asks the activity to initialise the channel SDKs (an agent whose lookup or link fails is
// logged and stays unlinked; the others are linked and the SDKs are asked all the same); `Inited`
// turns true when every account and pay agent has reported back. It also offers the direct activity
// calls, receives the hub-level Java messages, carries the result events (`Callback`) and the
// player record (`userInfo`), and hosts the main-thread dispatcher.
//
// Main thread, except the thread-attachment calls. `Instance()` makes the hub on first use; an
// agent's `Init` runs inside that and must not read it. Java exceptions of the activity calls,
// and a missing activity, reach the caller.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/java/java_bridge.h"
#include "sdk_foundation/agent/base_account_agent.h"
#include "sdk_foundation/agent/base_ad_agent.h"
#include "sdk_foundation/agent/base_pay_agent.h"
#include "sdk_foundation/agent/base_special_agent.h"
#include "sdk_foundation/agent/main_thread_dispatcher.h"
#include "sdk_foundation/agent/sdk_callback.h"
#include "sdk_foundation/agent/user_info.h"
#include "sdk_foundation/config/sdk_types.h"

namespace ZaraDuz::Agent {

class AgentHub : public qm::engine::Component {
 public:
  using Dispatcher = Sdk::Agent::QuillmarshMainThreadDispatcher;
  using UniversalSdkType = Config::UniversalSdkType;

  static constexpr const char* kObjectName = "AgentHub";
  static constexpr const char* kJavaAgentPrefix = "com.quillmarsh.sdk.agent.";

  // ---- Creation and access.
  // Run by the engine once before the first scene: records the main thread and makes the hub.
  static void CreateHubOnStart();
  static void InitMainThread();
  static void SetMainThreadId(std::thread::id thread);
  static std::thread::id mainThread();
  // The hub, made (with its agents) when there is none or the last one was destroyed.
  static AgentHub& Instance();
  // Runs when a hub is destroyed.
  static qm::Event<>& doDestroy();
  // Hands the Java side's engine messages to the engine's objects by path.
  static void RouteJavaMessages(qm::java::JavaBridge& bridge);

  bool Inited() const;
  BaseAdAgent* Ad() const;
  // None when the distribution's account classes were all missing.
  BaseAccountAgent* Account() const;
  // Throws `InvalidOperationError` when there is no pay agent: a purchase cannot go on.
  BasePayAgent* Pay() const;
  BaseSpecialAgent* Special() const;
  BaseAdAgent* GetAdAgent(UniversalSdkType type) const;
  BaseAccountAgent* GetAccountAgent(UniversalSdkType type) const;
  BasePayAgent* GetPayAgent(UniversalSdkType type) const;
  BaseSpecialAgent* GetPaySpecialAgent(UniversalSdkType type) const;
  // Every agent of that class or interface, in creation order.
  template <class T>
  std::vector<T*> GetAgents() const {
    std::vector<T*> found;
    for (const auto& agent : _agents) {
      if (auto* typed = dynamic_cast<T*>(agent.TryGet())) found.push_back(typed);
    }
    return found;
  }
  template <class T>
  std::vector<T*> GetInterfaces() const {
    return GetAgents<T>();
  }
  template <class T>
  T* GetAgent() const {
    const auto all = GetAgents<T>();
    return all.empty() ? nullptr : all.front();
  }

  SdkCallback& Callback() { return callback_; }
  Dispatcher& QuillmarshMainThreadDispatcher() const;
  // The current Android activity, read once and kept.
  qm::java::JavaObject nuvraActivity();

  // The player record that the Java side receives.
  Sdk::Agent::Param::UserInfo userInfo;
  bool nuvraAgentsCreated = false;
  bool androidAgentsCreated = false;

  // ---- Java thread attachment, from any thread.
  // False on the main thread; otherwise whether attaching succeeded. Never throws.
  static bool TryAttachCurrentThreadToJvm();
  static void CallJNIWithSafeThread(const std::function<void()>& action);

  // ---- Calls on the current activity.
  virtual void callInitSdk();
  qm::java::JavaObject GetAndroidAgent(const std::string& agentName);
  void toast(const std::string& message);
  void callEnterServer(const std::string& serverId, const std::string& serverName);
  void callCreateRole(const std::string& roleId, const std::string& roleName);
  void callEnterGame(const std::string& roleLevel, const std::string& roleName,
                     const std::string& roleId);
  void callRoleLevelUp(const std::string& roleLevel);
  bool callCanShowExitDialog();
  std::string callGetChannelId();
  std::string callGetChannelTag();
  std::string callGetProduct();
  void callShowPrivacy();
  std::string callGetPrivacyJsonInfo(const std::string& key);
  std::string callGetProtocolsJson();
  void callInitAudioFocusAgent();
  bool callRequestAudioFocus();
  void callAbandonAudioFocus();
  std::string callGetOldHistoryOrderList();
  void callSetGameVersion(const std::string& gameVersion);
  std::string callGetGameVersion();

  // ---- Messages from the Java side.
  void recvAndroidAgentCreated(const std::string& arg);
  void recvAudioFocusResult(const std::string& extra);
  void recvDisAgreePrivacy(const std::string& extra);
  void recvCancelUpdate(const std::string& extra);
  virtual void recvConfigurationChanged(const std::string& args);

  // ---- Agents.
  void CreateAgents();
  void LinkAgentsAndInit();
  static std::string GetAndroidAgentName(const SdkAgent* agent);

  // ---- Engine hooks.
  void OnCreated() override;
  void OnFixedStep() override;
  void OnFocus(bool focused) override {}
  void OnDestroyed() override;

 private:
  template <class T, class C>
  void CreateKind(const std::vector<Util::Ref<C>>& configs,
                  std::vector<qm::engine::Handle<T>>& out);
  template <class T>
  T* CreateNuvraAgent(std::shared_ptr<Config::AgentConfig> config);
  template <class T>
  void LinkKind(const std::vector<qm::engine::Handle<T>>& agents);
  void SendUserInfo(const char* method);
  qm::java::JavaBridge& Bridge() const { return qm::java::JavaBridge::Current(); }

  qm::engine::Handle<Dispatcher> _quillmarshMainThreadDispatcher;
  qm::java::JavaObject _nuvraActivity;
  SdkCallback callback_;
  std::vector<qm::engine::Handle<SdkAgent>> _agents;
  std::vector<qm::engine::Handle<BaseAccountAgent>> _accountAgents;
  std::vector<qm::engine::Handle<BasePayAgent>> _payAgents;
  std::vector<qm::engine::Handle<BaseAdAgent>> _adAgents;
  std::vector<qm::engine::Handle<BaseSpecialAgent>> _specialAgents;
};

}  // namespace ZaraDuz::Agent

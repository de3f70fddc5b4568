/*
 * Creates the SDK agents from the distribution configuration, pairs them with their Java
 * counterparts and passes calls between the game and the Android activity. The hub is created on
 * first access and builds its agents while it is being created. Linking waits for two things that
 * may come in either order: the agents on this side and the message that the Android ones exist.
 * Only then is the activity asked to initialize the SDK. An agent that cannot be created or linked
 * is logged or skipped, and the rest carry on.
 */
#include "sdk_foundation/agent/agent_hub.h"

#include <mutex>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/messages.h"
#include "platform/engine/type_registry.h"
#include "platform/text/format.h"
#include "sdk_foundation/config/sdk_config_manager.h"
#include "sdk_foundation/util/hub_destroy_hook.h"
#include "sdk_foundation/util/reflection_util.h"
#include "sdk_foundation/util/throttle_utils.h"

namespace ZaraDuz::Agent {

namespace {

// The process's hub and main thread: a runtime slot, so a new runtime starts without them.
struct HubState {
  // Guards mainThread, which worker threads read when they decide whether to attach to the JVM.
  mutable std::mutex mutex;
  std::thread::id mainThread;
  qm::engine::Handle<AgentHub> hub;
  // True while Instance is building the hub, so that a nested read can be told from a first one.
  bool creating = false;
};

HubState& State() {
  return qm::Slot<HubState>();
}

// Supplies the kind's name for log lines. There is no general definition, so a new agent kind
// needs its own specialization before CreateNuvraAgent can use it.
template <class T>
const char* KindName();
template <>
const char* KindName<BaseAccountAgent>() {
  return "BaseAccountAgent";
}
template <>
const char* KindName<BasePayAgent>() {
  return "BasePayAgent";
}
template <>
const char* KindName<BaseAdAgent>() {
  return "BaseAdAgent";
}
template <>
const char* KindName<BaseSpecialAgent>() {
  return "BaseSpecialAgent";
}

template <class T>
T* First(const std::vector<qm::engine::Handle<T>>& agents) {
  // Handles are kept in configuration order, so this gives the earliest configured agent that
  // still exists.
  for (const auto& agent : agents) {
    if (T* live = agent.TryGet()) return live;
  }
  return nullptr;
}

template <class T>
T* FirstOfType(const std::vector<qm::engine::Handle<T>>& agents, Config::UniversalSdkType type) {
  for (const auto& agent : agents) {
    T* live = agent.TryGet();
    // An agent without a configuration matches no type and is passed over.
    if (live && live->agentConfig() && live->agentConfig()->universalType == type) return live;
  }
  return nullptr;
}

}  // namespace

// ---- Creation and access

void AgentHub::CreateHubOnStart() {
  // Must come first: creating the hub creates agents, and code they run may ask which thread is
  // the main one.
  InitMainThread();
  Instance();
}

void AgentHub::InitMainThread() {
  // Whichever thread calls this is recorded as the main thread, so it must be called from there.
  // Until then the stored id is a default one, equal to no running thread, and
  // TryAttachCurrentThreadToJvm would treat even the main thread as a worker.
  const auto id = std::this_thread::get_id();
  SetMainThreadId(id);
  qm::Log::Info(qm::text::Format("[MT]Get MainThread Finish Current ThreadID:{0}",
                                 qm::Slot<qm::ThreadNumbers>().Current()));
}

void AgentHub::SetMainThreadId(std::thread::id thread) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.mainThread = thread;
}

std::thread::id AgentHub::mainThread() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return state.mainThread;
}

AgentHub& AgentHub::Instance() {
  auto& state = State();
  // A destroyed hub leaves an empty handle, so the next call builds a new one.
  if (AgentHub* hub = state.hub.TryGet()) return *hub;
  if (state.creating) {
    // An agent's Init read the hub: answering would mean a second hub inside the first.
    throw qm::InvalidOperationError("AgentHub.Instance read while the hub is being created");
  }
  state.creating = true;
  try {
    auto& object = qm::engine::GameObject::Create(kObjectName);
    object.KeepAcrossLoads();
    auto& hub = object.AddComponent<AgentHub>();
    // Stored only after AddComponent returns. Code that runs inside it therefore finds no hub and
    // meets the creating flag instead.
    state.hub = qm::engine::Handle<AgentHub>(hub);
    state.creating = false;
    return hub;
  } catch (...) {
    // Cleared on failure too; otherwise every later call would report that creation is still under
    // way.
    state.creating = false;
    throw;
  }
}

qm::Event<>& AgentHub::doDestroy() {
  return HubDestroyHook::Current();
}

void AgentHub::RouteJavaMessages(qm::java::JavaBridge& bridge) {
  // Passes each Java message to the engine object at its path, by method name and with one string
  // argument. A method reached this way cannot be renamed without changing the sender.
  bridge.Messages().SetReceiver([](const qm::java::EngineMessage& message) {
    qm::engine::SendMessage(message.objectPath, message.method, message.argument);
  });
}

bool AgentHub::Inited() const {
  for (const auto& handle : _agents) {
    const SdkAgent* agent = handle.TryGet();
    if (!agent) continue;
    // Only account and pay agents hold this back. A hub with nothing but ad or special agents, or
    // with no agents at all, counts as initialized.
    const bool counts =
        dynamic_cast<const BaseAccountAgent*>(agent) || dynamic_cast<const BasePayAgent*>(agent);
    if (counts && !agent->SdkInited()) return false;
  }
  return true;
}

BaseAdAgent* AgentHub::Ad() const {
  return First(_adAgents);
}
BaseAccountAgent* AgentHub::Account() const {
  return First(_accountAgents);
}
BasePayAgent* AgentHub::Pay() const {
  if (BasePayAgent* agent = First(_payAgents)) return agent;
  // The pay agent is the only one of the four whose absence throws; the other accessors return
  // null, and their callers must check.
  throw qm::InvalidOperationError("AgentHub has no pay agent");
}
BaseSpecialAgent* AgentHub::Special() const {
  return First(_specialAgents);
}
BaseAdAgent* AgentHub::GetAdAgent(UniversalSdkType type) const {
  return FirstOfType(_adAgents, type);
}
BaseAccountAgent* AgentHub::GetAccountAgent(UniversalSdkType type) const {
  return FirstOfType(_accountAgents, type);
}
BasePayAgent* AgentHub::GetPayAgent(UniversalSdkType type) const {
  return FirstOfType(_payAgents, type);
}
BaseSpecialAgent* AgentHub::GetPaySpecialAgent(UniversalSdkType type) const {
  return FirstOfType(_specialAgents, type);
}

AgentHub::Dispatcher& AgentHub::QuillmarshMainThreadDispatcher() const {
  return _quillmarshMainThreadDispatcher.Get();
}

qm::java::JavaObject AgentHub::nuvraActivity() {
  // The activity is fetched once and kept until OnDestroyed releases it. A failed fetch stores
  // nothing, so the next call tries again.
  if (!_nuvraActivity) {
    auto activity = Bridge().CurrentActivity();
    if (!activity) throw qm::MissingObjectError("There is no current Android activity");
    _nuvraActivity = std::move(activity);
  }
  return _nuvraActivity;
}

// ---- Thread attachment

bool AgentHub::TryAttachCurrentThreadToJvm() {
  try {
    // True means that this call attached the thread and the caller owes a detach. The main thread,
    // a failed attach and an exception all give false, so no detach follows them.
    if (std::this_thread::get_id() == mainThread()) return false;
    return qm::java::JavaBridge::Current().AttachCurrentThread() == 0;
  } catch (...) {
    return false;
  }
}

void AgentHub::CallJNIWithSafeThread(const std::function<void()>& action) {
  const bool attached = TryAttachCurrentThreadToJvm();
  struct Detach {
    bool attached;
    // Working from a destructor makes the detach happen even when the action throws. Its own
    // exceptions are caught because one leaving a destructor would end the process.
    ~Detach() {
      if (!attached) return;
      try {
        qm::java::JavaBridge::Current().DetachCurrentThread();
      } catch (...) {
        qm::Log::Exception(std::current_exception(), "DetachCurrentThread");
      }
    }
  } detach{attached};
  // Runs even if attaching failed; the result only decides about the detach.
  if (action) action();
}

// ---- Activity calls

void AgentHub::callInitSdk() {
  qm::Log::Info("callInitSdk");
  Bridge().Call(nuvraActivity(), "callInitSdk");
}

qm::java::JavaObject AgentHub::GetAndroidAgent(const std::string& agentName) {
  return Bridge().Call<qm::java::JavaObject>(nuvraActivity(), "getUnlinkAgent", agentName);
}

void AgentHub::toast(const std::string& message) {
  Bridge().Call(nuvraActivity(), "toast", message);
}

void AgentHub::SendUserInfo(const char* method) {
  // Sends the stored user info as one string, so the callers put their new values into it before
  // they come here.
  Bridge().Call(nuvraActivity(), method, userInfo.ToString());
}

void AgentHub::callEnterServer(const std::string& serverId, const std::string& serverName) {
  Sdk::Agent::Param::UserInfoProperties values;
  values.ServerId = serverId;
  values.ServerName = serverName;
  userInfo.SetUserInfoProperties(values);
  SendUserInfo("callEnterServer");
}

void AgentHub::callCreateRole(const std::string& roleId, const std::string& roleName) {
  Sdk::Agent::Param::UserInfoProperties values;
  values.RoleId = roleId;
  values.RoleName = roleName;
  userInfo.SetUserInfoProperties(values);
  SendUserInfo("callCreateRole");
}

// The order is level, name, id, whereas callCreateRole takes the id first. All are strings, so
// swapped arguments still compile.
void AgentHub::callEnterGame(const std::string& roleLevel, const std::string& roleName,
                             const std::string& roleId) {
  Sdk::Agent::Param::UserInfoProperties values;
  values.RoleId = roleId;
  values.RoleName = roleName;
  values.RoleLevel = roleLevel;
  userInfo.SetUserInfoProperties(values);
  SendUserInfo("callEnterGame");
}

void AgentHub::callRoleLevelUp(const std::string& roleLevel) {
  Sdk::Agent::Param::UserInfoProperties values;
  values.RoleLevel = roleLevel;
  userInfo.SetUserInfoProperties(values);
  SendUserInfo("callRoleLevelUp");
}

bool AgentHub::callCanShowExitDialog() {
  return Bridge().Call<bool>(nuvraActivity(), "callCanShowExitDialog");
}
std::string AgentHub::callGetChannelId() {
  return Bridge().Call<std::string>(nuvraActivity(), "callGetChannelId");
}
std::string AgentHub::callGetChannelTag() {
  return Bridge().Call<std::string>(nuvraActivity(), "callGetChannelTag");
}
std::string AgentHub::callGetProduct() {
  return Bridge().Call<std::string>(nuvraActivity(), "callGetProduct");
}
void AgentHub::callShowPrivacy() {
  Bridge().Call(nuvraActivity(), "callShowPrivacy");
}
std::string AgentHub::callGetPrivacyJsonInfo(const std::string& key) {
  return Bridge().Call<std::string>(nuvraActivity(), "callGetPrivacyJsonInfo", key);
}
std::string AgentHub::callGetProtocolsJson() {
  return Bridge().Call<std::string>(nuvraActivity(), "callGetProtocolsJson");
}
void AgentHub::callInitAudioFocusAgent() {
  Bridge().Call(nuvraActivity(), "callInitAudioFocusAgent");
}
bool AgentHub::callRequestAudioFocus() {
  return Bridge().Call<bool>(nuvraActivity(), "callRequestAudioFocus");
}
void AgentHub::callAbandonAudioFocus() {
  Bridge().Call(nuvraActivity(), "callAbandonAudioFocus");
}
std::string AgentHub::callGetOldHistoryOrderList() {
  return Bridge().Call<std::string>(nuvraActivity(), "callGetOldHistoryOrderList");
}
void AgentHub::callSetGameVersion(const std::string& gameVersion) {
  Bridge().Call(nuvraActivity(), "callSetGameVersion", gameVersion);
}
std::string AgentHub::callGetGameVersion() {
  return Bridge().Call<std::string>(nuvraActivity(), "callGetGameVersion");
}

// ---- Messages

void AgentHub::recvAndroidAgentCreated(const std::string&) {
  // The flag is set before the attempt to link. If the agents on this side are not ready yet,
  // CreateAgents makes the attempt again when they are.
  androidAgentsCreated = true;
  LinkAgentsAndInit();
}
void AgentHub::recvAudioFocusResult(const std::string& extra) {
  callback_.OnAudioFocus(extra);
}
void AgentHub::recvDisAgreePrivacy(const std::string& extra) {
  callback_.OnDisAgreePrivacy(extra);
}
void AgentHub::recvCancelUpdate(const std::string& extra) {
  callback_.OnCancelUpdate(extra);
}
void AgentHub::recvConfigurationChanged(const std::string& args) {
  callback_.OnConfigurationChanged(args);
}

// ---- Agents

void AgentHub::CreateAgents() {
  if (nuvraAgentsCreated) return;
  std::shared_ptr<Config::GameConfig> config;
  try {
    config = Config::SdkConfigManager::gameConfig();
  } catch (...) {
    // A configuration that throws while loading is treated like one that is absent: config stays
    // null and the check below ends the call.
    qm::Log::Exception(std::current_exception(), "AgentHub.CreateAgents");
  }
  if (!config) {
    // Without a configuration there is nothing to create; a later call may try again.
    qm::Log::Error("AgentHub: the distribution configuration did not load, no agent is created");
    return;
  }
  Util::Ref<Config::SdkConfigBuild> build;
  if (config->Distro) build = config->Distro->BuildConfig;
  if (!build) build = Util::Ref<Config::SdkConfigBuild>::Make();
  CreateKind<BaseAccountAgent>(build->accountAgentConfigs, _accountAgents);
  CreateKind<BasePayAgent>(build->payAgentConfigs, _payAgents);
  CreateKind<BaseAdAgent>(build->adAgentConfigs, _adAgents);
  CreateKind<BaseSpecialAgent>(build->specialAgentConfigs, _specialAgents);
  // Set only after all four kinds have been through creation, since LinkAgentsAndInit takes it as
  // the sign that the lists are complete.
  nuvraAgentsCreated = true;
  LinkAgentsAndInit();
}

template <class T, class C>
void AgentHub::CreateKind(const std::vector<Util::Ref<C>>& configs,
                          std::vector<qm::engine::Handle<T>>& out) {
  out.clear();
  std::vector<std::shared_ptr<C>> chosen;
  for (const auto& config : configs)
    chosen.push_back(config.Shared());
  // The empty agent stands in only for a kind that names none, never for a missing class.
  if (chosen.empty()) chosen.push_back(C::Empty());
  for (const auto& config : chosen) {
    T* agent = CreateNuvraAgent<T>(config);
    if (!agent) continue;
    out.emplace_back(*agent);
    // The same agent is also listed under its common base, which is the list Inited walks.
    _agents.emplace_back(static_cast<SdkAgent&>(*agent));
    qm::Log::Info(
        qm::text::Format("Create Agent {0} : {1}", agent->TypeName(), agent->Owner().Name()));
  }
}

template <class T>
T* AgentHub::CreateNuvraAgent(std::shared_ptr<Config::AgentConfig> config) {
  if (!config) {
    qm::Log::Error(std::string("Try Create ") + KindName<T>() + " with null config");
    return nullptr;
  }
  const std::string name = config->nuvraAgentName();
  // A configuration that names no agent is skipped without a log line, unlike a null one or an
  // unknown class.
  if (name.empty()) return nullptr;
  const std::string fullName = "ZaraDuz.Agent." + name;
  // The class is found by its full name at run time, so a name such as "FooAgent" in the
  // configuration needs a type registered as "ZaraDuz.Agent.FooAgent".
  const auto* type = Util::ReflectionUtil::GetTypeInAllAssembly(fullName);
  if (!type) {
    qm::Log::Error("Class Not Fount: " + fullName);
    return nullptr;
  }
  const auto* kind = qm::engine::TypeRegistry::Current().Find<T>();
  // Rejects a class of another kind, such as an ad agent listed among the pay agents, before any
  // object is created for it.
  if (!kind || !type->IsA(*kind)) return nullptr;

  // The agent gets an object of its own beneath the hub's, so removing a failed agent leaves the
  // hub and the other agents alone.
  auto& object = qm::engine::GameObject::Create(name, &Owner());
  try {
    auto& component = object.AddComponent(type->Make(), type->EngineType());
    T* agent = dynamic_cast<T*>(&component);
    if (!agent) {
      object.Destroy();
      return nullptr;
    }
    // Takes over the configuration, so config must not be used after this call; the names needed
    // for logging were copied earlier.
    agent->Setup(std::move(config));
    return agent;
  } catch (...) {
    // One bad agent does not stop the others.
    qm::Log::Exception(std::current_exception(), "Create Agent " + fullName);
    object.Destroy();
    return nullptr;
  }
}

void AgentHub::LinkAgentsAndInit() {
  // Called from both sides, and the first call returns here because the other flag is still false.
  // The call that finds both set does the work.
  if (!androidAgentsCreated || !nuvraAgentsCreated) return;
  LinkKind(_accountAgents);
  LinkKind(_payAgents);
  LinkKind(_adAgents);
  LinkKind(_specialAgents);
  // Comes after all the linking, so the Java side starts initializing when the agents have had
  // their chance to be linked.
  callInitSdk();
}

template <class T>
void AgentHub::LinkKind(const std::vector<qm::engine::Handle<T>>& agents) {
  // One agent that cannot be had or linked is logged and stays unlinked; the others are linked
  // all the same, and `callInitSdk` follows in every case.
  for (const auto& handle : agents) {
    // Declared outside the try so that the handler below can say which agent failed; it is empty
    // if the failure came before the name was known.
    std::string name;
    try {
      T* agent = handle.TryGet();
      if (!agent) continue;
      name = GetAndroidAgentName(agent);
      if (name.empty()) continue;
      qm::Log::Info("Try get android agent : " + name);
      qm::java::JavaObject javaAgent;
      try {
        javaAgent = GetAndroidAgent(name);
      } catch (...) {
        qm::Log::Exception(std::current_exception(), "getUnlinkAgent " + name);
      }
      // Still called when the lookup failed, and then with an empty Java object, so LinkAgent has
      // to cope with one.
      agent->LinkAgent(std::move(javaAgent));
    } catch (...) {
      qm::Log::Exception(std::current_exception(), "linking the agent " + name);
    }
  }
}

std::string AgentHub::GetAndroidAgentName(const SdkAgent* agent) {
  if (!agent || !agent->agentConfig()) return "";
  const auto& info = agent->agentConfig()->androidAgentInfo;
  // No Android information, or the value None, means the agent has no Java side. The empty name
  // makes LinkKind pass it by.
  if (!info || info->androidAgent == Config::AndroidAgentType::None) return "";
  const auto name = qm::FindEnumName(info->androidAgent);
  if (!name) return "";
  // The enumerator's own name becomes part of the Java name: one called Foo gives the prefix
  // followed by "FooAgent". Renaming an enumerator therefore changes which Java agent is asked
  // for.
  return std::string(kJavaAgentPrefix) + std::string(*name) + "Agent";
}

// ---- Engine hooks

void AgentHub::OnCreated() {
  auto& dispatcher = Owner().AddComponent<Dispatcher>();
  _quillmarshMainThreadDispatcher = qm::engine::Handle<Dispatcher>(dispatcher);
  qm::Log::Info("[中台] 添加 QuillmarshMainThreadDispatcher");
  // A runtime without a Java bridge gets no message routing, and creation goes on.
  if (auto* bridge = qm::Runtime::Current().TryGet<qm::java::JavaBridge>()) {
    RouteJavaMessages(*bridge);
  }
  // Last, so that the dispatcher and the message route are in place before any agent is created.
  CreateAgents();
}

void AgentHub::OnFixedStep() {
  // The throttle helpers advance with the hub's fixed step, so this drives them only while the hub
  // exists.
  Util::ThrottleUtils::Update();
}

void AgentHub::OnDestroyed() {
  _nuvraActivity.Release();
  // Listeners run after the activity has been let go. One that calls nuvraActivity would fetch it
  // anew.
  doDestroy().Raise();
}

}  // namespace ZaraDuz::Agent

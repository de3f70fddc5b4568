/*
 * Runs the consent step at start-up and keeps its results for the windows and the game module.
 * Begin records the storage paths, makes a grant task and, with the privacy switch on, fetches the
 * agreement document through the Android bridge; completing the task releases whoever awaits it.
 * hasReady_ guards the document and the windows, so those calls must follow a fetch. Grant choices
 * go through a writer that is asked before the file is read. The network check runs apart from
 * this and reaches the manager through a handle.
 */
#include "consent/privacy_view_manager.h"

#include <chrono>
#include <exception>
#include <filesystem>

#include "consent/grant_state_writer.h"
#include "consent/localize_manager.h"
#include "consent/privacy_native_bridge.h"
#include "consent/privacy_pop_window.h"
#include "consent/privacy_sum_window.h"
#include "platform/async/delay.h"
#include "platform/async/thread_pool.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/web_request.h"
#include "platform/files/device_files.h"
#include "platform/files/file_reader.h"
#include "platform/json/parser.h"
#include "platform/settings/settings.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "sdk_foundation/config/sdk_config_manager.h"
#include "sdk_foundation/ui/common_ui_utils.h"
#include "sdk_foundation/ui/loading_manager.h"
#include "service_core/clients/agreement_client.h"
#include "service_core/transport/safe_dns_resolver.h"
#include "web_view/web_view_client.h"

namespace Quillmarsh::Privacy {

using Common::Utils::LocalizeManager;

namespace {

constexpr std::string_view kNotReadyText =
    "中台 隐私模块 行为：ShowPopWindow Reason:还未获取到隐私数据!";
constexpr std::string_view kSwitchOffExtra =
    "隐私V2 无法在Eidtor下的Android 平台测试，请知悉！默认通过！";
constexpr std::string_view kSwitchOffLog =
    "隐私V2 在当前渠道配置已关闭！如需开启请前往中台配置面板勾选 ShowPrivacyPolicy 开关！";
constexpr std::string_view kConfigError = "游戏配置解析错误";

// What the process keeps of the consent step beside the manager itself.
struct ConsentState {
  // Guards the paths, the fetch outcome and the retry settings. The static accessors copy a value
  // out under it, so their callers hold no reference into the state.
  mutable std::mutex mutex;
  std::string directory;
  std::string cachePath;
  std::string grantPath;
  CommonDataResult fetchData;
  int retryTimes = 2;
  std::vector<std::function<void()>> onRetryFinish;
  qm::engine::Handle<PrivacyViewManager> instance;
};

ConsentState& State() {
  return qm::Runtime::Current().Get<ConsentState>();
}

// The paths kept in ConsentState are device paths and must pass through here before a filesystem
// call uses them.
std::filesystem::path HostPath(const std::string& devicePath) {
  return qm::files::DeviceFiles::Current().ToHost(devicePath);
}

// The privacy switch; throws when the configuration, the distribution or its rules are missing.
bool ReadShowPrivacyPolicy() {
  const auto config = ZaraDuz::Config::SdkConfigManager::gameConfig();
  if (!config) throw qm::MissingObjectError("GameConfig is null");
  return config->Distro->AdditionalRules->ShowPrivacyPolicy;
}

bool ReadUsePDns() {
  const auto config = ZaraDuz::Config::SdkConfigManager::gameConfig();
  if (!config) throw qm::MissingObjectError("GameConfig is null");
  return config->Distro->BuildConfig->usePDns;
}

}  // namespace

// The outcome of one run, shared between the manager and the job on the pool. A job still queued
// from an earlier run therefore settles its own source and not that of the run that replaced it.
struct PrivacyViewManager::GrantTask {
  std::mutex mutex;
  PrivacyResult result;
  // Set by the first completion, so that the job is posted once; later completions just replace
  // `result`.
  bool started = false;
  qm::TaskCompletionSource<PrivacyResult> source;
};

PrivacyViewManager* PrivacyViewManager::TryInstance() {
  auto* current = State().instance.TryGet();
  // Either the component or its object being marked for destruction is enough to count as gone, so
  // Instance then makes a new manager and does not hand out a dying one.
  if (!current || current->IsDoomed() || current->Owner().IsDoomed()) return nullptr;
  return current;
}

PrivacyViewManager& PrivacyViewManager::Instance() {
  if (auto* current = TryInstance()) return *current;
  auto& object = qm::engine::GameObject::Create(kObjectName);
  auto& manager = object.AddComponent<PrivacyViewManager>();
  // The bridge lives on the same object as the manager. FetchDataSyncAndroid finds it through
  // PrivacyNativeBridge::Instance and gets an empty document when there is none.
  object.AddComponent<PrivacyNativeBridge>();
  return manager;
}

void PrivacyViewManager::OnCreated() {
  State().instance = qm::engine::Handle<PrivacyViewManager>(*this);
  // The manager holds the document and the pending grant task, which would be lost if a scene load
  // destroyed its object.
  Owner().KeepAcrossLoads();
}

std::string PrivacyViewManager::PRIVACY_DIRECTORY() {
  std::lock_guard lock(State().mutex);
  return State().directory;
}
std::string PrivacyViewManager::PRIVACY_CACHE_PATH() {
  std::lock_guard lock(State().mutex);
  return State().cachePath;
}
std::string PrivacyViewManager::GRANT_STATE_PATH() {
  std::lock_guard lock(State().mutex);
  return State().grantPath;
}
CommonDataResult PrivacyViewManager::fetchData() {
  std::lock_guard lock(State().mutex);
  return State().fetchData;
}
int PrivacyViewManager::retryTimes() {
  std::lock_guard lock(State().mutex);
  return State().retryTimes;
}

// ---- The consent step

qm::Task<PrivacyResult> PrivacyViewManager::InitWithCommonHttpClient() {
  // In this form a configuration that cannot be read is shown to the player and settles the task
  // as not OK.
  return Begin(true);
}

qm::Task<PrivacyResult> PrivacyViewManager::Init() {
  // In this form an exception from reading the switch reaches the caller. Begin is a plain
  // function and no coroutine, so it is thrown at the call itself and not stored in the returned
  // task.
  return Begin(false);
}

qm::Task<PrivacyResult> PrivacyViewManager::Begin(bool guarded) {
  {
    // Until a first run has passed this block the path accessors return empty strings, so grant
    // state should not be read or saved before it.
    const auto root = qm::engine::PersistentDataPath();
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.directory = root + "/Privacy";
    state.cachePath = root + "/Privacy/cache.txt";
    state.grantPath = root + "/Privacy/grant_state.txt";
  }
  m_task = std::make_shared<GrantTask>();
  // Taken before the branches, since they settle the grant before this method returns.
  auto task = m_task->source.Task();

  bool switchOn = false;
  if (guarded) {
    try {
      switchOn = ReadShowPrivacyPolicy();
    } catch (...) {
      qm::Log::Info(std::string("隐私V2 ") + std::string(kConfigError));
      auto& texts = LocalizeManager::Instance();
      // On an English device the texts are "Error", "The game configuration resolution failed" and
      // "Exit". The returned task is settled right away and does not wait for the player to press
      // the button.
      Common::UI::CommonUIUtils::ShowWindowOneButton(
          texts.GetLocalTextById(5), texts.GetLocalTextById(8), texts.GetLocalTextById(4),
          [] { qm::engine::Engine::Current().RequestQuit(); });
      CompleteGrantTask(false, std::string(kConfigError));
      hasReady_ = false;
      return task;
    }
  } else {
    switchOn = ReadShowPrivacyPolicy();
  }

  if (switchOn) {
    // Nothing here awaits the address lookup, so the fetch below goes ahead without its result.
    if (guarded && ReadUsePDns()) pdnsIP = GetIpByPdns(agreementClient);
    qm::Log::Info(
        "隐私V2功能 在当前渠道配置已开启！如需关闭请前往中台配置面板取消勾选 ShowPrivacyPolicy "
        "开关！");
    TryFetchData();
  } else if (guarded) {
    qm::Log::Info(kSwitchOffLog);
    // A switched-off consent step counts as passed: start-up gets isOK true, while hasReady_ stays
    // false, so the document and the windows are still refused.
    CompleteGrantTask(true, std::string(kSwitchOffExtra));
    hasReady_ = false;
  } else {
    qm::Log::Info(kSwitchOffLog);
    hasReady_ = false;
    CompleteGrantTask(true, std::string(kSwitchOffLog));
  }
  return task;
}

// The grant is OK whatever the fetch gave; a missing or malformed document shows up in fetchData
// instead. hasReady_ is set before the grant completes, so code released by the task can already
// ask for the document. Completing the grant also hides the loading display shown here.
void PrivacyViewManager::TryFetchData() {
  DoLoading(true);
  FetchDataSyncAndroid();
  hasReady_ = true;
  CompleteGrantTask(true, "安卓原生");
}

// Empty text clears the document and sets the flag to false, a JSON object replaces the document
// and sets it to true, and text that fails to parse leaves both alone. In each of these cases
// `extra` takes the text as received.
void PrivacyViewManager::FetchDataSyncAndroid() {
  auto* bridge = PrivacyNativeBridge::Instance();
  m_privacyJson = bridge ? bridge->GetPrivacyJson() : std::string();
  qm::Log::Info("获取到安卓的隐私配置:\n" + m_privacyJson);
  bool parsed = false;
  bool isOK = false;
  if (m_privacyJson.empty()) {
    qm::Log::Info("[中台] 获取到安卓的隐私配置为空,请检查是否没有设置安卓的隐私启动Activity");
    // No document now: the game module must not get an earlier one.
    m_privacyJObject.reset();
    parsed = true;
  } else {
    try {
      auto value = qm::json::Parse(m_privacyJson, "callGetProtocolsJson");
      // An array or a bare value is valid JSON but has no members to look up, so it is handled
      // like text that does not parse.
      if (!value.IsObject()) throw qm::ArgumentError("the agreement document is no JSON object");
      m_privacyJObject = std::move(value.AsObject());
      parsed = true;
      isOK = true;
    } catch (const std::exception&) {
      qm::Log::Info("[中台] 从安卓原生解析隐私数据错误！");
    }
  }
  // Locked after the Java call and the parse are done, so a thread asking for the paths or the
  // outcome does not wait for them.
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // A document that does not parse leaves the previous outcome's flag as it was.
  if (parsed) state.fetchData.isOK = isOK;
  state.fetchData.extra = m_privacyJson;
}

// One task may be completed more than once, for example by TryFetchData and later by
// OnAgreeBtnClick. The first call posts the job; a later one replaces the stored result, which
// counts if the job has not read it yet.
void PrivacyViewManager::CompleteGrantTask(bool isagree, std::string extra) {
  DoLoading(false);
  auto task = m_task;
  // A choice made before Begin has created a task has nothing to settle; the loading display is
  // still hidden.
  if (!task) return;
  bool start = false;
  {
    std::lock_guard lock(task->mutex);
    task->result = {isagree, std::move(extra)};
    start = !task->started;
    task->started = true;
  }
  if (!start) return;
  // The body answers what the outcome holds when it runs, on the pool.
  qm::ThreadPool::Current().Post([task] {
    PrivacyResult result;
    {
      std::lock_guard lock(task->mutex);
      result = task->result;
    }
    // Settled after the lock is released, so code that resumes from the task does not run with the
    // mutex held. TrySetResult is used because the source accepts one result.
    task->source.TrySetResult(std::move(result));
  });
}

void PrivacyViewManager::DoLoading(bool state) {
  if (!_isNeedLoading) return;
  auto& loading = ZaraDuz::LoadingManager::Instance();
  if (state) {
    loading.Show();
  } else {
    loading.Hide();
  }
}

// The client is taken by value, so the coroutine keeps it alive across the await even if
// SetCommonHttpClient replaces the manager's own. What is thrown on the way is logged and ends as
// none.
qm::Task<std::optional<std::vector<std::string>>> PrivacyViewManager::GetIpByPdns(
    std::shared_ptr<Agreement::V1::AgreementClient> agreementClient) {
  // Reached directly: the resolver is linked in, so neither of its lookups by name can fail.
  try {
    if (!agreementClient) throw qm::MissingObjectError("agreementClient is null");
    const auto& http = agreementClient->HttpClient();
    if (!http) throw qm::MissingObjectError("the agreement client has no HTTP client");
    const auto base = http->BaseAddress();
    if (!base) throw qm::MissingObjectError("the agreement client has no base address");
    auto addresses = co_await RPC::SafeDNSResolver::Resolve(base->Host());
    // An absent list and an empty one both become none, so a caller that gets a list can rely on a
    // first address.
    if (!addresses || addresses->empty()) co_return std::nullopt;
    co_return addresses;
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "GetIpByPdns");
  }
  co_return std::nullopt;
}

// ---- Grant state

void PrivacyViewManager::SaveLocalGrantState(bool isAgree) {
  // The writer belongs to the runtime and not to this manager, and GetLocalGrantState asks the
  // same one, which is how a fresh choice is seen before it reaches the disk.
  qm::Runtime::Current().Get<GrantStateWriter>().Save(HostPath(GRANT_STATE_PATH()), isAgree);
}

bool PrivacyViewManager::GetLocalGrantState() const {
  const auto path = GRANT_STATE_PATH();
  try {
    const auto host = HostPath(path);
    // A choice saved but not yet on disk is answered from the writer, since the file could still
    // hold the previous one.
    if (const auto unwritten = qm::Runtime::Current().Get<GrantStateWriter>().Unwritten(host))
      return *unwritten;
    if (!std::filesystem::exists(host)) {
      qm::Log::Info("缓存路径" + path + "未获取到隐私的缓存，可能是第一次安装或者清除了数据！");
      return false;
    }
    // Text that is no boolean counts as not granted, as do a missing file and a failed read, so
    // the consent window then offers agree and refuse.
    return qm::text::ParseBool(qm::files::ReadFileText(host)).value_or(false);
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("GetLocalGrantState: ") + e.what());
    return false;
  }
}

void PrivacyViewManager::OnAgreeBtnClick() {
  // Saved before the task is settled, so code released by the grant already reads the new state.
  SaveLocalGrantState(true);
  CompleteGrantTask(true, "");
}

void PrivacyViewManager::OnRefuseBtnClick() {
  SaveLocalGrantState(false);
  // Settled as refused before the quit is requested, so start-up gets isOK false and does not go
  // on waiting while the engine shuts down.
  CompleteGrantTask(false, "");
  qm::engine::Engine::Current().RequestQuit();
}

// ---- Operations of the game module

void PrivacyViewManager::ShowPopWindow(int sortingOrder, std::function<void()> cb) {
  // TryFetchData sets this flag and a run with the switch off clears it, so in that case, too, the
  // call ends here with a log line.
  if (!hasReady_) {
    qm::Log::Error(kNotReadyText);
    return;
  }
  if (auto* bridge = PrivacyNativeBridge::Instance()) bridge->ShowAndroidPrivacyWindow();
}

void PrivacyViewManager::SetRetryTimes(int times, std::function<void()> cb) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.retryTimes = times;
  if (cb) state.onRetryFinish.push_back(std::move(cb));
}

std::optional<qm::json::Object> PrivacyViewManager::GetAssetJObject() const {
  if (!hasReady_) {
    qm::Log::Error(kNotReadyText);
    return std::nullopt;
  }
  // Returns a copy, so a window keeps its own document when a later fetch replaces this one. None
  // at this point means a fetch without a usable document and is not logged, unlike the case
  // above.
  return m_privacyJObject;
}

void PrivacyViewManager::SetCommonHttpClient(
    std::shared_ptr<Agreement::V1::AgreementClient> client) {
  agreementClient = std::move(client);
}

void PrivacyViewManager::SetWebViewClient(std::shared_ptr<Webview::WebViewClient> webViewClient) {
  // Kept as a weak reference: the caller has to own the client, and GetWebviewClient gives null
  // once the last owner has let go.
  _webViewClient = webViewClient;
}

std::shared_ptr<Webview::WebViewClient> PrivacyViewManager::GetWebviewClient() const {
  return _webViewClient.lock();
}

std::optional<std::string> PrivacyViewManager::GetCachePrivacy() const {
  const auto path = PRIVACY_CACHE_PATH();
  try {
    const auto host = HostPath(path);
    // A file that is there but cannot be read ends in the catch with an error line; the line after
    // the try is for a missing file.
    if (std::filesystem::exists(host)) return qm::files::ReadFileText(host);
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("GetCachePrivacy: ") + e.what());
    return std::nullopt;
  }
  qm::Log::Info("缓存路径" + path + "未获取到隐私的缓存，可能是第一次安装");
  return std::nullopt;
}

std::string PrivacyViewManager::GetLocalArea() const {
  return LocalizeManager::Instance().GetLocalArea();
}

// ---- Network check

qm::Task<bool> PrivacyViewManager::NetworkCheck() {
  // The loop gets a handle and not `this`, so a manager destroyed during one of the waits leaves
  // no dangling pointer in the coroutine.
  return NetworkCheckLoop(qm::engine::Handle<PrivacyViewManager>(*this));
}

qm::Task<bool> PrivacyViewManager::NetworkCheckLoop(qm::engine::Handle<PrivacyViewManager> self) {
  double focused = 0;
  double total = 0;
  const auto reachable = [] {
    return qm::engine::DevicePort::Current().Reachability() !=
           qm::engine::NetworkReachability::NotReachable;
  };
  // Each round adds half a second to `total`, and to `focused` while the app has focus. With focus
  // throughout, 20 rounds bring `focused` to 10 and end the loop; without it, 60 rounds bring
  // `total` to 30.
  while (focused < 10 && total < 30) {
    co_await qm::Delay(std::chrono::milliseconds(500));
    total += 0.5;
    // A manager that has gone counts as focused, so the wait ends the sooner.
    const auto* manager = self.TryGet();
    // The pointer is looked up again after each delay and not used past the next co_await, during
    // which the manager could go.
    if (!manager || manager->_hasFocus) focused += 0.5;
    const bool probed = co_await Probe();
    qm::Log::Info(std::string("Internet Reachable: ") + (probed ? "True" : "False"));
    // Either sign is enough: a probe that was answered, or the device reporting a network even
    // though the probe failed.
    if (probed || reachable()) co_return true;
  }
  co_return reachable();
}

qm::Task<bool> PrivacyViewManager::Probe() {
  // Declared outside the try, so that the release below is reached after an error as well as after
  // a normal end.
  std::shared_ptr<qm::engine::WebRequest> request;
  bool ok = false;
  try {
    request = qm::engine::WebRequest::Get(qm::Settings::Current().captivePortalUrl);
    request->SetTimeout(10);
    request->Send();
    // Yields between checks so that the thread can do other work while the request is under way.
    while (!request->IsDone()) {
      qm::Log::Info("Task Yield");
      co_await qm::Yield();
      qm::Log::Info("Task Yield2");
    }
    ok = !request->Failed();
    if (!ok) qm::Log::Error("Network error: " + request->Error());
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("Exception while checking internet connection: ") + e.what());
    ok = false;
  }
  if (request) request->Release();
  co_return ok;
}

// ---- The in-engine windows

void PrivacyViewManager::ShowPrivacyPage(int sortingOrder, std::function<void()> cb) {
  if (!hasReady_) {
    qm::Log::Error("中台 隐私模块 行为：ShowPrivacyPage Reason:还未获取到隐私数据!");
    return;
  }
  if (auto* window = PrivacySumWindow::Instance())
    window->Show(&Owner().GetTransform(), sortingOrder, std::move(cb));
}

void PrivacyViewManager::SetHyperLinkColor(qm::ui::Color color) {
  // Instance makes the window when none is live, so setting the colour can load the template.
  if (auto* window = PrivacyPopWindow::Instance()) window->SetHyperLinkColor(color);
}

}  // namespace Quillmarsh::Privacy

#pragma once

// The process's one consent manager, a component on the "PrivacyComponent" object that survives
// scene loads. Start-up runs the consent step through it once (`InitWithCommonHttpClient`): it
// reads the distribution's privacy switch, and when the switch is on takes the agreement document
// from the Android activity (through `PrivacyNativeBridge`) and holds it for the game module and
// the in-engine consent windows. The step's outcome comes as a task that completes on a pool
// thread with a copy of the stored outcome.
//
// Main thread, except the outcome task's completion. `Instance()` makes the manager and its
// bridge when none is alive.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "consent/privacy_result.h"
#include "platform/async/task.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/json/value.h"
#include "platform/ui/color.h"

namespace Quillmarsh::Agreement::V1 {
class AgreementClient;
}
namespace Quillmarsh::Webview {
class WebViewClient;
}

namespace Quillmarsh::Privacy {

class PrivacyViewManager : public qm::engine::Component {
 public:
  static constexpr const char* kObjectName = "PrivacyComponent";

  // The manager, made with its bridge on a new "PrivacyComponent" object when none is alive.
  static PrivacyViewManager& Instance();
  // The live manager, or null; makes none.
  static PrivacyViewManager* TryInstance();

  // Device paths below the engine's persistent path; empty until the consent step starts.
  static std::string PRIVACY_DIRECTORY();
  static std::string PRIVACY_CACHE_PATH();
  static std::string GRANT_STATE_PATH();
  // The outcome of the last native fetch.
  static CommonDataResult fetchData();
  static int retryTimes();

  // The consent step. The task never fails; a configuration that cannot be read gives
  // {false, "游戏配置解析错误"} and the quit dialog. A failure to read `usePDns` throws here.
  qm::Task<PrivacyResult> InitWithCommonHttpClient();
  // The older form: no guard around the switch (a failure throws) and no host lookup.
  qm::Task<PrivacyResult> Init();

  // With the document fetched: opens the Android activity's consent window (Java exceptions pass
  // to the caller). Both arguments are ignored.
  void ShowPopWindow(int sortingOrder, std::function<void()> cb);
  // Stored only.
  void SetRetryTimes(int times, std::function<void()> cb);
  // The parsed document; none (with an error line) before it has been fetched.
  std::optional<qm::json::Object> GetAssetJObject() const;
  void IsNeedLoading(bool isNeedLoading) { _isNeedLoading = isNeedLoading; }
  void SetCommonHttpClient(std::shared_ptr<Agreement::V1::AgreementClient> agreementClient);
  [[deprecated("the SDK bootstrap hands the web-view client over")]] void SetWebClient(
      std::shared_ptr<Webview::WebViewClient> webViewClient) {
    SetWebViewClient(std::move(webViewClient));
  }
  void SetWebViewClient(std::shared_ptr<Webview::WebViewClient> webViewClient);
  // Null when none was set or it has gone.
  std::shared_ptr<Webview::WebViewClient> GetWebviewClient() const;
  // Waits for internet access: at most 10 s of focused waiting or 30 s in all, probing every
  // 500 ms. Completes on the main thread.
  qm::Task<bool> NetworkCheck();
  // The text of the agreement cache file; none when it is missing.
  std::optional<std::string> GetCachePrivacy() const;
  std::string GetLocalArea() const;
  void Close() {}

  // The in-engine windows.
  // With the document fetched: shows the agreement summary window under this object.
  void ShowPrivacyPage(int sortingOrder, std::function<void()> cb);
  // Sets the link colour of the consent window's body, making the window hidden when needed.
  void SetHyperLinkColor(qm::ui::Color color);

  // For the consent windows. A click's grant state is written by a pool worker
  // (`GrantStateWriter`); until it is, `GetLocalGrantState` answers it.
  bool GetLocalGrantState() const;
  void OnAgreeBtnClick();
  // Writes the refusal, then asks the app to quit.
  void OnRefuseBtnClick();

  bool HasReady() const { return hasReady_; }
  bool Inited() const { return false; }
  // The document as received, and the pending host lookup, if any.
  const std::string& PrivacyJsonText() const { return m_privacyJson; }
  const std::optional<qm::Task<std::optional<std::vector<std::string>>>>& PdnsIP() const {
    return pdnsIP;
  }
  std::shared_ptr<Agreement::V1::AgreementClient> AgreementClient() const {
    return agreementClient;
  }

  void OnCreated() override;
  void OnFocus(bool focused) override { _hasFocus = focused; }

 private:
  // The outcome task: made unstarted; the first completion starts its body on the pool, which
  // answers what the outcome holds then.
  struct GrantTask;

  qm::Task<PrivacyResult> Begin(bool guarded);
  void TryFetchData();
  void FetchDataSyncAndroid();
  void CompleteGrantTask(bool isagree, std::string extra);
  void DoLoading(bool state);
  void SaveLocalGrantState(bool isAgree);
  // Coroutines that outlive a call hold no `this`.
  static qm::Task<std::optional<std::vector<std::string>>> GetIpByPdns(
      std::shared_ptr<Agreement::V1::AgreementClient> client);
  static qm::Task<bool> NetworkCheckLoop(qm::engine::Handle<PrivacyViewManager> self);
  static qm::Task<bool> Probe();

  std::shared_ptr<GrantTask> m_task;
  std::string m_privacyJson;
  std::optional<qm::json::Object> m_privacyJObject;
  std::optional<qm::Task<std::optional<std::vector<std::string>>>> pdnsIP;
  bool hasReady_ = false;
  std::shared_ptr<Agreement::V1::AgreementClient> agreementClient;
  bool _isNeedLoading = true;
  bool _hasFocus = true;
  std::weak_ptr<Webview::WebViewClient> _webViewClient;
};

}  // namespace Quillmarsh::Privacy

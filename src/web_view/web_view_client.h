#pragma once

// The one wrapper through which the app shows web pages over the game. It sits on the embedded
// web view of `qm::ports::WebViewPort` and adds the process's base settings and per-show
// overrides, full-screen views that turn the screen and back, a watch that refits the view after
// the screen turns, a veto on closing, script evaluation with a result record, and the page
// message channel (with the decryption of its "promote_custom_data" argument into "data").
//
// Between shows a hidden, configured view waits: from construction and after `Close()`. After the
// view closes itself (its close button), none exists until the next open makes one.
//
// Main thread only: every operation, and every event, which is raised on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/event.h"
#include "platform/engine/device_port.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/ports/web_view_port.h"
#include "web_view/webview_setting.h"

namespace Quillmarsh::Webview {

class WebViewClient;

// Close-veto handlers: the answer of the last one added decides. Any thread may add or remove.
class ShouldCloseEvent {
 public:
  using ShouldCloseDelegate = std::function<bool(WebViewClient&)>;

  [[nodiscard]] qm::Subscription Subscribe(ShouldCloseDelegate handler);
  bool Empty() const;
  // Calls every handler in the order added; none when there is no handler.
  std::optional<bool> Ask(WebViewClient& client) const;

 private:
  struct Entry {
    std::uint64_t id;
    ShouldCloseDelegate handler;
  };
  struct State {
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::uint64_t lastId = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class WebViewClient {
 public:
  static constexpr std::string_view Version = "1.0.2";
  static constexpr std::string_view TAG = "WebviewProxy";

  // One page message. Copies share `Args`, the view's map. `PageUrl` is the page that sent it
  // ("" when the view cannot tell): a handler that acts for one site checks it, and the view's
  // `CurrentUrl()`, which a navigation away changes as soon as it starts.
  struct JSMessage {
    std::string RawMessage;
    std::string Scheme;
    std::string Path;
    std::shared_ptr<qm::ports::WebViewArgs> Args;
    std::string PageUrl;
  };
  struct JSEvaluateResult {
    bool IsOk = false;
    std::string ResultCode;
    std::string Extra;
  };
  using ShouldCloseDelegate = ShouldCloseEvent::ShouldCloseDelegate;
  using EvaluateResultHandle = std::function<void(WebViewClient&, const JSEvaluateResult&)>;

  // Makes the carrier object "WebviewProxy" under the agent hub's object and a hidden view.
  explicit WebViewClient(WebviewSetting setting);
  ~WebViewClient();
  WebViewClient(const WebViewClient&) = delete;
  WebViewClient& operator=(const WebViewClient&) = delete;

  // The current view, made when there is none.
  std::shared_ptr<qm::ports::WebView> GetOrCreateWebView();
  // The current view, or null.
  std::shared_ptr<qm::ports::WebView> GetWebView() const { return webView_; }

  // Load without showing; empty input is refused with an error line.
  void Load(const std::string& url);
  // `skipBaseUrl` has no effect.
  void LoadHTMLString(const std::string& htmlString, const std::string& baseUrl, bool skipBaseUrl);
  // Shows the loaded view.
  void Show(std::optional<OverrideWebviewSetting> override = std::nullopt);
  // Makes, loads and shows. False when the open was refused: a view is already open or the URL is
  // empty.
  bool ShowOrCreateWebview(const std::string& url,
                           std::optional<OverrideWebviewSetting> override = std::nullopt);
  // Hides the toolbar and the view; the view stays loaded and counts as shown. The view's answer.
  bool Hide();
  // Releases the view and prepares a fresh hidden one.
  void Close();
  void EvaluateJavaScript(const std::string& js, EvaluateResultHandle resultHandle = {});
  void UpdateFrame();
  void SetPauseUpdateFrame(bool isPause);
  void CleanCache();
  bool IsTheSameOrientatio(qm::engine::ScreenOrientation screenOrientation,
                           GameOrientation gameOrientation) const;

  // A view has been shown and not yet released.
  bool IsShowing() const { return isShowing_; }
  // The page the view is on, as its trust goes: the address that the end of the navigation last
  // started (a load, or one the view reports) names, when it names that navigation's origin.
  // "" from the start of a navigation until it finishes, without a view, and after a finish
  // that names another origin (a late report for a page already left, a report given twice, a
  // redirect the view did not report) until a navigation that starts afterwards finishes. Between
  // navigations a finish for the same origin moves it along.
  const std::string& CurrentUrl() const { return currentUrl_; }
  const WebviewSetting& Setting() const { return setting_; }
  qm::engine::GameObject* Go() const { return go_.TryGet(); }

  // Process-wide.
  static void SetGameOrientationAndSize(GameOrientation gameOrientation, int width, int height);
  static GameOrientation GAME_ORIENTATION();
  static int GAMEWIDTH();
  static int GAMEHEIGHT();
  static bool IsLandscape(qm::engine::ScreenOrientation screenOrientation);
  static void ClearCookies();
  static void SetWebContentsDebuggingEnabled(bool enabled);
  static void SetWebviewLogState(bool isOpen, int level);
  static int GetChromeBigVersionByUA(std::string_view userAgent);
  static std::string GetChromeVersionByUA(std::string_view userAgent);

  qm::Event<WebViewClient&, int, const std::string&> OnPageLoadError;   // code, message
  qm::Event<WebViewClient&, int, const std::string&> OnPageLoadFinish;  // status, URL
  qm::Event<WebViewClient&, qm::engine::ScreenOrientation> OnOrientationChangedEvent;
  ShouldCloseEvent OnWebviewShouldClose;
  qm::Event<WebViewClient&, const JSMessage&> OnJSMessageReceived;
  // The view was released: by `Close()` or by its own close.
  qm::Event<WebViewClient&> OnWebviewReleased;

 private:
  class ViewEvents;
  class OrientationWatch;
  enum class ShownBy { Show, ShowOrCreate };

  void BeforeWebViewCreateSetting();
  void AfterWebViewCreateSetting(qm::ports::WebView& view);
  void AttachSettingOverride(const std::optional<OverrideWebviewSetting>& override);
  void FitToScreen(qm::ports::WebView& view);
  void TurnTo(qm::ports::WebView& view, WebviewOrientation orientation);
  void RegistEvents();
  void UnRegistEvents();
  void StartWatch(ShownBy shownBy);
  void WatchStep(ShownBy shownBy);
  void ReleaseWebView();
  void RestoreScreenOrientation();
  bool OnShouldClose();
  void OnMessageReceived(const qm::ports::WebViewMessage& message);
  void BeginNavigation(const std::string& url);
  void OnPageStarted(const std::string& url);
  void OnPageFinished(int statusCode, const std::string& url);
  void OnLoadingError(int errorCode, const std::string& errorMessage, const std::string& payload);
  // The view, or null after the warning "Webview is null".
  qm::ports::WebView* ViewOrWarn() const;

  WebviewSetting setting_;
  qm::engine::Handle<qm::engine::GameObject> go_;
  std::shared_mutex cacheLock_;
  std::shared_ptr<qm::ports::WebView> webView_;
  std::shared_ptr<ViewEvents> events_;
  qm::Subscription screenSubscription_;
  qm::engine::ScreenOrientation currentOrientation_ = qm::engine::ScreenOrientation::Portrait;
  bool isShowing_ = false;
  bool hasChangedOrientation_ = false;
  std::string currentUrl_;
  // The navigation under way: started, not yet finished.
  std::optional<std::string> navigation_;
  // Callbacks that run later reach the client only through this.
  std::shared_ptr<WebViewClient*> alive_;
};

}  // namespace Quillmarsh::Webview

#pragma once

// The desktop stand-in of the embedded web view. Each view draws a framed page over the game on
// the UI layer (template "sandbox/web_view": the page's address in a bar, a close button and the
// page's state), fetches nothing, and waits for its page: a test, or the host, plays the page's
// side through the driver (finish loading, fail, send a message URL, press close, answer a
// script). Every call of the port and of its views is recorded, in order, in one list.
//
// Frames are in screen pixels, origin at the top left. Main thread only; callbacks run on the
// calling thread.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/event.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/ports/web_view_port.h"

namespace qm::sandbox {

class StandInWebView final : public ports::WebView,
                             public std::enable_shared_from_this<StandInWebView> {
 public:
  static constexpr const char* kDefaultUserAgent =
      "Mozilla/5.0 (Linux; Android 13; Quillmarsh Desktop Phone) AppleWebKit/537.36 (KHTML, like "
      "Gecko) Chrome/120.0.6099.230 Mobile Safari/537.36";

  // `logLevel` is the port's: at `kLogOff` the view writes no log lines.
  StandInWebView(engine::GameObject& carrier, bool fullScreen,
                 std::shared_ptr<std::vector<std::string>> calls,
                 std::shared_ptr<const int> logLevel);
  ~StandInWebView() override;
  // Makes the drawn close button press close; called by the port once the view is shared.
  void ConnectCloseButton();

  // --- The view, as the app sees it
  void SetListener(std::weak_ptr<ports::WebViewListener> listener) override;
  void Load(const std::string& url, bool encode, const std::string& readAccessUrl) override;
  void LoadHtml(const std::string& html, const std::string& baseUrl, bool skipEncoding) override;
  bool Show(bool fade, ports::WebViewEdge edge, double duration) override;
  bool Hide(bool fade, ports::WebViewEdge edge, double duration) override;
  void EvaluateJavaScript(const std::string& script,
                          std::function<void(ports::WebViewScriptResult)> completion) override;
  std::string UserAgent() const override { return userAgent_; }
  void SetUserAgent(const std::string& userAgent) override;
  void SetUseWideViewPort(bool use) override;
  void SetShowSpinnerWhileLoading(bool show) override;
  void SetBackgroundColor(ports::WebViewColor color) override;
  void SetCalloutEnabled(bool enabled) override;
  void SetFrame(ports::WebViewRect frame) override;
  void SetReferenceRect(engine::Handle<ui::RectTransform> rect) override;
  void UpdateFrame() override;
  void SetPauseUpdateFrame(bool paused) override;
  void ShowToolbar() override;
  void HideToolbar() override;
  void CleanCache() override;
  void Destroy() override;

  // --- The page's side. Each answers false when the view is destroyed (or has nothing to do).
  // The page moves on by itself (a link, a redirect, a script): the view starts loading `url`
  // and tells the listener, as `Load` does; `FinishLoading` ends it, or, given `pageUrl`, reports
  // the end of that page's load instead: a late report for a page already left.
  bool Navigate(const std::string& url);
  // The page moves on to `url` and the view reports no start (a redirect that it keeps to itself);
  // `FinishLoading` then reports the end of `url`.
  bool MoveUnreported(const std::string& url);
  bool FinishLoading(int statusCode = 200, std::optional<std::string> pageUrl = std::nullopt);
  bool FailLoading(int errorCode, const std::string& errorMessage, const std::string& payload = "");
  // A page script opens `url`: the view parses it and hands the message on, from the page it
  // is on (the one loading, once a load has started), or from `pageUrl` when given: a page that
  // is being left can still send.
  bool OpenMessageUrl(const std::string& url, std::optional<std::string> pageUrl = std::nullopt);
  // The close button (or the back key): asks the listener, and closes when it agrees.
  bool PressClose();
  // Answers the oldest script not yet answered.
  bool AnswerScript(const std::string& resultCode, const std::string& data = "");

  // --- What a test reads
  const std::string& Url() const { return url_; }
  const std::string& Html() const { return html_; }
  bool Visible() const { return visible_; }
  bool ToolbarShown() const { return toolbar_; }
  bool FullScreen() const { return fullScreen_; }
  ports::WebViewRect Frame() const { return frame_; }
  bool Paused() const { return paused_; }
  bool Destroyed() const { return destroyed_; }
  bool ShowSpinner() const { return spinner_; }
  bool WideViewPort() const { return wideViewPort_; }
  bool CalloutEnabled() const { return callout_; }
  ports::WebViewColor BackgroundColor() const { return background_; }
  bool LastFade() const { return lastFade_; }
  int Refits() const { return refits_; }
  std::vector<std::string> PendingScripts() const;
  bool HasListener() const { return !listener_.expired(); }
  // The drawn page, or null once destroyed.
  engine::GameObject* Page() const { return page_.TryGet(); }

 private:
  void Record(std::string call);
  void SetStatus(const std::string& status, const std::string& body);
  void ApplyFrame();
  void OpenPage(const std::string& url);
  // Tells the listener that the page at `url_` began to load.
  void Started();

  std::shared_ptr<std::vector<std::string>> calls_;
  std::shared_ptr<const int> logLevel_;
  engine::Handle<engine::GameObject> page_;
  std::weak_ptr<ports::WebViewListener> listener_;
  std::string url_;
  std::string html_;
  std::string userAgent_ = kDefaultUserAgent;
  bool fullScreen_ = false;
  bool visible_ = false;
  bool toolbar_ = false;
  bool paused_ = false;
  bool destroyed_ = false;
  bool spinner_ = true;
  bool wideViewPort_ = false;
  bool callout_ = true;
  bool lastFade_ = false;
  int refits_ = 0;
  ports::WebViewColor background_;
  ports::WebViewRect frame_;
  engine::Handle<ui::RectTransform> reference_;
  struct PendingScript {
    std::string script;
    std::function<void(ports::WebViewScriptResult)> completion;
  };
  std::deque<PendingScript> scripts_;
  Subscription closeClick_;
};

class WebViewStandIn final : public ports::WebViewPort {
 public:
  WebViewStandIn() = default;

  std::shared_ptr<ports::WebView> CreateView(engine::GameObject& carrier) override;
  void SetFullScreenAtCreation(bool fullScreen) override;
  void SetAllowInlinePlay(bool allow) override;
  void SetAllowAutoPlay(bool allow) override;
  void SetUseHttpDns(bool use) override;
  void SetWebContentsDebuggingEnabled(bool enabled) override;
  void ClearCookies() override;
  void SetLogLevel(int level) override;

  // Every view made, oldest first; the newest, or null.
  const std::vector<std::shared_ptr<StandInWebView>>& Views() const { return views_; }
  StandInWebView* Newest() const { return views_.empty() ? nullptr : views_.back().get(); }
  // The newest view that is not destroyed, or null.
  StandInWebView* Live() const;

  // Every call, in order: "Name(arguments)".
  const std::vector<std::string>& Calls() const { return *calls_; }
  void ClearCalls() { calls_->clear(); }

  bool FullScreenAtCreation() const { return fullScreenAtCreation_; }
  bool AllowInlinePlay() const { return inlinePlay_; }
  bool AllowAutoPlay() const { return autoPlay_; }
  bool UseHttpDns() const { return httpDns_; }
  bool WebContentsDebugging() const { return debugging_; }
  int LogLevel() const { return *logLevel_; }
  int CookieClears() const { return cookieClears_; }

 private:
  std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
  std::vector<std::shared_ptr<StandInWebView>> views_;
  bool fullScreenAtCreation_ = false;
  bool inlinePlay_ = false;
  bool autoPlay_ = false;
  bool httpDns_ = false;
  bool debugging_ = false;
  std::shared_ptr<int> logLevel_ = std::make_shared<int>(0);
  int cookieClears_ = 0;
};

}  // namespace qm::sandbox

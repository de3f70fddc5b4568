#pragma once

// The embedded web view, which the embedder supplies: a phone's system web view, or the sandbox's
// stand-in on the desktop. `WebViewPort` holds the process-wide switches and makes views; each
// `WebView` is one page shown over the game. The app reaches it through `WebViewPort::Current()`
// (a runtime slot; set it before first use). Without one, views accept every call and show
// nothing.
//
// Main thread only: the app calls on the main thread, and a view calls its listener back on the
// main thread. A view may be released from inside one of its own callbacks, so a view keeps
// itself alive until its callback returns.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/handle.h"

namespace qm {
class Runtime;
}
namespace qm::engine {
class GameObject;
}
namespace qm::ui {
class RectTransform;
}

namespace qm::ports {

struct WebViewRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const WebViewRect&, const WebViewRect&) = default;
};

struct WebViewColor {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;
  friend bool operator==(const WebViewColor&, const WebViewColor&) = default;
};

// The edge a view slides in from when it is shown or hidden.
enum class WebViewEdge { None, Top, Left, Bottom, Right };

// The arguments of a page message. One map per message, shared by everyone who holds the
// message, so what a listener adds the later listeners see.
using WebViewArgs = std::map<std::string, std::string>;

// A message that a page script sent by opening a message URL.
struct WebViewMessage {
  std::string rawMessage;
  std::string scheme;
  std::string path;
  std::shared_ptr<WebViewArgs> args;  // null when the URL had no scheme separator
  // The address of the page whose script sent it, as the view knows it when the message arrives;
  // empty when the view cannot tell, and then no page is trusted with it.
  std::string pageUrl;
};

// Splits a message URL as every view does: the scheme at "://", else ":/", else ":"; the rest at
// "?" into the path (trailing "/" removed) and the arguments ("a=1&b=2"; a further "?" ends them;
// a pair without "=" is ignored; a second "=" ends the value; repeated keys join with ",").
// Path, keys and values are URL-unescaped. A URL without any separator gives only the raw text.
// `pageUrl` is left for the view to fill.
WebViewMessage ParseWebViewMessage(std::string_view url);

// What a script evaluation reports: "0" for success, else an error code.
struct WebViewScriptResult {
  std::string resultCode;
  std::string data;
};

// What a view tells the app. A view holds its listener weakly.
class WebViewListener {
 public:
  virtual ~WebViewListener() = default;
  // The close button or the back key: true lets the view close.
  virtual bool OnShouldClose() = 0;
  virtual void OnMessageReceived(const WebViewMessage& message) = 0;
  // A navigation began, whoever started it (a load, a link, a redirect, a script): `url` is the
  // page the view is going to. Called before any message of that page.
  virtual void OnPageStarted(const std::string& url) = 0;
  virtual void OnPageFinished(int statusCode, const std::string& url) = 0;
  virtual void OnLoadingError(int errorCode, const std::string& errorMessage,
                              const std::string& payload) = 0;
};

class WebView {
 public:
  virtual ~WebView() = default;

  // Null stops the callbacks.
  virtual void SetListener(std::weak_ptr<WebViewListener> listener) = 0;

  virtual void Load(const std::string& url, bool encode, const std::string& readAccessUrl) = 0;
  virtual void LoadHtml(const std::string& html, const std::string& baseUrl, bool skipEncoding) = 0;
  // True when the view changed its visibility as asked.
  virtual bool Show(bool fade, WebViewEdge edge, double duration) = 0;
  virtual bool Hide(bool fade, WebViewEdge edge, double duration) = 0;
  // `completion` runs once the page has answered.
  virtual void EvaluateJavaScript(const std::string& script,
                                  std::function<void(WebViewScriptResult)> completion) = 0;

  virtual std::string UserAgent() const = 0;
  virtual void SetUserAgent(const std::string& userAgent) = 0;
  virtual void SetUseWideViewPort(bool use) = 0;
  virtual void SetShowSpinnerWhileLoading(bool show) = 0;
  virtual void SetBackgroundColor(WebViewColor color) = 0;
  virtual void SetCalloutEnabled(bool enabled) = 0;

  // Placement: a fixed frame in screen pixels, or a UI rectangle to follow.
  virtual void SetFrame(WebViewRect frame) = 0;
  virtual void SetReferenceRect(engine::Handle<ui::RectTransform> rect) = 0;
  // Refits the frame to the screen or the followed rectangle; while paused, a refit only logs
  // "UpdateFrame is Pause".
  virtual void UpdateFrame() = 0;
  virtual void SetPauseUpdateFrame(bool paused) = 0;

  virtual void ShowToolbar() = 0;
  virtual void HideToolbar() = 0;
  virtual void CleanCache() = 0;

  // Ends the view: it stops drawing and calling back.
  virtual void Destroy() = 0;
};

class WebViewPort {
 public:
  // The view's log level that means off.
  static constexpr int kLogOff = 99;

  virtual ~WebViewPort() = default;

  // A new hidden view carried by `carrier`; it ends with the carrier at the latest.
  virtual std::shared_ptr<WebView> CreateView(engine::GameObject& carrier) = 0;

  // Process-wide switches; the full-screen one is read when a view is made.
  virtual void SetFullScreenAtCreation(bool fullScreen) = 0;
  virtual void SetAllowInlinePlay(bool allow) = 0;
  virtual void SetAllowAutoPlay(bool allow) = 0;
  virtual void SetUseHttpDns(bool use) = 0;
  virtual void SetWebContentsDebuggingEnabled(bool enabled) = 0;
  virtual void ClearCookies() = 0;
  virtual void SetLogLevel(int level) = 0;

  static WebViewPort& Current();
  static std::unique_ptr<WebViewPort> MakeDefault(Runtime& runtime);
};

}  // namespace qm::ports

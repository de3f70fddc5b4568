/*
 * Owns one embedded web view and drives it through its life: creation with the client's settings,
 * loading, showing and release. The view's callbacks arrive through `ViewEvents`, the orientation
 * check through `OrientationWatch`; both reach the client by a weak reference, so neither calls
 * into a destroyed one. A load attaches the listener and records the address under way before the
 * view is told, and the page reports that follow decide `currentUrl_`. The game's orientation and
 * size are shared by all clients and must be set before a full-screen show, which takes its frame
 * from them.
 */
#include "web_view/web_view_client.h"

#include <fmt/format.h>

#include <atomic>
#include <charconv>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/http/url.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/crypt_util.h"
#include "sdk_foundation/util/log_utils.h"

namespace Quillmarsh::Webview {
namespace {

using qm::engine::DevicePort;
using qm::engine::ScreenOrientation;
using qm::ports::WebViewEdge;
using qm::ports::WebViewPort;
using qm::ports::WebViewRect;

constexpr double kShowDuration = 0.4;
constexpr double kWatchInterval = 0.5;
const std::string kTag(WebViewClient::TAG);

void ModuleLog(std::string_view text) {
  ZaraDuz::Util::LogUtils::ShowLog(kTag, text);
}

const char* BoolName(bool value) {
  return value ? "True" : "False";
}

const char* ScreenOrientationName(ScreenOrientation orientation) {
  switch (orientation) {
    case ScreenOrientation::Portrait:
      return "Portrait";
    case ScreenOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight:
      return "LandscapeRight";
    case ScreenOrientation::AutoRotation:
      return "AutoRotation";
  }
  return "Unknown";
}

std::string RectText(const WebViewRect& rect) {
  return fmt::format("(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})", rect.x, rect.y,
                     rect.width, rect.height);
}

bool IsGameLandscape(GameOrientation orientation) {
  return orientation == GameOrientation::LandscapeLeft ||
         orientation == GameOrientation::LandscapeAuto;
}

// The game's orientation and screen size, shared by every show of the process.
struct GameScreen {
  std::atomic<int> orientation{static_cast<int>(GameOrientation::Portrait)};
  // Zero until `SetGameOrientationAndSize` runs; a full-screen show before that gives the view an
  // empty frame.
  std::atomic<int> width{0};
  std::atomic<int> height{0};
};

GameScreen& Screen() {
  return qm::Runtime::Current().Get<GameScreen>();
}

// Digits at `at`; empty when there are none.
std::string_view DigitsAt(std::string_view text, std::size_t at) {
  // `at` may equal the text's length, which gives an empty result; beyond it `substr` would throw.
  // The callers pass a position just after something they found, so it stays within the text.
  std::size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9')
    ++end;
  return text.substr(at, end - at);
}

// "N.N.N.N" at `at`, or empty.
std::string_view DottedVersionAt(std::string_view text, std::size_t at) {
  // From "120.0.6099.43 Mobile" this gives "120.0.6099.43"; "120.0" fails at the missing third
  // part, and of "1.2.3.4.5" the last part is left out.
  std::size_t end = at;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (end >= text.size() || text[end] != '.') return {};
      ++end;
    }
    const auto digits = DigitsAt(text, end);
    if (digits.empty()) return {};
    end += digits.size();
  }
  return text.substr(at, end - at);
}

// Two addresses of one page as far as trust goes: one origin, or the same text where there is
// no origin (such as "about:blank").
bool SamePlace(const std::string& a, const std::string& b) {
  const auto origin = qm::http::Url::OriginOf(a);
  // Two paths on one scheme, host and port match. When only one of the two has an origin the
  // answer is no, whichever side it is on.
  return origin ? origin == qm::http::Url::OriginOf(b) : !qm::http::Url::OriginOf(b) && a == b;
}

}  // namespace

const char* GameOrientationName(GameOrientation orientation) {
  switch (orientation) {
    case GameOrientation::Portrait:
      return "Portrait";
    case GameOrientation::PortraitAuto:
      return "PortraitAuto";
    case GameOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case GameOrientation::LandscapeAuto:
      return "LandscapeAuto";
  }
  return "Unknown";
}

const char* WebviewOrientationName(WebviewOrientation orientation) {
  switch (orientation) {
    case WebviewOrientation::None:
      return "None";
    case WebviewOrientation::Portrait:
      return "Portrait";
    case WebviewOrientation::LandscapeLeft:
      return "LandscapeLeft";
  }
  return "Unknown";
}

// ---------------------------------------------------------------------------------------------

qm::Subscription ShouldCloseEvent::Subscribe(ShouldCloseDelegate handler) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    id = ++state_->lastId;
    state_->entries.push_back({id, std::move(handler)});
  }
  // The weak reference lets a subscription outlive the event; ending it then does nothing.
  return qm::Subscription([weak = std::weak_ptr<State>(state_), id] {
    if (auto state = weak.lock()) {
      std::lock_guard lock(state->mutex);
      std::erase_if(state->entries, [id](const Entry& entry) { return entry.id == id; });
    }
  });
}

bool ShouldCloseEvent::Empty() const {
  std::lock_guard lock(state_->mutex);
  return state_->entries.empty();
}

std::optional<bool> ShouldCloseEvent::Ask(WebViewClient& client) const {
  std::vector<Entry> snapshot;
  {
    std::lock_guard lock(state_->mutex);
    // The handlers run from a copy, outside the lock, so one may subscribe or unsubscribe without
    // deadlock. One removed during the round is still asked.
    snapshot = state_->entries;
  }
  std::optional<bool> answer;
  // Every handler is asked and the last answer counts: true then false gives false. Without
  // handlers the result stays null, which `OnShouldClose` takes as leave to close.
  for (const auto& entry : snapshot)
    answer = entry.handler(client);
  return answer;
}

// ---------------------------------------------------------------------------------------------

// The view's callbacks, forwarded while the client lives.
class WebViewClient::ViewEvents final : public qm::ports::WebViewListener {
 public:
  explicit ViewEvents(std::weak_ptr<WebViewClient*> client) : client_(std::move(client)) {}

  bool OnShouldClose() override {
    auto client = client_.lock();
    // With the client gone nobody can object, so the view may close.
    return client ? (*client)->OnShouldClose() : true;
  }
  void OnMessageReceived(const qm::ports::WebViewMessage& message) override {
    if (auto client = client_.lock()) (*client)->OnMessageReceived(message);
  }
  void OnPageStarted(const std::string& url) override {
    if (auto client = client_.lock()) (*client)->OnPageStarted(url);
  }
  void OnPageFinished(int statusCode, const std::string& url) override {
    if (auto client = client_.lock()) (*client)->OnPageFinished(statusCode, url);
  }
  void OnLoadingError(int errorCode, const std::string& errorMessage,
                      const std::string& payload) override {
    if (auto client = client_.lock()) (*client)->OnLoadingError(errorCode, errorMessage, payload);
  }

 private:
  std::weak_ptr<WebViewClient*> client_;
};

// Runs the orientation check on the engine's fixed step, at most once per half second: the first
// step passes, the steps of the next half second are skipped.
class WebViewClient::OrientationWatch final : public qm::engine::Component {
 public:
  void Start(std::function<void()> check) {
    check_ = std::move(check);
    // Forgets the last run, so a new show is checked on its first step even if the previous show's
    // check was a moment ago.
    lastRun_.reset();
    SetEnabled(true);
  }
  void Stop() {
    check_ = nullptr;
    SetEnabled(false);
  }
  void OnFixedStep() override {
    if (!check_) return;
    const double now = qm::engine::Engine::Current().GameTime();
    // After a run at 10.0, the step at 10.4 returns here and the one at 10.5 runs.
    if (lastRun_ && now - *lastRun_ < kWatchInterval) return;
    lastRun_ = now;
    auto check = check_;  // the check may stop the watch
    check();
  }

 private:
  std::function<void()> check_;
  std::optional<double> lastRun_;
};

// ---------------------------------------------------------------------------------------------

WebViewClient::WebViewClient(WebviewSetting setting)
    : setting_(std::move(setting)), alive_(std::make_shared<WebViewClient*>(this)) {
  events_ = std::make_shared<ViewEvents>(alive_);
  auto& hub = ZaraDuz::Agent::AgentHub::Instance();
  auto& go = qm::engine::GameObject::Create(std::string(TAG), &hub.Owner());
  go.AddComponent<OrientationWatch>().SetEnabled(false);
  go_ = go;
  // `CreateView` is given the game object, so `go_` has to be set before this call.
  GetOrCreateWebView();
}

WebViewClient::~WebViewClient() {
  // Comes first, so that callbacks set off by the teardown below find no client. Unlike
  // `ReleaseWebView`, this path raises no release event.
  alive_.reset();
  screenSubscription_.Reset();
  if (webView_) {
    webView_->SetListener({});
    webView_->Destroy();
  }
  if (auto* go = go_.TryGet()) go->Destroy();
}

std::shared_ptr<qm::ports::WebView> WebViewClient::GetOrCreateWebView() {
  if (webView_) return webView_;
  std::unique_lock lock(cacheLock_);
  if (!webView_) {
    ModuleLog("GetOrCreateWebView: creating the web view");
    // These options go to the port and not to a view, so they have to be in place before
    // `CreateView`.
    BeforeWebViewCreateSetting();
    auto view = WebViewPort::Current().CreateView(go_.Get());
    webView_ = view;
    // The view has no listener yet; the load methods attach one through `RegistEvents`.
    AfterWebViewCreateSetting(*view);
  }
  return webView_;
}

void WebViewClient::BeforeWebViewCreateSetting() {
  auto& port = WebViewPort::Current();
  if (setting_.IsFullScreen) port.SetFullScreenAtCreation(true);
  // The port outlives the view, so inline play is switched off first; otherwise a value set for an
  // earlier client would stay.
  port.SetAllowInlinePlay(false);
  if (setting_.IsAllowInlinePlay) port.SetAllowInlinePlay(true);
  port.SetAllowAutoPlay(setting_.IsAutoPlay);
  ModuleLog(fmt::format("SetAllowAutoPlay:{}", BoolName(setting_.IsAutoPlay)));
  port.SetUseHttpDns(setting_.OpenPdns);
}

void WebViewClient::AfterWebViewCreateSetting(qm::ports::WebView& view) {
  // Undoes the creation flag, or the next client's view would start full screen whatever its own
  // setting says.
  WebViewPort::Current().SetFullScreenAtCreation(false);
  view.HideToolbar();
  if (setting_.IsShowToolBar) {
    if (setting_.IsFullScreen) {
      view.ShowToolbar();
      ModuleLog("EmbeddedToolbar Show");
    } else {
      qm::Log::Error("Error,ToolBar Only Show in FullScreen Mode");
    }
  }
  // Full screen wins over the reference rectangle, and that wins over `Frame`. A full-screen view
  // gets its frame later, in `AttachSettingOverride`.
  if (setting_.IsFullScreen) {
    ModuleLog("IsFullScreen true");
  } else if (setting_.ReferenceRectTransform) {
    view.SetReferenceRect(setting_.ReferenceRectTransform);
    ModuleLog("Set RectTransform To Webview");
  } else {
    if (setting_.Frame == WebViewRect{}) {
      qm::Log::Error(
          "Webview is not fullscreen mode ,but also not set ReferenceRectTransform and Frame,This "
          "will make the Webview invisible");
    }
    view.SetFrame(setting_.Frame);
    ModuleLog("Set Frame To Webview,Frame:" + RectText(setting_.Frame));
  }
  view.SetUseWideViewPort(setting_.IsUseWideViewPort);
  view.SetShowSpinnerWhileLoading(setting_.IsShowSpinnerWhileLoading);
  view.SetBackgroundColor(setting_.BackGroundColor);
  // Adds to the view's own user agent instead of replacing it, so running this twice on one view
  // would add the text twice.
  view.SetUserAgent(view.UserAgent() + setting_.UserAgent.value_or(""));
  view.SetCalloutEnabled(setting_.IsCalloutEnabled);
}

void WebViewClient::Load(const std::string& url) {
  if (url.empty()) {
    qm::Log::Error("The url you want open with webview IsNullOrEmpty");
    return;
  }
  auto view = GetOrCreateWebView();
  // The listener and the recorded address come before `view->Load`, so that a page report sent at
  // once already finds both. Loading does not show the view.
  RegistEvents();
  BeginNavigation(url);
  view->Load(url, true, "");
}

void WebViewClient::LoadHTMLString(const std::string& htmlString, const std::string& baseUrl,
                                   bool /*skipBaseUrl*/) {
  if (htmlString.empty()) {
    qm::Log::Error("The htmlString you want open with webview IsNullOrEmpty");
    return;
  }
  auto view = GetOrCreateWebView();
  RegistEvents();
  // The finish report is matched against `baseUrl`, since the markup has no address of its own.
  BeginNavigation(baseUrl);
  view->LoadHtml(htmlString, baseUrl, false);
}

bool WebViewClient::ShowOrCreateWebview(const std::string& url,
                                        std::optional<OverrideWebviewSetting> override) {
  if (isShowing_) {
    qm::Log::Warning("Webview Is Already Open");
    return false;
  }
  if (url.empty()) {
    qm::Log::Error("The url you want open with webview IsNullOrEmpty");
    return false;
  }
  isShowing_ = true;
  auto view = GetOrCreateWebView();
  // Works on `*webView_` without a check, so the view has to exist first.
  AttachSettingOverride(override);
  RegistEvents();
  BeginNavigation(url);
  view->Load(url, true, "");
  // The watch compares later readings with this one, so it is taken after any turn requested above
  // and before the watch starts.
  currentOrientation_ = DevicePort::Current().Orientation();
  StartWatch(ShownBy::ShowOrCreate);
  view->Show(override ? override->IsFade : setting_.IsFade, WebViewEdge::None, kShowDuration);
  return true;
}

void WebViewClient::Show(std::optional<OverrideWebviewSetting> override) {
  // After the view closed itself there is nothing to show: the next open makes a view.
  auto* view = ViewOrWarn();
  if (!view) return;
  const bool fade = override ? override->IsFade : setting_.IsFade;
  // A second show only shows the view again: override settings other than the fade are not
  // applied, and the watch is not restarted.
  if (isShowing_) {
    view->Show(fade, WebViewEdge::None, kShowDuration);
    qm::Log::Warning("Webview Is Already Open");
    return;
  }
  isShowing_ = true;
  AttachSettingOverride(override);
  currentOrientation_ = DevicePort::Current().Orientation();
  StartWatch(ShownBy::Show);
  view->Show(fade, WebViewEdge::None, kShowDuration);
}

bool WebViewClient::Hide() {
  auto* view = ViewOrWarn();
  if (!view) return false;
  // Hiding is not releasing: the view stays, the watch goes on, and `isShowing_` stays set until
  // `ReleaseWebView`.
  view->HideToolbar();
  return view->Hide(false, WebViewEdge::None, kShowDuration);
}

void WebViewClient::AttachSettingOverride(const std::optional<OverrideWebviewSetting>& override) {
  auto& view = *webView_;
  // Without an override, a client that is not full screen has nothing to change; its frame and
  // toolbar date from creation.
  if (!override) {
    if (!setting_.IsFullScreen) return;
    if (setting_.WebviewOrientation == WebviewOrientation::None) {
      FitToScreen(view);
    } else {
      TurnTo(view, setting_.WebviewOrientation);
    }
    return;
  }
  if (setting_.IsFullScreen) {
    if (override->WebviewOrientation == WebviewOrientation::None) {
      FitToScreen(view);
    } else {
      TurnTo(view, override->WebviewOrientation);
    }
  }
  WebViewPort::Current().SetUseHttpDns(override->OpenPdns);
  view.HideToolbar();
  if (!setting_.IsFullScreen) {
    ModuleLog("Error,ToolBar Only Show in FullScreen Mode");
  } else if (override->IsShowToolBar) {
    view.ShowToolbar();
    ModuleLog("EmbeddedToolbar Show ");
  }
}

void WebViewClient::FitToScreen(qm::ports::WebView& view) {
  const float width = static_cast<float>(GAMEWIDTH());
  const float height = static_cast<float>(GAMEHEIGHT());
  // The game's size is given as for landscape. With 1920 by 1080, a device held upright gets a
  // frame 1080 wide and 1920 high.
  if (IsLandscape(DevicePort::Current().Orientation())) {
    view.SetFrame({0, 0, width, height});
  } else {
    view.SetFrame({0, 0, height, width});
  }
}

void WebViewClient::TurnTo(qm::ports::WebView& view, WebviewOrientation orientation) {
  const float width = static_cast<float>(GAMEWIDTH());
  const float height = static_cast<float>(GAMEHEIGHT());
  // The frame follows the orientation asked for, not the present one as in `FitToScreen`, because
  // the device is turned afterwards. `None` would match neither branch; the callers send it to
  // `FitToScreen`.
  if (orientation == WebviewOrientation::LandscapeLeft) {
    view.SetFrame({0, 0, width, height});
    DevicePort::Current().SetOrientation(ScreenOrientation::LandscapeLeft);
  } else if (orientation == WebviewOrientation::Portrait) {
    view.SetFrame({0, 0, height, width});
    DevicePort::Current().SetOrientation(ScreenOrientation::Portrait);
  }
  // For the log only: the device was turned above whatever this says.
  const bool needChange =
      IsGameLandscape(GAME_ORIENTATION()) != (orientation == WebviewOrientation::LandscapeLeft);
  ModuleLog(fmt::format("NeedChangeOrientation: {} from {} to  {}", BoolName(needChange),
                        GameOrientationName(GAME_ORIENTATION()),
                        WebviewOrientationName(orientation)));
}

void WebViewClient::Close() {
  if (!webView_) {
    ModuleLog("Call Close API ,But Has Auto Release By ");
  } else {
    ReleaseWebView();
  }
  // A closed client gets a new view at once, still without listener or page, so that `Show` and
  // the load methods find one ready. A close by the view itself goes through `OnShouldClose`,
  // which makes none.
  GetOrCreateWebView();
}

void WebViewClient::EvaluateJavaScript(const std::string& js, EvaluateResultHandle resultHandle) {
  auto* view = ViewOrWarn();
  if (!view) return;
  // The script may answer after the client is destroyed; the weak reference then drops the result.
  // Success is exactly the text "0", so a code such as "00" counts as a failure.
  view->EvaluateJavaScript(
      js, [alive = std::weak_ptr<WebViewClient*>(alive_),
           resultHandle = std::move(resultHandle)](qm::ports::WebViewScriptResult payload) {
        auto client = alive.lock();
        if (!client || !resultHandle) return;
        const JSEvaluateResult result{payload.resultCode == "0", payload.resultCode, payload.data};
        resultHandle(**client, result);
      });
}

void WebViewClient::UpdateFrame() {
  if (auto* view = ViewOrWarn()) view->UpdateFrame();
}

void WebViewClient::SetPauseUpdateFrame(bool isPause) {
  if (auto* view = ViewOrWarn()) view->SetPauseUpdateFrame(isPause);
}

void WebViewClient::CleanCache() {
  if (auto* view = ViewOrWarn()) view->CleanCache();
}

qm::ports::WebView* WebViewClient::ViewOrWarn() const {
  if (!webView_) qm::Log::Warning("Webview is null");
  // A borrowed pointer: it ends with the view, so callers use it at once and do not store it.
  return webView_.get();
}

bool WebViewClient::IsTheSameOrientatio(ScreenOrientation screenOrientation,
                                        GameOrientation gameOrientation) const {
  // Compares sides only: a device in `LandscapeRight` matches a game in `LandscapeLeft`.
  return IsGameLandscape(gameOrientation) == IsLandscape(screenOrientation);
}

// ---------------------------------------------------------------------------------------------

void WebViewClient::RegistEvents() {
  // One listener slot: setting it again never registers a handler twice.
  if (webView_) webView_->SetListener(events_);
}

void WebViewClient::UnRegistEvents() {
  if (webView_) webView_->SetListener({});
}

void WebViewClient::StartWatch(ShownBy shownBy) {
  auto* watch = go_.Get().GetComponent<OrientationWatch>();
  watch->Start([alive = std::weak_ptr<WebViewClient*>(alive_), shownBy] {
    if (auto client = alive.lock()) (*client)->WatchStep(shownBy);
  });
  // Resetting this subscription is how the watch is stopped. The handle covers a component that
  // was destroyed first.
  screenSubscription_ = qm::Subscription([watch = qm::engine::Handle<OrientationWatch>(*watch)] {
    if (auto* live = watch.TryGet()) live->Stop();
  });
}

void WebViewClient::WatchStep(ShownBy shownBy) {
  const auto orientation = DevicePort::Current().Orientation();
  if (orientation != currentOrientation_) {
    ModuleLog(fmt::format(" currentOrientation:{} newOrientation:{}",
                          ScreenOrientationName(currentOrientation_),
                          ScreenOrientationName(orientation)));
    // Stored before the event is raised, so the next check does not report the same turn again.
    currentOrientation_ = orientation;
    OnOrientationChangedEvent.Raise(*this, orientation);
    hasChangedOrientation_ = true;
  }
  // The flag stays set until the release, so after one change the frame is updated at each later
  // check, not just once.
  if (hasChangedOrientation_) {
    ModuleLog(shownBy == ShownBy::Show ? "Detect has Changed Orientation Execute UpdateFrame"
                                       : "Detect has Change Orientation Execute UpdateFrame");
    UpdateFrame();
  }
}

void WebViewClient::ReleaseWebView() {
  ModuleLog(fmt::format("ReleaseWebView start, webView is null: {}", BoolName(!webView_)));
  // The listener goes first, so nothing the view reports while it is being destroyed comes back
  // here.
  UnRegistEvents();
  RestoreScreenOrientation();
  screenSubscription_.Reset();
  if (webView_) webView_->Destroy();
  isShowing_ = false;
  hasChangedOrientation_ = false;
  webView_.reset();
  currentUrl_.clear();
  navigation_.reset();
  ModuleLog("ReleaseWebView end");
  // Raised last: a handler sees a client with no view and no open show, and may open one again.
  OnWebviewReleased.Raise(*this);
}

void WebViewClient::RestoreScreenOrientation() {
  // `TurnTo` is reached only for full-screen clients, so the others have nothing to turn back.
  if (!setting_.IsFullScreen) return;
  auto& device = DevicePort::Current();
  switch (GAME_ORIENTATION()) {
    case GameOrientation::Portrait:
      device.SetOrientation(ScreenOrientation::Portrait);
      break;
    case GameOrientation::PortraitAuto:
      // Auto rotation names no side, so the fixed orientation is set first to bring the screen
      // back to the game's side.
      device.SetOrientation(ScreenOrientation::Portrait);
      device.SetOrientation(ScreenOrientation::AutoRotation);
      break;
    case GameOrientation::LandscapeLeft:
      device.SetOrientation(ScreenOrientation::LandscapeLeft);
      break;
    case GameOrientation::LandscapeAuto:
      device.SetOrientation(ScreenOrientation::LandscapeLeft);
      device.SetOrientation(ScreenOrientation::AutoRotation);
      break;
  }
}

bool WebViewClient::OnShouldClose() {
  // This tests whether there was an answer, not what it was. With no subscriber the close goes
  // ahead; an answer of false keeps the view.
  if (auto answer = OnWebviewShouldClose.Ask(*this)) {
    ModuleLog(
        fmt::format("External OnWebviewShouldClose callback override flag {}", BoolName(*answer)));
    if (!*answer) return false;
  }
  // No fresh view here: the next open makes one.
  ReleaseWebView();
  return true;
}

void WebViewClient::OnMessageReceived(const qm::ports::WebViewMessage& message) {
  if (message.args) {
    if (auto found = message.args->find("promote_custom_data"); found != message.args->end()) {
      // A text that cannot be decrypted is logged and the message is still delivered, with `data`
      // as it came.
      try {
        // The result is written into the message's own map, the one passed on below, and replaces
        // a `data` entry that is already there.
        const auto plain = ZaraDuz::Util::CryptUtil::DecryptAESBase64URL(
            found->second, qm::Settings::Current().messageKey);
        (*message.args)["data"] = plain;
      } catch (...) {
        qm::Log::Exception(std::current_exception(), "promote_custom_data");
      }
    }
  }
  ModuleLog("Webview 收到来自JS的消息 message.Path:" + message.path +
            " message.Scheme:" + message.scheme + " message.RawMessage:" + message.rawMessage);
  OnJSMessageReceived.Raise(*this, JSMessage{message.rawMessage, message.scheme, message.path,
                                             message.args, message.pageUrl});
}

void WebViewClient::BeginNavigation(const std::string& url) {
  // The page being left has no say from here on, and the one coming has none until it finishes.
  currentUrl_.clear();
  navigation_ = url;
}

void WebViewClient::OnPageStarted(const std::string& url) {
  // The view may start a page by itself, for a followed link or a redirect; that page then
  // replaces the one expected.
  BeginNavigation(url);
}

void WebViewClient::OnPageFinished(int statusCode, const std::string& url) {
  // Finish reports may come late, twice, or for a redirect that the view never reported: one
  // that names another place than the navigation under way (or, between navigations, than the
  // page the view is on) leaves the view on no known page, and only a navigation that starts
  // afterwards and then finishes names one again.
  if (navigation_) {
    // After a load from one host, a finish for another host gives an empty address; the navigation
    // is over either way.
    currentUrl_ = SamePlace(url, *navigation_) ? url : "";
    navigation_.reset();
  } else {
    // Once empty it stays empty here, whatever is reported, until `BeginNavigation` runs. A repeat
    // report for the same origin takes over the new address.
    currentUrl_ = !currentUrl_.empty() && SamePlace(url, currentUrl_) ? url : "";
  }
  // Subscribers hear of a finish even when it did not match, and by then `currentUrl_` is settled.
  OnPageLoadFinish.Raise(*this, statusCode, url);
}

void WebViewClient::OnLoadingError(int errorCode, const std::string& errorMessage,
                                   const std::string& payload) {
  // An error settles nothing: `navigation_` and `currentUrl_` stay as they are for a finish report
  // to decide.
  ModuleLog(fmt::format("OnLoadingError view:{} errorCode:{} errorMessage:{} payload:{}",
                        static_cast<const void*>(webView_.get()), errorCode, errorMessage,
                        payload));
  OnPageLoadError.Raise(*this, errorCode, errorMessage);
}

// ---------------------------------------------------------------------------------------------

void WebViewClient::SetGameOrientationAndSize(GameOrientation gameOrientation, int width,
                                              int height) {
  auto& screen = Screen();
  screen.orientation = static_cast<int>(gameOrientation);
  screen.width = width;
  screen.height = height;
  ModuleLog(fmt::format("Set SetGameOrientationAndSize {} width:{} height:{}",
                        GameOrientationName(gameOrientation), width, height));
}

GameOrientation WebViewClient::GAME_ORIENTATION() {
  return static_cast<GameOrientation>(Screen().orientation.load());
}

int WebViewClient::GAMEWIDTH() {
  return Screen().width;
}

int WebViewClient::GAMEHEIGHT() {
  return Screen().height;
}

bool WebViewClient::IsLandscape(ScreenOrientation screenOrientation) {
  switch (screenOrientation) {
    case ScreenOrientation::LandscapeLeft:
    case ScreenOrientation::LandscapeRight:
      return true;
    case ScreenOrientation::AutoRotation: {
      // Auto rotation names no side, so the screen's present shape decides; a square screen counts
      // as portrait.
      const auto size = DevicePort::Current().Screen();
      return size.width > size.height;
    }
    default:
      return false;
  }
}

void WebViewClient::ClearCookies() {
  WebViewPort::Current().ClearCookies();
}

void WebViewClient::SetWebContentsDebuggingEnabled(bool enabled) {
  WebViewPort::Current().SetWebContentsDebuggingEnabled(enabled);
}

void WebViewClient::SetWebviewLogState(bool isOpen, int level) {
  WebViewPort::Current().SetLogLevel(isOpen ? level : WebViewPort::kLogOff);
  ZaraDuz::Util::LogUtils::SetLogEnbale(kTag, isOpen);
}

int WebViewClient::GetChromeBigVersionByUA(std::string_view userAgent) {
  constexpr std::string_view kToken = "Chrome/";
  for (auto at = userAgent.find(kToken); at != std::string_view::npos;
       at = userAgent.find(kToken, at + 1)) {
    const auto digits = DigitsAt(userAgent, at + kToken.size());
    // The search goes on when a token has no number: in "Chrome/x Chrome/99" the second one gives
    // 99.
    if (digits.empty()) continue;
    int version = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), version);
    // A number too large for `int` ends the search with 0 instead of trying the next token.
    if (error != std::errc()) return 0;
    ModuleLog(fmt::format("Get ChromeBigVersion Success :{}", version));
    return version;
  }
  return 0;
}

std::string WebViewClient::GetChromeVersionByUA(std::string_view userAgent) {
  constexpr std::string_view kToken = "Chrome/";
  for (auto at = userAgent.find(kToken); at != std::string_view::npos;
       at = userAgent.find(kToken, at + 1)) {
    const auto version = DottedVersionAt(userAgent, at + kToken.size());
    // A short version is passed over: for "Chrome/120.0" the result is empty, while
    // `GetChromeBigVersionByUA` gives 120.
    if (version.empty()) continue;
    ModuleLog("Get ChromeVersion Success :" + std::string(version));
    return std::string(version);
  }
  return "";
}

}  // namespace Quillmarsh::Webview

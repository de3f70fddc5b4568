/*
 * Plays an embedded web view without a browser: each port call is written to a shared list,
 * changes the view's fields and, where it affects the drawing, updates a page made from a
 * template. A load stores the address, sets the status text and reports OnPageStarted; the view
 * then waits until FinishLoading or FailLoading is called to report the end. WebViewStandIn makes
 * the views, keeps them, and shares its call list and log level with them. After Destroy the
 * listener hears nothing more, while port calls are still recorded.
 */
#include "sandbox/web_view/web_view_stand_in.h"

#include <fmt/format.h>

#include "platform/base/console.h"
#include "platform/engine/device_port.h"
#include "platform/engine/templates.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace qm::sandbox {
namespace {

const char* Flag(bool value) {
  return value ? "true" : "false";
}

const char* EdgeName(ports::WebViewEdge edge) {
  switch (edge) {
    case ports::WebViewEdge::None:
      return "None";
    case ports::WebViewEdge::Top:
      return "Top";
    case ports::WebViewEdge::Left:
      return "Left";
    case ports::WebViewEdge::Bottom:
      return "Bottom";
    case ports::WebViewEdge::Right:
      return "Right";
  }
  return "?";
}

// "host" of "scheme://host/path"; the whole text when it has no scheme.
std::string HostOf(const std::string& url) {
  const auto start = url.find("://");
  const auto from = start == std::string::npos ? 0 : start + 3;
  return url.substr(from, url.find_first_of("/?#", from) - from);
}

std::string FrameText(const ports::WebViewRect& frame) {
  return fmt::format("{},{},{},{}", frame.x, frame.y, frame.width, frame.height);
}

}  // namespace

StandInWebView::StandInWebView(engine::GameObject& carrier, bool fullScreen,
                               std::shared_ptr<std::vector<std::string>> calls,
                               std::shared_ptr<const int> logLevel)
    : calls_(std::move(calls)), logLevel_(std::move(logLevel)), fullScreen_(fullScreen) {
  // A root of its own: only a root canvas covers the screen. It is kept across scene loads, as its
  // carrier is.
  // Without the UI's templates (a test of the page channel alone) the view works undrawn.
  engine::GameObject* page = nullptr;
  try {
    page = &engine::Templates::Current().Instantiate("sandbox/web_view");
  } catch (const std::exception& error) {
    // Returning here leaves page_ empty; each later use of the page goes through TryGet and skips
    // the drawing when that gives null.
    Log::Warning(std::string("The web-view stand-in draws no page: ") + error.what());
    return;
  }
  page->SetName("WebViewPage (" + carrier.Name() + ")");
  page->KeepAcrossLoads();
  // Inactive to match visible_, which starts false; Show activates it.
  page->SetActive(false);
  page_ = *page;
  SetStatus("", "");
}

// Kept out of the constructor because weak_from_this is empty until a shared_ptr owns the view;
// CreateView calls this right after make_shared.
void StandInWebView::ConnectCloseButton() {
  auto* page = page_.TryGet();
  if (!page) return;
  // The button holds the view weakly: the page may outlive the view by a frame.
  closeClick_ = page->Find("Frame/Page/Bar/Close")
                    ->GetComponent<ui::Button>()
                    ->OnClick()
                    .AddListener([weak = weak_from_this()] {
                      if (auto view = weak.lock()) view->PressClose();
                    });
}

StandInWebView::~StandInWebView() {
  // Covers a view released without Destroy(): its page is kept across scene loads and would
  // otherwise stay behind.
  if (auto* page = page_.TryGet()) page->Destroy();
}

void StandInWebView::Record(std::string call) {
  calls_->push_back(std::move(call));
}

void StandInWebView::SetListener(std::weak_ptr<ports::WebViewListener> listener) {
  // Recorded before the move below empties the argument. A listener that has already gone is
  // recorded as null too.
  Record(listener.expired() ? "SetListener(null)" : "SetListener(set)");
  listener_ = std::move(listener);
}

void StandInWebView::Load(const std::string& url, bool encode, const std::string& readAccessUrl) {
  Record(fmt::format("Load({},{},{})", url, Flag(encode), readAccessUrl));
  OpenPage(url);
}

void StandInWebView::LoadHtml(const std::string& html, const std::string& baseUrl,
                              bool skipEncoding) {
  Record(fmt::format("LoadHtml({} bytes,{},{})", html.size(), baseUrl, Flag(skipEncoding)));
  // OpenPage is not used here because it clears html_. The base address takes the place of the
  // page's address and is what Started reports.
  url_ = baseUrl;
  html_ = html;
  SetStatus(spinner_ ? "Loading…" : "", fmt::format("A page of {} bytes of HTML.", html.size()));
  Started();
}

void StandInWebView::Started() {
  if (destroyed_) return;
  // Keeps the view alive while the listener runs, since the listener may drop the last other
  // reference. It needs a view owned by a shared_ptr, as CreateView makes it; shared_from_this
  // throws otherwise.
  auto self = shared_from_this();
  if (auto listener = listener_.lock()) listener->OnPageStarted(url_);
}

// Takes effect at once: edge and duration go into the record alone, and fade is kept for LastFade.
bool StandInWebView::Show(bool fade, ports::WebViewEdge edge, double duration) {
  Record(fmt::format("Show({},{},{})", Flag(fade), EdgeName(edge), duration));
  if (destroyed_) return false;
  lastFade_ = fade;
  visible_ = true;
  // Placed before it is activated, because the reference rectangle may have moved since the last
  // placement.
  ApplyFrame();
  if (auto* page = page_.TryGet()) page->SetActive(true);
  return true;
}

bool StandInWebView::Hide(bool fade, ports::WebViewEdge edge, double duration) {
  Record(fmt::format("Hide({},{},{})", Flag(fade), EdgeName(edge), duration));
  if (destroyed_) return false;
  lastFade_ = fade;
  visible_ = false;
  if (auto* page = page_.TryGet()) page->SetActive(false);
  return true;
}

void StandInWebView::EvaluateJavaScript(
    const std::string& script, std::function<void(ports::WebViewScriptResult)> completion) {
  Record("EvaluateJavaScript(" + script + ")");
  if (destroyed_) return;
  // Nothing runs the script. It waits, oldest first, until AnswerScript takes it, or is dropped
  // unanswered by Destroy.
  scripts_.push_back({script, std::move(completion)});
}

void StandInWebView::SetUserAgent(const std::string& userAgent) {
  Record("SetUserAgent(" + userAgent + ")");
  userAgent_ = userAgent;
}

void StandInWebView::SetUseWideViewPort(bool use) {
  Record(fmt::format("SetUseWideViewPort({})", Flag(use)));
  wideViewPort_ = use;
}

void StandInWebView::SetShowSpinnerWhileLoading(bool show) {
  Record(fmt::format("SetShowSpinnerWhileLoading({})", Flag(show)));
  spinner_ = show;
}

void StandInWebView::SetBackgroundColor(ports::WebViewColor color) {
  Record(fmt::format("SetBackgroundColor({},{},{},{})", color.r, color.g, color.b, color.a));
  background_ = color;
}

void StandInWebView::SetCalloutEnabled(bool enabled) {
  Record(fmt::format("SetCalloutEnabled({})", Flag(enabled)));
  callout_ = enabled;
}

void StandInWebView::SetFrame(ports::WebViewRect frame) {
  Record("SetFrame(" + FrameText(frame) + ")");
  frame_ = frame;
  // ApplyFrame prefers the reference rectangle, so an explicit frame has to drop it to have any
  // effect.
  reference_.Reset();
  ApplyFrame();
}

void StandInWebView::SetReferenceRect(engine::Handle<ui::RectTransform> rect) {
  // The path is read here, before the handle is moved into reference_.
  Record(rect ? "SetReferenceRect(" + rect->Owner().Path() + ")" : "SetReferenceRect(null)");
  reference_ = std::move(rect);
  ApplyFrame();
}

void StandInWebView::UpdateFrame() {
  Record("UpdateFrame()");
  // Pausing stops this call alone: Show, SetFrame and SetReferenceRect still place the page. A
  // paused call is recorded but not counted in refits_.
  if (paused_) {
    if (*logLevel_ < ports::WebViewPort::kLogOff) Log::Info("UpdateFrame is Pause");
    return;
  }
  ++refits_;
  ApplyFrame();
}

void StandInWebView::SetPauseUpdateFrame(bool paused) {
  Record(fmt::format("SetPauseUpdateFrame({})", Flag(paused)));
  paused_ = paused;
}

void StandInWebView::ShowToolbar() {
  Record("ShowToolbar()");
  toolbar_ = true;
  if (auto* page = page_.TryGet()) {
    if (auto* bar = page->Find("Frame/Page/Bar")) bar->SetActive(true);
  }
}

// The drawn close button sits inside the bar and disappears with it; PressClose still works, as it
// does not go through the button.
void StandInWebView::HideToolbar() {
  Record("HideToolbar()");
  toolbar_ = false;
  if (auto* page = page_.TryGet()) {
    if (auto* bar = page->Find("Frame/Page/Bar")) bar->SetActive(false);
  }
}

void StandInWebView::CleanCache() {
  Record("CleanCache()");
}

void StandInWebView::Destroy() {
  Record("Destroy()");
  if (destroyed_) return;
  destroyed_ = true;
  visible_ = false;
  // The listener is let go without a call, and waiting scripts are discarded without their
  // completions being run.
  listener_.reset();
  scripts_.clear();
  closeClick_.Reset();
  if (auto* page = page_.TryGet()) page->Destroy();
}

std::vector<std::string> StandInWebView::PendingScripts() const {
  std::vector<std::string> scripts;
  for (const auto& pending : scripts_)
    scripts.push_back(pending.script);
  return scripts;
}

bool StandInWebView::Navigate(const std::string& url) {
  if (destroyed_) return false;
  OpenPage(url);
  return true;
}

// Does the same as OpenPage except for Started, so the listener is not told of the new address
// until the load ends.
bool StandInWebView::MoveUnreported(const std::string& url) {
  if (destroyed_) return false;
  url_ = url;
  html_.clear();
  SetStatus(spinner_ ? "Loading…" : "", "Waiting for the page to answer.");
  return true;
}

void StandInWebView::OpenPage(const std::string& url) {
  url_ = url;
  html_.clear();
  SetStatus(spinner_ ? "Loading…" : "", "Waiting for the page to answer.");
  Started();
}

bool StandInWebView::FinishLoading(int statusCode, std::optional<std::string> pageUrl) {
  if (destroyed_) return false;
  // A report about another page leaves the drawn status alone, since that describes the page at
  // url_.
  if (!pageUrl) SetStatus(HostOf(url_), fmt::format("Page loaded ({}).", statusCode));
  auto self = shared_from_this();
  if (auto listener = listener_.lock())
    listener->OnPageFinished(statusCode, pageUrl.value_or(url_));
  return true;
}

bool StandInWebView::FailLoading(int errorCode, const std::string& errorMessage,
                                 const std::string& payload) {
  if (destroyed_) return false;
  SetStatus("Page not available", fmt::format("Error {}: {}", errorCode, errorMessage));
  auto self = shared_from_this();
  if (auto listener = listener_.lock()) listener->OnLoadingError(errorCode, errorMessage, payload);
  return true;
}

bool StandInWebView::OpenMessageUrl(const std::string& url, std::optional<std::string> pageUrl) {
  if (destroyed_) return false;
  auto self = shared_from_this();
  auto message = ports::ParseWebViewMessage(url);
  // Set after parsing, so the page named here replaces whatever the parser left in the field.
  message.pageUrl = pageUrl.value_or(url_);
  if (auto listener = listener_.lock()) listener->OnMessageReceived(message);
  return true;
}

bool StandInWebView::PressClose() {
  if (destroyed_) return false;
  // The listener may release this view from inside its answer.
  auto self = shared_from_this();
  auto listener = listener_.lock();
  // With no listener there is nobody to object, and the view closes. False therefore means either
  // a refusal or a view already destroyed.
  const bool mayClose = listener ? listener->OnShouldClose() : true;
  if (mayClose) Destroy();
  return mayClose;
}

bool StandInWebView::AnswerScript(const std::string& resultCode, const std::string& data) {
  if (destroyed_ || scripts_.empty()) return false;
  auto self = shared_from_this();
  // Taken off the queue before its completion runs, so a completion that evaluates another script
  // or destroys the view, which clears the queue, does not disturb the one being answered.
  auto pending = std::move(scripts_.front());
  scripts_.pop_front();
  if (pending.completion) pending.completion({resultCode, data});
  return true;
}

// Writes the address from url_, so callers must set url_ first. The node paths have to match the
// template "sandbox/web_view".
void StandInWebView::SetStatus(const std::string& status, const std::string& body) {
  auto* page = page_.TryGet();
  if (!page) return;
  if (auto* text = page->Find("Frame/Page/Bar/Address/Url")->GetComponent<ui::Text>())
    text->SetText(url_.empty() ? "about:blank" : url_);
  if (auto* text = page->Find("Frame/Page/Content/Status")->GetComponent<ui::Text>())
    text->SetText(status);
  if (auto* text = page->Find("Frame/Page/Content/Body")->GetComponent<ui::Text>())
    text->SetText(body);
}

// The frame is in screen pixels from the top left; the page places it by fractions of the screen,
// whatever the canvas's scale.
void StandInWebView::ApplyFrame() {
  auto* page = page_.TryGet();
  if (!page) return;
  auto* frame = page->Find("Frame")->GetComponent<ui::RectTransform>();
  // The reference rectangle wins while it exists; once it is gone, the last explicit frame applies
  // again.
  ports::WebViewRect target = frame_;
  if (auto* reference = reference_.TryGet()) {
    const auto rect = reference->ScreenRect();
    target = {rect.x, rect.y, rect.width, rect.height};
  }
  float screenWidth = 0;
  float screenHeight = 0;
  if (auto* ui = ui::UiSystem::TryCurrent()) {
    screenWidth = ui->ScreenWidth();
    screenHeight = ui->ScreenHeight();
  }
  // The device's screen size stands in when there is no UI system or it has no size yet.
  if (screenWidth <= 0 || screenHeight <= 0) {
    const auto screen = engine::DevicePort::Current().Screen();
    screenWidth = static_cast<float>(screen.width);
    screenHeight = static_cast<float>(screen.height);
  }
  // With no offset and no size delta the rectangle is exactly the box between its anchors, so the
  // anchors alone place it.
  frame->SetPivot({0.5f, 0.5f});
  frame->SetAnchoredPosition({0, 0});
  frame->SetSizeDelta({0, 0});
  if (target.width <= 0 || target.height <= 0 || screenWidth <= 0 || screenHeight <= 0) {
    // Not placed yet: a full-screen view covers the screen, any other stays out of sight.
    frame->SetAnchorMin({0, 0});
    // Both anchors in one corner give a box of no size, which keeps the page out of sight.
    frame->SetAnchorMax(fullScreen_ ? engine::Vector2{1, 1} : engine::Vector2{0, 0});
    return;
  }
  // Anchors count upward from the bottom while the frame counts downward from the top, so y is
  // flipped. On a 1000 by 2000 screen, a frame at 100,200 of 800 by 1000 gets the minimum 0.1,0.4
  // and the maximum 0.9,0.9.
  frame->SetAnchorMin({target.x / screenWidth, 1 - (target.y + target.height) / screenHeight});
  frame->SetAnchorMax({(target.x + target.width) / screenWidth, 1 - target.y / screenHeight});
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<ports::WebView> WebViewStandIn::CreateView(engine::GameObject& carrier) {
  calls_->push_back("CreateView(" + carrier.Path() + ")");
  // The full-screen flag is read once, here, so changing it later affects just the views made
  // afterwards.
  auto view = std::make_shared<StandInWebView>(carrier, fullScreenAtCreation_, calls_, logLevel_);
  view->ConnectCloseButton();
  views_.push_back(view);
  return view;
}

void WebViewStandIn::SetFullScreenAtCreation(bool fullScreen) {
  calls_->push_back(fmt::format("SetFullScreenAtCreation({})", Flag(fullScreen)));
  fullScreenAtCreation_ = fullScreen;
}

void WebViewStandIn::SetAllowInlinePlay(bool allow) {
  calls_->push_back(fmt::format("SetAllowInlinePlay({})", Flag(allow)));
  inlinePlay_ = allow;
}

void WebViewStandIn::SetAllowAutoPlay(bool allow) {
  calls_->push_back(fmt::format("SetAllowAutoPlay({})", Flag(allow)));
  autoPlay_ = allow;
}

void WebViewStandIn::SetUseHttpDns(bool use) {
  calls_->push_back(fmt::format("SetUseHttpDns({})", Flag(use)));
  httpDns_ = use;
}

void WebViewStandIn::SetWebContentsDebuggingEnabled(bool enabled) {
  calls_->push_back(fmt::format("SetWebContentsDebuggingEnabled({})", Flag(enabled)));
  debugging_ = enabled;
}

void WebViewStandIn::ClearCookies() {
  calls_->push_back("ClearCookies()");
  ++cookieClears_;
}

// The views hold the same integer, so a new level reaches those already made.
void WebViewStandIn::SetLogLevel(int level) {
  calls_->push_back(fmt::format("SetLogLevel({})", level));
  *logLevel_ = level;
}

// With two views of which the newer is destroyed, this gives the older one while Newest still
// gives the destroyed one. The pointer does not own the view; views_ keeps it alive.
StandInWebView* WebViewStandIn::Live() const {
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    if (!(*it)->Destroyed()) return it->get();
  }
  return nullptr;
}

}  // namespace qm::sandbox

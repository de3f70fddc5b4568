#include "platform/ports/web_view_port.h"

#include <algorithm>

#include "platform/base/console.h"
#include "platform/base/runtime.h"

namespace qm::ports {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Negative marks a character that is not a hex digit, since 0 is a valid value.
  return -1;
}

// Percent escapes become their bytes; a broken escape stays as written, and "+" stays "+".
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        // Skips the two digits just used, so output is not decoded again: "%2541" becomes "%41",
        // not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string_view Before(std::string_view text, char separator) {
  const auto at = text.find(separator);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

// Views of a device without a web view: they take every call and show nothing.
class InertWebView final : public WebView {
 public:
  void SetListener(std::weak_ptr<WebViewListener>) override {}
  void Load(const std::string&, bool, const std::string&) override {}
  void LoadHtml(const std::string&, const std::string&, bool) override {}
  // False tells the caller that visibility did not change, which holds for hiding too because the
  // view never appeared.
  bool Show(bool, WebViewEdge, double) override { return false; }
  bool Hide(bool, WebViewEdge, double) override { return false; }
  // No page will answer, so the completion is dropped without being called.
  void EvaluateJavaScript(const std::string&, std::function<void(WebViewScriptResult)>) override {}
  std::string UserAgent() const override { return userAgent_; }
  void SetUserAgent(const std::string& userAgent) override { userAgent_ = userAgent; }
  void SetUseWideViewPort(bool) override {}
  void SetShowSpinnerWhileLoading(bool) override {}
  void SetBackgroundColor(WebViewColor) override {}
  void SetCalloutEnabled(bool) override {}
  void SetFrame(WebViewRect) override {}
  void SetReferenceRect(engine::Handle<ui::RectTransform>) override {}
  void UpdateFrame() override {}
  void SetPauseUpdateFrame(bool) override {}
  void ShowToolbar() override {}
  void HideToolbar() override {}
  void CleanCache() override {}
  void Destroy() override {}

 private:
  std::string userAgent_;
};

class InertWebViewPort final : public WebViewPort {
 public:
  std::shared_ptr<WebView> CreateView(engine::GameObject&) override {
    // Warns once for each port, however many views are made.
    if (!warned_) Log::Warning("This device has no web view: pages are not shown");
    warned_ = true;
    return std::make_shared<InertWebView>();
  }
  void SetFullScreenAtCreation(bool) override {}
  void SetAllowInlinePlay(bool) override {}
  void SetAllowAutoPlay(bool) override {}
  void SetUseHttpDns(bool) override {}
  void SetWebContentsDebuggingEnabled(bool) override {}
  void ClearCookies() override {}
  void SetLogLevel(int) override {}

 private:
  bool warned_ = false;
};

}  // namespace

WebViewMessage ParseWebViewMessage(std::string_view url) {
  WebViewMessage message;
  message.rawMessage = std::string(url);
  std::size_t rest = std::string_view::npos;
  for (std::string_view separator : {"://", ":/", ":"}) {
    if (const auto at = url.find(separator); at != std::string_view::npos) {
      message.scheme = std::string(url.substr(0, at));
      rest = at + separator.size();
      break;
    }
  }
  if (rest == std::string_view::npos) {
    // Its size, not its text: a page's message may carry a token.
    Log::Info("Web view message without a scheme (" + std::to_string(message.rawMessage.size()) +
              " bytes)");
    return message;
  }
  std::string_view remainder = url.substr(rest);
  std::string_view path = Before(remainder, '?');
  // Slashes are trimmed before unescaping, so a final "%2F" survives as a "/" in the path.
  while (!path.empty() && path.back() == '/')
    path.remove_suffix(1);
  message.path = Unescape(path);
  // Made even when there is no query, so a null map means only that no separator was found.
  message.args = std::make_shared<WebViewArgs>();
  const auto question = remainder.find('?');
  if (question == std::string_view::npos) return message;
  std::string_view query = Before(remainder.substr(question + 1), '?');
  while (!query.empty()) {
    const std::string_view pair = Before(query, '&');
    // The extra 1 drops the "&" as well; the minimum covers the last pair, which has none. Each
    // turn thus shortens the query, even for an empty pair as in "a=1&&b=2", and the loop ends.
    query.remove_prefix(std::min(query.size(), pair.size() + 1));
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = Unescape(pair.substr(0, equals));
    const std::string value = Unescape(Before(pair.substr(equals + 1), '='));
    // Leaves an existing entry untouched, so the earlier value is still there to be joined with
    // the new one.
    auto [entry, added] = message.args->try_emplace(key, value);
    if (!added) entry->second += "," + value;
  }
  return message;
}

WebViewPort& WebViewPort::Current() {
  return Runtime::Current().Get<WebViewPort>();
}

std::unique_ptr<WebViewPort> WebViewPort::MakeDefault(Runtime&) {
  return std::make_unique<InertWebViewPort>();
}

}  // namespace qm::ports

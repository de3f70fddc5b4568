#pragma once

// The settings of the web-view wrapper: the base settings for the whole process, given once, and
// the overrides of a single show. Plain records, any thread.

#include <optional>
#include <string>

#include "platform/engine/handle.h"
#include "platform/ports/web_view_port.h"
#include "platform/ui/rect_transform.h"

namespace Quillmarsh::Webview {

// The game's own orientation.
enum class GameOrientation { Portrait = 0, PortraitAuto = 1, LandscapeLeft = 2, LandscapeAuto = 3 };

// The orientation that a full-screen view asks for; `None` leaves the screen as it is.
enum class WebviewOrientation { None = 0, Portrait = 1, LandscapeLeft = 2 };

const char* GameOrientationName(GameOrientation orientation);
const char* WebviewOrientationName(WebviewOrientation orientation);

struct WebviewSetting {
  bool OpenPdns = true;      // page hosts resolve through HTTP-DNS
  bool IsFullScreen = true;  // orientation changes and the toolbar need it
  bool IsShowToolBar = true;
  qm::ports::WebViewRect Frame;  // placement of a view that is not full screen
  ::Quillmarsh::Webview::WebviewOrientation WebviewOrientation =
      ::Quillmarsh::Webview::WebviewOrientation::None;
  qm::engine::Handle<qm::ui::RectTransform>
      ReferenceRectTransform;  // followed when not full screen
  bool IsAllowInlinePlay = false;
  bool IsAutoPlay = false;
  bool IsUseWideViewPort = false;
  bool IsShowSpinnerWhileLoading = true;
  qm::ports::WebViewColor BackGroundColor{1, 1, 1, 1};
  bool IsCalloutEnabled = true;
  bool IsFade = false;
  std::optional<std::string> UserAgent;  // appended to the view's own user agent
};

struct OverrideWebviewSetting {
  bool OpenPdns = true;
  ::Quillmarsh::Webview::WebviewOrientation WebviewOrientation =
      ::Quillmarsh::Webview::WebviewOrientation::None;
  bool IsFade = false;
  bool IsShowToolBar = true;
};

}  // namespace Quillmarsh::Webview

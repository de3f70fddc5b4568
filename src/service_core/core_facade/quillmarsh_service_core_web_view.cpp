/*
 * Sets up the web view: it passes the game's orientation and screen size to the web view layer,
 * builds a client from its settings, and stores that client with the subscription to its script
 * messages. A page asks to be closed through that subscription, by a message whose path is
 * "close". Orientation and size are read once per call.
 */
#include <algorithm>

#include "platform/base/console.h"
#include "platform/engine/device_port.h"
#include "service_core/core_facade/quillmarsh_service_core.h"
#include "web_view/web_view_client.h"
#include "web_view/webview_setting.h"

namespace Quillmarsh::Services::Core {

void QuillmarshServiceCore::SetWebViewDefaultSetting(const ZaraDuz::Config::GameConfig& config) {
  using Webview::GameOrientation;
  const auto& device = qm::engine::DevicePort::Current();
  const auto screen = device.Screen();
  const auto orientation = Webview::WebViewClient::IsLandscape(device.Orientation())
                               ? GameOrientation::LandscapeAuto
                               : GameOrientation::PortraitAuto;
  // The longer side goes first in either orientation: a 1080 by 2400 screen gives 2400, 1080.
  Webview::WebViewClient::SetGameOrientationAndSize(
      orientation, std::max(screen.width, screen.height), std::min(screen.width, screen.height));

  Webview::WebviewSetting setting;
  setting.IsFullScreen = true;
  setting.IsShowToolBar = true;
  setting.IsShowSpinnerWhileLoading = true;
  setting.OpenPdns = UsePDns(config);
  setting.UserAgent = UserAgentSuffix(config);

  auto client = std::make_shared<Webview::WebViewClient>(std::move(setting));
  // The handler needs only the view that the message came from, so it holds nothing.
  auto subscription = client->OnJSMessageReceived.Subscribe(
      [](Webview::WebViewClient& webView, const Webview::WebViewClient::JSMessage& message) {
        OnJsMessageReceived(webView, message.Path);
      });
  // Building and subscribing happen before the lock, which covers just the two assignments, so
  // client and subscription change together.
  std::lock_guard lock(mutex_);
  webViewSubscription_ = std::move(subscription);
  webViewClient_ = std::move(client);
}

void QuillmarshServiceCore::OnJsMessageReceived(Webview::WebViewClient& webView,
                                                const std::string& path) {
  // The match is exact, so "Close" is ignored.
  if (path != "close") return;
  qm::Log::Info("received close webview message");
  webView.Close();
}

}  // namespace Quillmarsh::Services::Core

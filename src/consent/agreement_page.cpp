/*
 * Helpers that read agreement documents leniently and open agreement pages through the consent
 * manager's web-view client.
 */
#include "consent/agreement_page.h"

#include <algorithm>

#include "consent/privacy_view_manager.h"
#include "platform/base/console.h"
#include "platform/json/parser.h"
#include "web_view/web_view_client.h"

namespace Quillmarsh::Privacy {

std::string MemberText(const qm::json::Object& object, std::string_view key) {
  // A missing member and an empty string both give "", so a caller that must tell them apart has
  // to use `Find` itself.
  const auto* value = object.Find(key);
  return value ? value->Text() : std::string();
}

void OpenAgreementPage(std::string url, bool openPdns) {
  std::erase(url, '"');
  if (url.empty()) qm::Log::Error("错误，链接为空");
  // Without a client no page opens and the caller is not told; the error is only logged.
  if (auto client = PrivacyViewManager::Instance().GetWebviewClient()) {
    client->ShowOrCreateWebview(url,
                                Webview::OverrideWebviewSetting{
                                    .OpenPdns = openPdns,
                                    .WebviewOrientation = Webview::WebviewOrientation::Portrait,
                                    .IsFade = false,
                                    .IsShowToolBar = true,
                                });
  } else {
    qm::Log::Error("The consent manager has no web-view client to open " + url);
  }
  qm::Log::Info("android url" + url);
}

std::optional<qm::json::Object> ModalConfigOf(const qm::json::Object& document) {
  const auto* value = document.Find("modalConfig");
  // A missing member and a JSON null both mean no configuration.
  if (!value || value->IsNull()) return std::nullopt;
  if (value->IsObject()) return value->AsObject();
  // Any other value goes through its text: the string {"a":1} parses to an object, while the
  // number 5 parses to a number and throws `ArgumentError`.
  auto parsed = qm::json::Parse(value->Text(), "modalConfig");
  if (!parsed.IsObject()) throw qm::ArgumentError("modalConfig is no JSON object");
  return std::move(parsed.AsObject());
}

}  // namespace Quillmarsh::Privacy

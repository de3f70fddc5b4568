/*
 * Puts the launcher's SDK interface over the service facade. The agreement client lives in the
 * facade's `integrations` map, so handles on the same facade share it. Order matters: the facade
 * comes first, then the integration, then the consent step, which does not start without it.
 * Fetching the configuration needs only the core.
 */
#include "launcher/states/morvel_sdk.h"

#include <utility>

#include "consent/agreement_consent.h"
#include "consent/privacy_view_manager.h"
#include "platform/async/delay.h"
#include "service_core/clients/agreement_client.h"

namespace Builtin::Common {

namespace {
constexpr const char* kAgreement = "Agreement";
}  // namespace

qm::Task<std::shared_ptr<Interface::ISdk>> MorvelSdk::Bootstrap(
    std::string baseUrl, qm::engine::SystemLanguage language) {
  // The facade completes on the main thread: resuming there at once saves a frame.
  auto service = co_await Generated::QuillmarshSdkClient::QuillmarshService::Bootstrap(
                     std::move(baseUrl), language)
                     .ResumeAnywhere();
  co_await qm::SwitchToMainThread();
  co_return std::make_shared<MorvelSdk>(std::move(service));
}

void MorvelSdk::AddAgreementIntegration(std::string baseUrl) {
  // A second handle on the same facade finds the entry and keeps the first client; its own
  // `baseUrl` goes unused.
  if (sdk->integrations.contains(kAgreement)) return;
  auto client = std::make_shared<Quillmarsh::Agreement::V1::AgreementClient>(
      std::move(baseUrl), sdk->core->Client()->Client->AsHttpClient());
  auto& manager = Quillmarsh::Privacy::PrivacyViewManager::Instance();
  manager.SetCommonHttpClient(client);
  manager.SetWebViewClient(sdk->core->WebViewClient());
  sdk->integrations.emplace(kAgreement, std::move(client));
}

qm::Task<bool> MorvelSdk::AgreementSetup() {
  const auto found = sdk->integrations.find(kAgreement);
  // A missing entry and an entry of another client type both count as not agreed, before the
  // consent step starts.
  if (found == sdk->integrations.end() ||
      !std::dynamic_pointer_cast<Quillmarsh::Agreement::V1::AgreementClient>(found->second)) {
    co_return false;
  }
  // The consent step completes where it was awaited from, the main thread.
  const auto result = co_await Quillmarsh::Agreement::V1::Setup().ResumeAnywhere();
  co_await qm::SwitchToMainThread();
  co_return result.isOK;
}

qm::Task<std::optional<qm::json::Value>> MorvelSdk::FetchServerDynamicConfigValue() {
  const auto item = co_await sdk->core->FetchServerDynamicConfig<qm::json::Value>();
  // No reply and a reply that is not OK look the same to the caller.
  if (!item || !item->IsOk()) co_return std::nullopt;
  co_return item->Data();
}

}  // namespace Builtin::Common

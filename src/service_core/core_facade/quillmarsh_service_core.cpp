#include "service_core/core_facade/quillmarsh_service_core.h"

#include <exception>
#include <utility>

#include "platform/async/delay.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/engine/device_port.h"
#include "platform/http/http_client.h"
#include "platform/http/http_message.h"
#include "platform/json/binder.h"
#include "platform/text/enum_names.h"
#include "service_core/core/concrete_data_file_agent.h"
#include "service_core/core/concrete_log.h"
#include "service_core/core/data_helper.h"
#include "service_core/core/json_helper.h"
#include "service_core/core/log_helper.h"

namespace Quillmarsh::Services::Core {

namespace {

using RPC::CertificateValidationPolicy;

// The distribution's "CAPolicy" app parameter, by exact name or number; the strict default
// otherwise, without a log line.
CertificateValidationPolicy PolicyOf(const ZaraDuz::Config::GameConfig& config) {
  auto policy = CertificateValidationPolicy::ValidateQuillmarshHosts;
  const auto& build = config.Distro->BuildConfig;
  if (!build) return policy;
  const auto* value = build->appParams.Find("CAPolicy");
  if (!value) return policy;
  const auto parsed = qm::ParseEnum<CertificateValidationPolicy>(*value);
  // A number outside the enumeration is no policy.
  if (!parsed || !qm::IsDefinedEnum(*parsed)) return policy;
  qm::Log::Info("caPolicy:" + qm::EnumName(*parsed));
  return *parsed;
}

}  // namespace

bool QuillmarshServiceCore::UsePDns(const ZaraDuz::Config::GameConfig& config) {
  const auto& build = config.Distro->BuildConfig;
  return build && build->usePDns;
}

QuillmarshServiceCore::QuillmarshServiceCore(std::string endpoint, std::string language,
                                             GameConfigPtr config)
    : endpoint_(std::move(endpoint)) {
  if (!config) throw qm::ArgumentError("the service core needs a game configuration (config)");
  const auto& distro = *config->Distro;
  const auto version =
      config->Version.empty() ? qm::engine::DevicePort::Current().AppVersion() : config->Version;
  context_ = SdkContext::From(distro.Id, std::move(language), version, config->Id,
                              distro.DeliveryPlatform);
  agentAdaptor_ = std::make_shared<Core::AgentAdaptor>();
  config_ = std::move(config);
  cache_ = std::make_shared<Libs::SdkCache>(config_->Id);

  Libs::LogHelper::Instance().Init(std::make_shared<Libs::ConcreteLog>(), false);
  Libs::LogHelper::SetIsShowLog(true);
  Libs::JsonHelper::Instance().Inject(std::make_shared<Libs::ConcreteJson>());
  auto files = std::make_shared<Libs::ConcreteDataFileAgent>();
  Libs::DataHelper::Instance().Init(files, files, false);

  SetWebViewDefaultSetting(*config_);

  policy_ = PolicyOf(*config_);
  client_ = std::make_shared<QuillmarshSdkHttpClient>(endpoint_, UsePDns(*config_), policy_);
}

std::shared_ptr<AgentAdaptor> QuillmarshServiceCore::AgentAdaptor() const {
  std::lock_guard lock(mutex_);
  return agentAdaptor_;
}

void QuillmarshServiceCore::SetAgentAdaptor(std::shared_ptr<Core::AgentAdaptor> adaptor) {
  std::lock_guard lock(mutex_);
  agentAdaptor_ = std::move(adaptor);
}

std::shared_ptr<Webview::WebViewClient> QuillmarshServiceCore::WebViewClient() const {
  std::lock_guard lock(mutex_);
  return webViewClient_;
}

qm::Task<void> QuillmarshServiceCore::EnsureInitialized() {
  auto self = shared_from_this();
  auto adaptor = self->AgentAdaptor();
  // Whatever the wait gives, start-up goes on: a hub that never got ready shows only in the log.
  co_await adaptor->EnsureInitialized();
  auto& distro = *self->config_->Distro;
  if (!distro.IsBlendDistro()) co_return;
  const auto channelId = adaptor->ChannelId();
  const auto* sub = distro.SubDistroInfos.Find(channelId);
  if (!sub) co_return;
  const auto subId = sub->Id;
  distro.Id = subId;
  self->context_->SetDistroId(subId);
}

qm::Task<std::optional<DistroSetting>> QuillmarshServiceCore::SyncDistroSetting() {
  try {
    // Inside the try: a core without a shared client gives the defaults too, never a failure.
    auto http = SharedHttpClient();
    qm::http::HttpRequest request;
    request.method = "POST";
    request.url = "Distro/Setting";
    request.body = std::string();
    request.headers.Add("Content-Type", "text/plain; charset=utf-8");
    request.bodyLimit = qm::http::kJsonReplyLimit;
    const auto response = co_await http->SendAsync(std::move(request)).ResumeAnywhere();
    // The answer arrives on the HTTP I/O thread: the parse and the caller's continuation belong
    // on the pool.
    co_await qm::StayOnPool();
    const auto status = qm::http::StatusName(response.statusCode);
    if (response.statusCode != 200) {
      qm::Log::Warning("SyncDistroSetting failed: " + status);
      co_return DistroSetting{};
    }
    qm::Log::Info("SyncDistroSetting completed: " + status);
    const auto body = response.body.value_or(std::string());
    // JSON null (or a body without any JSON value) is no setting at all.
    co_return qm::json::ReadOrAbsent<DistroSetting>(body);
  } catch (...) {
    qm::Log::Warning("SyncDistroSetting: " + qm::DescribeException(std::current_exception()));
  }
  co_return DistroSetting{};
}

std::string QuillmarshServiceCore::UserAgentSuffix(const ZaraDuz::Config::GameConfig& config) {
  std::string suffix = kUserAgentBase;
  const auto& distro = *config.Distro;
  if (distro.AdditionalRules && distro.AdditionalRules->UseComplexPasswordCheck) {
    suffix += " ComplexPassword";
  }
  if (!distro.Id.empty()) suffix += " QMDistroId/" + distro.Id;
  if (!config.Id.empty()) suffix += " QMGameId/" + config.Id;
  return suffix;
}

std::shared_ptr<qm::http::HttpClient> QuillmarshServiceCore::SharedHttpClient() const {
  return client_->Client->AsHttpClient();
}

}  // namespace Quillmarsh::Services::Core

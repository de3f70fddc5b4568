#pragma once

// The object that every SDK service stands on. The SDK bootstrap makes one per process with the
// gateway's base URL, a language name and the distribution configuration. It owns the request
// context, the per-game cache, the holder of the shared HTTP client, the web-view client and the
// operation-service clients, and offers the operation wrappers that the game module calls.
//
// The bootstrap then attaches the shared client to the context (`PrepareHttpClient`) with its
// 10 s time-out, installs the strict certificate check process-wide and awaits
// `EnsureInitialized`.
//
// Threads: construct it, and await `EnsureInitialized`, on the main thread. The wrappers may be
// called from any thread; each says where its result arrives (most on the pool thread that
// completed the request). Make it with `std::make_shared`: the wrappers keep it alive while
// they run.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/observable.h"
#include "platform/async/task.h"
#include "platform/base/console.h"
#include "platform/base/event.h"
#include "platform/json/binder.h"
#include "platform/json/errors.h"
#include "platform/time/date_time.h"
#include "sdk_foundation/config/game_config.h"
#include "service_core/clients/announcement_client.h"
#include "service_core/clients/configurator_client.h"
#include "service_core/clients/gift_code_client.h"
#include "service_core/clients/questionnaire_client.h"
#include "service_core/clients/time_client.h"
#include "service_core/core/api_exception.h"
#include "service_core/core/sdk_cache.h"
#include "service_core/core_facade/agent_adaptor.h"
#include "service_core/core_facade/distro_setting.h"
#include "service_core/core_facade/native_adapter.h"
#include "service_core/core_facade/operation_results.h"
#include "service_core/core_facade/quillmarsh_sdk_http_client.h"
#include "service_core/core_facade/sdk_context.h"

namespace Quillmarsh::Webview {
class WebViewClient;
}  // namespace Quillmarsh::Webview

namespace Quillmarsh::Services::Core {

// Nothing reads it; kept for games that fill it.
struct QuillmarshServiceCoreOptions {
  bool EnableCustomDNSResolver = false;
};

class QuillmarshServiceCore : public std::enable_shared_from_this<QuillmarshServiceCore> {
 public:
  using GameConfigPtr = std::shared_ptr<ZaraDuz::Config::GameConfig>;
  using AnnouncementClient = Announcement::V1::AnnouncementClient;
  using ConfiguratorClient = Configurator::V1::ConfiguratorClient;
  using GiftCodeClient = GiftCode::V1::GiftCodeClient;
  using QuestionnaireClient = Questionnaire::V1::QuestionnaireClient;
  using TimeClient = ServerTime::V1::TimeClient;
  using AnnouncementsResult =
      std::shared_ptr<IResult<AnnouncementList, Failure<FetchAnnouncementsErrorKind>>>;
  template <class T>
  using ConfigurationsResult =
      std::shared_ptr<IResult<std::optional<T>, Failure<FetchConfigurationsErrorKind>>>;
  using GiftCodeResult = std::shared_ptr<IResult<GiftInfo, ExchangeGiftCodeError>>;
  using UtcDateTimeResult =
      std::shared_ptr<IResult<qm::DateTimeOffset, Failure<GetUtcDateTimeErrorKind>>>;

  static constexpr const char* kUserAgentBase = " Qmwv/1.0.2";

  // Builds the context, the cache, the singletons of the data, JSON and log facades, the
  // web-view client and the shared HTTP client, in that order. `config` is shared: the
  // sub-distribution switch changes it in place.
  QuillmarshServiceCore(std::string endpoint, std::string language, GameConfigPtr config);

  std::shared_ptr<SdkContext> Context() const { return context_; }
  std::shared_ptr<Libs::SdkCache> Cache() const { return cache_; }
  std::shared_ptr<QuillmarshSdkHttpClient> Client() const { return client_; }
  std::shared_ptr<Core::AgentAdaptor> AgentAdaptor() const;
  // Replaces the adaptor that `EnsureInitialized` waits through.
  void SetAgentAdaptor(std::shared_ptr<Core::AgentAdaptor> adaptor);
  const std::string& Endpoint() const { return endpoint_; }
  GameConfigPtr GameConfig() const { return config_; }
  std::shared_ptr<Webview::WebViewClient> WebViewClient() const;
  RPC::CertificateValidationPolicy Policy() const { return policy_; }

  // Waits for the agent hub (30 attempts, then goes on), then switches a blended distribution to
  // the sub-distribution of the channel that the hub reports. Main thread.
  qm::Task<void> EnsureInitialized();
  // The server's switches for the distribution; the permissive defaults on every failure, none
  // for a body of null. Completes on a pool thread.
  qm::Task<std::optional<DistroSetting>> SyncDistroSetting();

  // Creates the SDK's web-view client (the constructor calls it).
  void SetWebViewDefaultSetting(const ZaraDuz::Config::GameConfig& config);
  // Closes the view whose page sent the path "close" (exactly); ignores other messages.
  static void OnJsMessageReceived(Webview::WebViewClient& webView, const std::string& path);
  // The distribution's HTTP-DNS switch.
  static bool UsePDns(const ZaraDuz::Config::GameConfig& config);
  // " Qmwv/1.0.2", then " ComplexPassword", " QMDistroId/<id>" and " QMGameId/<id>" as they
  // apply.
  static std::string UserAgentSuffix(const ZaraDuz::Config::GameConfig& config);

  // ---- Client getters: the stored client, or one made on the shared HTTP client.
  std::shared_ptr<AnnouncementClient> GetAnnouncementClient();
  std::shared_ptr<ConfiguratorClient> GetConfiguratorClient();
  std::shared_ptr<GiftCodeClient> GetGiftCodeClient();
  std::shared_ptr<QuestionnaireClient> GetQuestionnaireClient();
  std::shared_ptr<TimeClient> GetTimeClient();
  void SetConfigurator(std::shared_ptr<ConfiguratorClient> client);
  void SetGiftCode(std::shared_ptr<GiftCodeClient> client);
  void SetQuestionnaire(std::shared_ptr<QuestionnaireClient> client);
  void SetTime(std::shared_ptr<TimeClient> client);

  // ---- Operation wrappers.
  // The announcements available at `serverTime` (both bounds inclusive). A request per
  // subscription; never an error item. Pool thread.
  qm::Observable<AnnouncementsResult> FetchAnnouncements(qm::DateTimeOffset serverTime);
  // The remote configuration read as T. A request per subscription; never an error item. Pool
  // thread.
  template <class T>
  qm::Observable<ConfigurationsResult<T>> FetchServerDynamicConfig();
  // Sent at the call; every subscriber gets the same outcome. Pool thread, or the subscribing
  // one when the request has ended already.
  qm::Observable<GiftCodeResult> ExchangeAsync(std::string giftCode);
  // Sent at the call; fails with the client's exception.
  qm::Task<Questionnaire::V1::QuestionnaireInfo> GetQuestionnaireAsync(std::string url);
  // The questionnaire's address; a request per subscription, an error item on failure.
  qm::Observable<std::optional<std::string>> GetQuestionnaire(std::string url);
  // Whether the signed-in player answered the questionnaire at `url`; remembered per session
  // token once true. Main thread for a server answer; at once for an empty address or a
  // remembered answer. Never an error item.
  qm::Observable<bool> IsAnswered(std::string url);
  // The server's time. A request per subscription; never an error item. Pool thread.
  qm::Observable<UtcDateTimeResult> GetUtcDateTimeFromRemoteServerV2();
  // The same, ending with an error item on failure.
  qm::Observable<qm::DateTimeOffset> GetUtcDateTimeFromRemoteServer();

  // ---- Date tests, on tick values.
  static bool HasPassedOneDay(qm::DateTime utcTime1, qm::DateTime utcTime2);
  static bool IsAfterAndSameDay(qm::DateTime utcTime1, qm::DateTime utcTime2);
  static bool IsInSameWeek(qm::DateTime utcTime1, qm::DateTime utcTime2);

  // The cache tag of the answered flag: "questionnaire_" + url + "_" + SHA-256 of the token.
  static std::string QuestionnaireTag(const std::string& url, const std::string& token);

 private:
  template <class C>
  std::shared_ptr<C> GetOrCreate(std::shared_ptr<C>& slot);
  std::shared_ptr<qm::http::HttpClient> SharedHttpClient() const;

  template <class T>
  static qm::Task<ConfigurationsResult<T>> FetchConfigurationOnce(
      std::shared_ptr<QuillmarshServiceCore> core);
  static FetchConfigurationsErrorKind KindOfRequestFailure(const std::exception_ptr& failure);

  std::string endpoint_;
  std::shared_ptr<SdkContext> context_;
  GameConfigPtr config_;
  std::shared_ptr<Libs::SdkCache> cache_;
  RPC::CertificateValidationPolicy policy_ =
      RPC::CertificateValidationPolicy::ValidateQuillmarshHosts;
  std::shared_ptr<QuillmarshSdkHttpClient> client_;
  std::shared_ptr<Webview::WebViewClient> webViewClient_;
  qm::Subscription webViewSubscription_;

  mutable std::mutex mutex_;
  std::shared_ptr<Core::AgentAdaptor> agentAdaptor_;
  std::shared_ptr<AnnouncementClient> announcement_;
  std::shared_ptr<ConfiguratorClient> configurator_;
  std::shared_ptr<GiftCodeClient> giftCode_;
  std::shared_ptr<QuestionnaireClient> questionnaire_;
  std::shared_ptr<TimeClient> time_;
};

template <class T>
qm::Observable<QuillmarshServiceCore::ConfigurationsResult<T>>
QuillmarshServiceCore::FetchServerDynamicConfig() {
  using Item = ConfigurationsResult<T>;
  auto self = shared_from_this();
  return qm::Observable<Item>([self](const qm::ObserverPtr<Item>& observer) {
    auto task = FetchConfigurationOnce<T>(self);
    task.OnCompleted([task, observer] {
      observer->OnNext(task.Get());
      observer->OnCompleted();
    });
  });
}

template <class T>
qm::Task<QuillmarshServiceCore::ConfigurationsResult<T>>
QuillmarshServiceCore::FetchConfigurationOnce(std::shared_ptr<QuillmarshServiceCore> core) {
  using Kind = FetchConfigurationsErrorKind;
  using Value = Result<std::optional<T>, Failure<Kind>>;
  const auto err = [](Kind kind, std::exception_ptr failure) -> ConfigurationsResult<T> {
    return std::make_shared<Value>(Value::Err(Failure<Kind>{.Error = kind, .Exception = failure}));
  };
  qm::Task<Configurator::V1::ConfigurationInfo> request;
  try {
    request = core->GetConfiguratorClient()->ConfigurationsGetAsync();
  } catch (...) {
    co_return err(KindOfRequestFailure(std::current_exception()), std::current_exception());
  }
  std::exception_ptr failure;
  Kind kind = Kind::UnknownError;
  try {
    const auto info = co_await request.ResumeAnywhere();
    if (!info.Configurations) {
      throw qm::MissingObjectError("Configurator.V1.ConfigurationInfo.Configurations");
    }
    co_return std::make_shared<Value>(Value::Ok(qm::json::ReadOrAbsent<T>(*info.Configurations)));
  } catch (const qm::json::ShapeError&) {
    failure = std::current_exception();
    kind = Kind::JsonSerializationError;
  } catch (...) {
    // A failed request, a malformed text and anything else.
    failure = std::current_exception();
  }
  co_return err(kind, failure);
}

}  // namespace Quillmarsh::Services::Core

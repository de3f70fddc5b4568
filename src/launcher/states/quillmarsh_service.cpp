#include "launcher/states/quillmarsh_service.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/async/delay.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/http/http_client.h"
#include "sdk_foundation/config/sdk_config_manager.h"
#include "service_core/core_facade/config_manager.h"
#include "service_core/transport/rpc_client.h"

namespace Generated::QuillmarshSdkClient {

namespace {
constexpr const char* kCallBootstrapFirst = "先调用初始化";
constexpr auto kClientTimeout = std::chrono::seconds(10);
}  // namespace

QuillmarshService::QuillmarshService(std::string endpoint,
                                     std::shared_ptr<ZaraDuz::Config::GameConfig> gameConfig,
                                     std::string language)
    : config(std::move(gameConfig)) {
  core = std::make_shared<Core>(std::move(endpoint), std::move(language), config);
  httpClient = core->Context()->PrepareHttpClient(core->Client()->Client->AsHttpClient());
  httpClient->SetTimeout(kClientTimeout);
  Quillmarsh::RPC::RPCClient::InstallGlobalStrictQuillmarshCertificateValidation();
}

qm::Task<std::shared_ptr<QuillmarshService>> QuillmarshService::Bootstrap(
    std::string baseUrl, qm::engine::SystemLanguage language) {
  return _Bootstrap(std::move(baseUrl), ZaraDuz::Config::SdkConfigManager::gameConfig(), language);
}

qm::Task<std::shared_ptr<QuillmarshService>> QuillmarshService::Bootstrap(
    std::string baseUrl, std::string src, qm::engine::SystemLanguage language) {
  return _Bootstrap(std::move(baseUrl), Quillmarsh::Services::Core::ConfigManager::From(src),
                    language);
}

qm::Task<std::shared_ptr<QuillmarshService>> QuillmarshService::_Bootstrap(
    std::string baseUrl, std::shared_ptr<ZaraDuz::Config::GameConfig> gameConfig,
    qm::engine::SystemLanguage language) {
  return _Bootstrap(std::move(baseUrl), std::move(gameConfig),
                    qm::engine::SystemLanguageName(language));
}

qm::Task<std::shared_ptr<QuillmarshService>> QuillmarshService::_Bootstrap(
    std::string baseUrl, std::shared_ptr<ZaraDuz::Config::GameConfig> gameConfig,
    std::string language) {
  auto& slot = qm::Runtime::Current().Get<Instance>();
  {
    std::lock_guard lock(slot.mutex);
    if (slot._instance) co_return slot._instance;
  }
  // Made outside the lock, which `GetSdk` takes too: the construction may reach code that asks.
  auto service = std::make_shared<QuillmarshService>(std::move(baseUrl), std::move(gameConfig),
                                                     std::move(language));
  {
    // Stored before the wait: the game module and a second bootstrap find the facade while the
    // agent hub is still coming up.
    std::lock_guard lock(slot.mutex);
    if (slot._instance) co_return slot._instance;
    slot._instance = service;
  }
  // The wait completes on the main thread: resuming there at once saves a frame.
  co_await service->core->EnsureInitialized().ResumeAnywhere();
  co_await qm::SwitchToMainThread();
  co_return service;
}

std::shared_ptr<QuillmarshService> QuillmarshService::GetSdk() {
  auto& slot = qm::Runtime::Current().Get<Instance>();
  std::lock_guard lock(slot.mutex);
  if (!slot._instance) {
    qm::Log::Error(kCallBootstrapFirst);
    throw std::runtime_error(kCallBootstrapFirst);
  }
  return slot._instance;
}

QuillmarshService& QuillmarshService::SwitchCoreLanguage(qm::engine::SystemLanguage language) {
  core->Context()->SetGameLang(qm::engine::SystemLanguageName(language));
  return *this;
}

// In one step, so that a request starting meanwhile never goes without the header. A value that
// the header store refuses leaves the header removed, and the refusal reaches the caller.
void QuillmarshService::AddContext(const std::string& key, const std::string& value) {
  std::exception_ptr refused;
  httpClient->EditDefaultHeaders([&](qm::http::HttpHeaders& headers) {
    headers.Remove(key);
    try {
      headers.Add(key, value);
    } catch (...) {
      refused = std::current_exception();
    }
  });
  if (refused) std::rethrow_exception(refused);
}

}  // namespace Generated::QuillmarshSdkClient

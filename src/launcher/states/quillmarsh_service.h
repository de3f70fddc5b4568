#pragma once

// The process-wide SDK facade: it builds the service core on the gateway's base URL, puts the
// request context's headers on the core's shared HTTP client (10 s time-out), installs the strict
// server-certificate check process-wide and waits until the agent hub is ready. The launcher's
// bootstrap makes the one facade of the process; the game module reaches it through `GetSdk`.
//
// Main thread: `Bootstrap` must be called and awaited there, and the integrations map is read and
// written only there. `GetSdk` may be called from any thread.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/async/task.h"
#include "platform/engine/device_port.h"
#include "platform/json/context.h"
#include "sdk_foundation/config/game_config.h"
#include "service_core/core/json_converters.h"
#include "service_core/core_facade/quillmarsh_service_core.h"

namespace qm::http {
class HttpClient;
}

namespace Generated::QuillmarshSdkClient {

class QuillmarshService {
 public:
  using Core = Quillmarsh::Services::Core::QuillmarshServiceCore;
  using Integration = Quillmarsh::Services::Clients::ServiceClient;

  // Builds the core and prepares its shared client; throws what the core's construction throws
  // (a missing configuration, an endpoint that is no absolute URL).
  QuillmarshService(std::string endpoint, std::shared_ptr<ZaraDuz::Config::GameConfig> config,
                    std::string language);

  // On the distribution configuration of the streaming assets.
  static qm::Task<std::shared_ptr<QuillmarshService>> Bootstrap(
      std::string baseUrl, qm::engine::SystemLanguage language);
  // On the configuration of the engine text resource at `src`.
  static qm::Task<std::shared_ptr<QuillmarshService>> Bootstrap(
      std::string baseUrl, std::string src, qm::engine::SystemLanguage language);
  static qm::Task<std::shared_ptr<QuillmarshService>> _Bootstrap(
      std::string baseUrl, std::shared_ptr<ZaraDuz::Config::GameConfig> config,
      qm::engine::SystemLanguage language);
  // The first call makes the facade and stores it before it waits for the agent hub; every later
  // call yields that facade at once and ignores its arguments.
  static qm::Task<std::shared_ptr<QuillmarshService>> _Bootstrap(
      std::string baseUrl, std::shared_ptr<ZaraDuz::Config::GameConfig> config,
      std::string language);

  // The facade; before the first bootstrap logs "先调用初始化" at error level and throws it.
  static std::shared_ptr<QuillmarshService> GetSdk();

  // Sets the core context's game language to the language's name, which rebuilds
  // "Accept-Language" and "x-game-lang".
  QuillmarshService& SwitchCoreLanguage(qm::engine::SystemLanguage language);
  // Replaces the default request header `key` of the shared client with `value`.
  void AddContext(const std::string& key, const std::string& value);

  // Adds the 64-bit-as-text converter, then the numeric-key map converter for each of `Maps`.
  template <class... Maps>
  static void AddEssentialConverters(qm::json::Options& settings) {
    Quillmarsh::Services::Core::LongToStringConverter::AddTo(settings);
    (Quillmarsh::Services::Core::NumericDictionaryConverter::AddTo<Maps>(settings), ...);
  }

  std::shared_ptr<Core> core;
  std::shared_ptr<ZaraDuz::Config::GameConfig> config;
  std::shared_ptr<qm::http::HttpClient> httpClient;
  // By name; the launcher adds "Agreement", an agreement client.
  std::map<std::string, std::shared_ptr<Integration>> integrations;

  // The runtime slot that holds the process's one facade.
  struct Instance {
    std::mutex mutex;
    std::shared_ptr<QuillmarshService> _instance;
  };
};

}  // namespace Generated::QuillmarshSdkClient

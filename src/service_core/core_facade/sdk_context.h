#pragma once

// The per-process request context: the per-game values that every request to the gateway
// carries, kept as default headers of the one shared HTTP client. Until a client is attached
// (`PrepareHttpClient`) it only stores values; afterwards every setter also rewrites its own
// header, so the change reaches every request that starts later, of every service client on that
// client. Each change is one step on the client's headers, so a request takes either the old
// headers or the new ones, whole. A request in flight keeps the headers it started with.
//
// Setters run on the main thread (login, logout, language switch, sub-distribution switch);
// getters may run on any thread. The fields are locked.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qm::http {
class HttpClient;
class HttpHeaders;
}  // namespace qm::http

namespace Quillmarsh::Services::Core {

class SdkContext {
 public:
  static constexpr const char* kSdkVersion = "1.19.20.0";

  // Stores the values; no client is attached yet, so no header is written. The unique id comes
  // from the device, the SDK version is `kSdkVersion`.
  static std::shared_ptr<SdkContext> From(std::string distroId, std::string gameLang,
                                          std::string version, std::string gameId,
                                          std::optional<std::string> deliveryPlatform);

  // Attaches `httpClient`, puts every current value on it and returns it.
  std::shared_ptr<qm::http::HttpClient> PrepareHttpClient(
      std::shared_ptr<qm::http::HttpClient> httpClient);

  std::shared_ptr<qm::http::HttpClient> HttpClient() const;
  // Only stores the client; writes no header.
  void SetHttpClient(std::shared_ptr<qm::http::HttpClient> httpClient);

  std::string GameLang() const;
  // Stores the language and rebuilds "Accept-Language" and "x-game-lang".
  void SetGameLang(std::string value);
  std::optional<std::string> Token() const;
  // "Authorization: Bearer <token>", removed for a null or empty token.
  void SetToken(std::optional<std::string> value);
  std::string Locale() const;
  void SetLocale(std::string value);
  std::string DistroId() const;
  void SetDistroId(std::string value);
  std::string UniqueId() const;
  void SetUniqueId(std::string value);
  std::string GameVersion() const;
  void SetGameVersion(std::string value);
  std::string GameId() const;
  void SetGameId(std::string value);
  std::optional<std::string> DeliveryPlatform() const;
  // "x-delivery-platform" is present only while the value is non-empty.
  void SetDeliveryPlatform(std::optional<std::string> value);
  std::string SDKVersion() const;
  void SetSDKVersion(std::string value);

  // Rebuilds "Accept-Language" (the culture of `value` when it names a client language, then the
  // device's language and region) and "x-game-lang" (the stored game language). Nothing while no
  // client is attached.
  void SettingAcceptLanguage(const std::string& value);

  // The culture name for a client-language name ("Chinese" gives "zh-Hans"); the device's
  // user-interface culture for any other value.
  static std::string ConvertSystemLanguageToGameLanguage(const std::string& value);

 private:
  void RefreshHeader(const char* name, const std::optional<std::string>& value,
                     bool onlyNonEmpty = false);
  void Edit(const std::function<void(qm::http::HttpHeaders&)>& edit);
  void WriteLanguageHeaders(qm::http::HttpHeaders& headers, const std::string& value) const;
  void WriteToken(qm::http::HttpHeaders& headers) const;

  mutable std::recursive_mutex mutex_;
  std::shared_ptr<qm::http::HttpClient> httpClient_;
  std::string _gameLang;
  std::optional<std::string> _token;
  std::string _locale;
  std::string _distroId;
  std::string _uniqueId;
  std::string _gameVersion;
  std::string _gameId;
  std::optional<std::string> _deliveryPlatform;
  std::string _sdkVersion;
};

}  // namespace Quillmarsh::Services::Core

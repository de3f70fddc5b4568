/*
 * Keeps the values that identify the game, device, language and session in locked fields and
 * mirrors them onto the default headers of an HTTP client. A setter stores its field first and
 * then rewrites the header through `Edit`, which does nothing while no client is attached;
 * `PrepareHttpClient` later writes what was stored until then. Most headers copy a field, but
 * "Accept-Language" is computed from a client-language name and the device's culture. Values that
 * the header store refuses are dropped one by one, so the other headers are still written.
 */
#include "service_core/core_facade/sdk_context.h"

#include <utility>

#include "platform/base/errors.h"
#include "platform/http/http_client.h"
#include "platform/text/culture.h"
#include "platform/text/enum_names.h"
#include "service_core/core/language_id_transformer.h"
#include "service_core/core_facade/native_adapter.h"

namespace Quillmarsh::Services::Core {

namespace {

using Libs::Localization::ClientLanguage;
using Libs::Localization::LanguageIdTransformer;

constexpr const char* kDistroId = "x-distro-id";
constexpr const char* kUniqueId = "x-unique-id";
constexpr const char* kLocale = "x-locale";
constexpr const char* kGameVersion = "x-game-version";
constexpr const char* kGameLang = "x-game-lang";
constexpr const char* kGameId = "x-game-id";
constexpr const char* kDeliveryPlatform = "x-delivery-platform";
constexpr const char* kSdkVersionHeader = "x-sdk-version";
constexpr const char* kAcceptLanguage = "Accept-Language";
constexpr const char* kAuthorization = "Authorization";

// The culture of a client-language name, when it names one that has a language id.
std::optional<qm::text::CultureInfo> CultureOfClientLanguage(const std::string& value) {
  // Exact name or number; "chinese" names nothing.
  const auto language = qm::ParseEnum<ClientLanguage>(value);
  if (!language) return std::nullopt;
  const auto id = LanguageIdTransformer::ClientLanguageToLanguageId(*language);
  if (!id) return std::nullopt;
  return qm::text::CultureInfo::Find(*id);
}

// Joins language and region with a hyphen: "en" and "US" give "en-US". It serves both as the
// initial locale and as the last "Accept-Language" entry.
std::string DeviceEntry() {
  const auto& device = qm::text::DeviceCulture::Current();
  return device.TwoLetterLanguage() + "-" + device.Region();
}

// Adds a header unless the header store refuses the value (CR, LF, NUL), which is then left out.
void TryAdd(qm::http::HttpHeaders& headers, const std::string& name, const std::string& value) {
  // Only the argument error is swallowed; any other exception passes through.
  try {
    headers.Add(name, value);
  } catch (const qm::ArgumentError&) {
  }
}

// The old value is removed before anything is checked, so a null, skipped or refused value leaves
// the header absent instead of outdated. An empty string is still added unless `onlyNonEmpty` is
// set.
void Refresh(qm::http::HttpHeaders& headers, const char* name,
             const std::optional<std::string>& value, bool onlyNonEmpty) {
  headers.Remove(name);
  if (!value || (onlyNonEmpty && value->empty())) return;
  TryAdd(headers, name, *value);
}

}  // namespace

std::shared_ptr<SdkContext> SdkContext::From(std::string distroId, std::string gameLang,
                                             std::string version, std::string gameId,
                                             std::optional<std::string> deliveryPlatform) {
  auto context = std::make_shared<SdkContext>();
  context->_gameLang = std::move(gameLang);
  // The locale is taken from the device once, here; later it changes only through `SetLocale`.
  context->_locale = DeviceEntry();
  context->_distroId = std::move(distroId);
  context->_uniqueId = NativeAdapter::GetUniqueId();
  context->_sdkVersion = kSdkVersion;
  context->_gameVersion = std::move(version);
  context->_gameId = std::move(gameId);
  context->_deliveryPlatform = std::move(deliveryPlatform);
  return context;
}

// The fields stay locked from storing the client to the last header, so no setter can slip in
// between. Most headers are added without removing an earlier value, which expects a client that
// does not carry them yet. A null client is stored and returned, and no header is written.
std::shared_ptr<qm::http::HttpClient> SdkContext::PrepareHttpClient(
    std::shared_ptr<qm::http::HttpClient> httpClient) {
  std::lock_guard lock(mutex_);
  httpClient_ = httpClient;
  Edit([&](qm::http::HttpHeaders& headers) {
    TryAdd(headers, kDistroId, _distroId);
    TryAdd(headers, kUniqueId, _uniqueId);
    TryAdd(headers, kLocale, _locale);
    TryAdd(headers, kGameVersion, _gameVersion);
    TryAdd(headers, kGameLang, _gameLang);
    TryAdd(headers, kGameId, _gameId);
    if (_deliveryPlatform && !_deliveryPlatform->empty()) {
      TryAdd(headers, kDeliveryPlatform, *_deliveryPlatform);
    }
    TryAdd(headers, kSdkVersionHeader, _sdkVersion);
    // This removes the "x-game-lang" added above and adds it again, so the header ends up there
    // once.
    WriteLanguageHeaders(headers, _gameLang);
    WriteToken(headers);
  });
  return httpClient;
}

// The caller gets its own shared reference, so the client outlives a later `SetHttpClient` for as
// long as the caller holds it.
std::shared_ptr<qm::http::HttpClient> SdkContext::HttpClient() const {
  std::lock_guard lock(mutex_);
  return httpClient_;
}

void SdkContext::SetHttpClient(std::shared_ptr<qm::http::HttpClient> httpClient) {
  std::lock_guard lock(mutex_);
  httpClient_ = std::move(httpClient);
}

// One edit of the client's headers: a request that starts meanwhile sees each header either as it
// was or as it is now, never removed and not yet added again.
void SdkContext::Edit(const std::function<void(qm::http::HttpHeaders&)>& edit) {
  // Callers already hold `mutex_`, so the client cannot be swapped between the check and the edit.
  if (httpClient_) httpClient_->EditDefaultHeaders(edit);
}

void SdkContext::RefreshHeader(const char* name, const std::optional<std::string>& value,
                               bool onlyNonEmpty) {
  Edit([&](qm::http::HttpHeaders& headers) { Refresh(headers, name, value, onlyNonEmpty); });
}

std::string SdkContext::GameLang() const {
  std::lock_guard lock(mutex_);
  return _gameLang;
}

void SdkContext::SetGameLang(std::string value) {
  std::lock_guard lock(mutex_);
  // Copied, not moved, because the edit below still reads `value`. The field must be set first,
  // since `WriteLanguageHeaders` takes "x-game-lang" from it.
  _gameLang = value;
  Edit([&](qm::http::HttpHeaders& headers) { WriteLanguageHeaders(headers, value); });
}

std::optional<std::string> SdkContext::Token() const {
  std::lock_guard lock(mutex_);
  return _token;
}

void SdkContext::SetToken(std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  // Stored before the edit, because `WriteToken` reads the field and not the argument.
  _token = std::move(value);
  Edit([&](qm::http::HttpHeaders& headers) { WriteToken(headers); });
}

void SdkContext::WriteToken(qm::http::HttpHeaders& headers) const {
  if (!_token || _token->empty()) {
    headers.Remove(kAuthorization);
    return;
  }
  try {
    headers.Set(kAuthorization, "Bearer " + *_token);
  } catch (const qm::ArgumentError&) {
    // A token the header store refuses must not leave the previous session's token in place.
    headers.Remove(kAuthorization);
  }
}

// Getter and setter for a plain text field. The text becomes an optional that holds a value, so
// `Refresh` never sees null here, and an empty text is offered to the header store like any other.
#define QM_CONTEXT_TEXT_PROPERTY(Property, field, header) \
  std::string SdkContext::Property() const {              \
    std::lock_guard lock(mutex_);                         \
    return field;                                         \
  }                                                       \
  void SdkContext::Set##Property(std::string value) {     \
    std::lock_guard lock(mutex_);                         \
    field = std::move(value);                             \
    RefreshHeader(header, field);                         \
  }

// Setting the locale changes "x-locale" alone; "Accept-Language" does not depend on this field.
QM_CONTEXT_TEXT_PROPERTY(Locale, _locale, kLocale)
QM_CONTEXT_TEXT_PROPERTY(DistroId, _distroId, kDistroId)
QM_CONTEXT_TEXT_PROPERTY(UniqueId, _uniqueId, kUniqueId)
QM_CONTEXT_TEXT_PROPERTY(GameVersion, _gameVersion, kGameVersion)
QM_CONTEXT_TEXT_PROPERTY(GameId, _gameId, kGameId)
QM_CONTEXT_TEXT_PROPERTY(SDKVersion, _sdkVersion, kSdkVersionHeader)

#undef QM_CONTEXT_TEXT_PROPERTY

std::optional<std::string> SdkContext::DeliveryPlatform() const {
  std::lock_guard lock(mutex_);
  return _deliveryPlatform;
}

void SdkContext::SetDeliveryPlatform(std::optional<std::string> value) {
  std::lock_guard lock(mutex_);
  _deliveryPlatform = std::move(value);
  RefreshHeader(kDeliveryPlatform, _deliveryPlatform, true);
}

// `value` is not stored: the next `SetGameLang` or `PrepareHttpClient` builds the header from the
// stored game language again.
void SdkContext::SettingAcceptLanguage(const std::string& value) {
  std::lock_guard lock(mutex_);
  Edit([&](qm::http::HttpHeaders& headers) { WriteLanguageHeaders(headers, value); });
}

// The culture of `value` is added before the device's entry, so it comes first in the list. A name
// that matches no client language, such as "chinese", leaves just the device's entry, for example
// "en-US".
void SdkContext::WriteLanguageHeaders(qm::http::HttpHeaders& headers,
                                      const std::string& value) const {
  headers.Remove(kAcceptLanguage);
  if (const auto culture = CultureOfClientLanguage(value)) {
    const auto entry = qm::text::DeviceCulture::Current().Specific(*culture);
    // A culture whose name is no language tag is skipped; `Find` only yields tags.
    if (!entry.IsInvariant()) TryAdd(headers, kAcceptLanguage, entry.Name());
  }
  TryAdd(headers, kAcceptLanguage, DeviceEntry());
  // Uses the stored language, not `value`, which may differ when the call comes from
  // `SettingAcceptLanguage`.
  Refresh(headers, kGameLang, _gameLang, false);
}

// Returns the culture's own name, without the `Specific` step that "Accept-Language" uses.
std::string SdkContext::ConvertSystemLanguageToGameLanguage(const std::string& value) {
  if (const auto culture = CultureOfClientLanguage(value)) return culture->Name();
  return qm::text::DeviceCulture::Current().UiCulture().Name();
}

}  // namespace Quillmarsh::Services::Core

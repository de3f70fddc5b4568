#pragma once

// Every user-facing text of the account, real-name, payment and mail code goes through one
// process-wide facade, `Localization`: a caller names a term and a default text. The facade
// forwards to one injected implementation and answers with the default until there is one. The
// accounts bootstrap injects `ConcreteLocalization`, which reads the engine's localization
// package and falls back, for legacy error codes, to built-in Chinese texts (`ErrCodeLocalize`).
//
// Main thread only: the facade is a runtime slot, and `OnLocalizeEvent` is a plain list.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/client_language.h"
#include "accounts/legacy_err_code.h"
#include "platform/base/event.h"
#include "service_core/core/singleton.h"

namespace Quillmarsh::Services::Accounts::Localize {

using Sdk::LegacyErrCode;

class ILocalization {
 public:
  virtual ~ILocalization() = default;
  virtual std::string CurrentLanguage() const = 0;
  virtual void SetCurrentLanguage(const std::string& language) = 0;
  // A null `language` means the current one.
  virtual std::string GetNetLocalization(const std::string& key,
                                         const std::optional<std::string>& language,
                                         const std::string& defaultStr) const = 0;
  virtual std::string GetErrorCodeLocalization(LegacyErrCode err,
                                               const std::string& defaultStr) const = 0;
  virtual void InjectEvent() = 0;
  virtual void RemoveEvent() = 0;
};

class ILocalizationAccount : public ILocalization {};

class Localization : public Core::Libs::Singleton<Localization> {
 public:
  // Replaces the implementation: the old one stops forwarding the package's notice, the new one
  // starts. A null implementation is refused.
  void Inject(std::shared_ptr<ILocalizationAccount> localization);

  // "" while nothing is injected.
  std::string CurrentLanguage() const;
  void SetCurrentLanguage(const std::string& language);

  std::string GetNetLocalization(const std::string& key, const std::string& defaultStr) const;
  std::string GetNetLocalization(const std::string& key, const std::optional<std::string>& language,
                                 const std::string& defaultStr) const;
  std::string GetErrorCodeLocalization(LegacyErrCode err, const std::string& defaultStr) const;
  // Need an injected implementation.
  void InjectEvent();
  void RemoveEvent();

  // Case-insensitive name or decimal number of a `ClientLanguage`; English's server value when it
  // does not parse.
  static ServerLanguage ClientLanguage2ServerLanguage(std::string_view language);
  static ServerLanguage ClientLanguage2ServerLanguage(ClientLanguage language);
  // The culture of the current language ("en-US" when it does not parse); a number outside the
  // languages is an `ArgumentError` "Unsupported client language.".
  std::string GetCultureFromCurrentLanguage() const;

  // Raised when the language changes and texts are localized again.
  qm::Event<> OnLocalizeEvent;

 private:
  friend class Core::Libs::Singleton<Localization>;
  Localization() = default;

  std::shared_ptr<ILocalizationAccount> localization_;
};

}  // namespace Quillmarsh::Services::Accounts::Localize

namespace Quillmarsh::Services::Accounts {

// The built-in Chinese texts of the legacy error codes.
struct ErrCodeLocalize {
  // The text, or the code's name (its number when it has none) when there is no text.
  static std::string GetMessage(Sdk::LegacyErrCode errCode);
};

// Reads terms from the engine's localization package.
class ConcreteLocalization : public Localize::ILocalizationAccount,
                             public std::enable_shared_from_this<ConcreteLocalization> {
 public:
  static constexpr std::string_view ERRPREFIX = "Err/";

  std::string CurrentLanguage() const override;
  void SetCurrentLanguage(const std::string& language) override;
  std::string GetNetLocalization(const std::string& key, const std::optional<std::string>& language,
                                 const std::string& defaultStr) const override;
  // The "Err/<name>" term in the current language, else a non-empty default, else the built-in
  // text, else the code's name.
  std::string GetErrorCodeLocalization(Sdk::LegacyErrCode err,
                                       const std::string& defaultStr) const override;
  void InjectEvent() override;
  void RemoveEvent() override;
  void LocalizeEvent() const;

 private:
  qm::Subscription localized_;
};

}  // namespace Quillmarsh::Services::Accounts

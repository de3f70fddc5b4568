#pragma once

// One row of the phone-code picker's list: the country's name in the game's language, its code
// and its flag. A tap runs `OnItemClicked`. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "account_ui/kit/country_phone_code.h"
#include "platform/base/event.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class PhoneCodeItemComponent : public qm::engine::Component {
 public:
  static constexpr const char* kTemplate = "AccountSdkPrefabs/PhoneCodeItem";

  std::function<void()> OnItemClicked;

  void SetCountryData(const CountryPhoneCode& country, const std::string& gameLanguage);

  qm::ui::Text* CountryNameText() const { return countryNameText_.TryGet(); }
  qm::ui::Text* PhoneCodeText() const { return phoneCodeText_.TryGet(); }
  qm::ui::Image* CountryFlagImage() const { return countryFlagImage_.TryGet(); }
  qm::ui::Button* ItemButton() const { return itemButton_.TryGet(); }

  void OnCreated() override;
  void OnStart() override;

 private:
  // The flag sprite of a country code, none when no flag file has that name.
  static std::optional<qm::ui::SpritePtr> FlagOf(const std::string& countryCode);
  void FindParts();

  qm::engine::Handle<qm::ui::Text> countryNameText_;
  qm::engine::Handle<qm::ui::Text> phoneCodeText_;
  qm::engine::Handle<qm::ui::Image> countryFlagImage_;
  qm::ui::SpritePtr templateFlag_;
  qm::engine::Handle<qm::ui::Button> itemButton_;
  qm::Subscription click_;
};

// The name of `country` that a player of `language` reads.
const std::string& CountryNameIn(const CountryPhoneCode& country, const std::string& language);
bool IsChineseLanguage(const std::string& language);

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI

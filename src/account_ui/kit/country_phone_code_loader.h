#pragma once

// A tool for whoever maintains the phone-code table: from a JSON array of countries and a text of
// "Chinese name<TAB>Vietnamese name" lines it fills a table, taking the Vietnamese names the JSON
// lacks from the text, and logs every line and country it could not match. It runs when created.
// Main thread.

#include <memory>
#include <string>

#include "account_ui/kit/country_phone_code.h"
#include "platform/engine/component.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

class CountryPhoneCodeLoader : public qm::engine::Component {
 public:
  std::string countryCodesJson;
  std::shared_ptr<CountryPhoneCodeData> countryCodeData;
  std::string countriesVNName;

  void LoadCountryCodes();

  void OnCreated() override;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI

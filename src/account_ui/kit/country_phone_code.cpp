/*
 * Turns a JSON text from the caller into country rows; the resource path is only handed to the
 * parser beside it.
 */
#include "account_ui/kit/country_phone_code.h"

#include "platform/json/binder.h"
#include "platform/json/parser.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

std::vector<CountryPhoneCode> ParseCountryPhoneCodes(std::string_view json) {
  return qm::json::FromValue<std::vector<CountryPhoneCode>>(
      qm::json::Parse(json, CountryPhoneCodeData::kResourcePath));
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI

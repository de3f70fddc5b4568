#pragma once

// One country of the phone-code picker, and the table of them. The table is the resource
// "CountryPhoneCodeData.json": a JSON array of objects with the five fields below.

#include <string>
#include <vector>

#include "platform/json/fields.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

struct CountryPhoneCode {
  std::string english_name;
  std::string chinese_name;
  std::string vietnam_name;
  std::string country_code;  // two letters; names the flag
  std::string phone_code;    // without "+"

  bool operator==(const CountryPhoneCode&) const = default;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("english_name", &CountryPhoneCode::english_name),
                       qm::json::Optional("chinese_name", &CountryPhoneCode::chinese_name),
                       qm::json::Optional("vietnam_name", &CountryPhoneCode::vietnam_name),
                       qm::json::Optional("country_code", &CountryPhoneCode::country_code),
                       qm::json::Optional("phone_code", &CountryPhoneCode::phone_code));
};

struct CountryPhoneCodeData {
  static constexpr const char* kResourcePath = "CountryPhoneCodeData.json";
  std::vector<CountryPhoneCode> countryCodes;
};

// The table in JSON text; throws `qm::json` errors with their message on a bad text.
std::vector<CountryPhoneCode> ParseCountryPhoneCodes(std::string_view json);

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI

/*
 * Builds the country table in stages: parse the JSON, split the name text into lines, fill missing
 * Vietnamese names by matching Chinese ones, then move the result into the shared table. Failures
 * before the fill end the load with a log entry.
 */
#include "account_ui/kit/country_phone_code_loader.h"

#include <exception>
#include <vector>

#include "platform/base/console.h"
#include "platform/text/format.h"
#include "platform/text/strings.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

void CountryPhoneCodeLoader::OnCreated() {
  // Creation insists on an assigned table, while a direct call to `LoadCountryCodes` makes one if
  // needed.
  if (!countryCodeData) {
    qm::Log::Error("CountryPhoneCodeData not assigned");
    return;
  }
  LoadCountryCodes();
}

void CountryPhoneCodeLoader::LoadCountryCodes() {
  if (countryCodesJson.empty()) {
    qm::Log::Error("Country codes JSON file not assigned");
    return;
  }
  if (!countryCodeData) countryCodeData = std::make_shared<CountryPhoneCodeData>();
  std::vector<CountryPhoneCode> countries;
  try {
    countries = ParseCountryPhoneCodes(countryCodesJson);
  } catch (const std::exception& error) {
    qm::Log::Error(std::string("Failed to parse country codes: ") + error.what());
    // Returning before the clear below leaves the table's previous contents in place.
    return;
  }
  std::vector<std::string_view> lines;
  std::string_view rest = countriesVNName;
  while (true) {
    const auto cut = rest.find('\n');
    // The views point into `countriesVNName`, which must not change while they are used. Without a
    // further newline `cut` is npos and the whole rest is taken, so an empty text still yields one
    // empty line.
    lines.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest = rest.substr(cut + 1);
  }
  countryCodeData->countryCodes.clear();
  for (auto& country : countries) {
    if (!country.vietnam_name.empty()) continue;
    for (std::size_t number = 1; number <= lines.size(); ++number) {
      const auto line = lines[number - 1];
      const auto tab = line.find('\t');
      if (tab == std::string_view::npos) {
        // The line's number, not its text: the log gets no bytes of a damaged table.
        qm::Log::Error("line:" + std::to_string(number) + " 出现错误");
        continue;
      }
      // The search goes on after a match, so with duplicate names the last line wins.
      if (line.substr(0, tab) == country.chinese_name) {
        country.vietnam_name = std::string(qm::text::Trim(line.substr(tab + 1)));
      }
    }
  }
  for (const auto& country : countries) {
    if (country.vietnam_name.empty()) {
      qm::Log::Error("country:" + country.chinese_name + " not find vn name");
    }
  }
  countryCodeData->countryCodes = std::move(countries);
  qm::Log::Info(qm::text::Format("Loaded {0} country codes", countryCodeData->countryCodes.size()));
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI

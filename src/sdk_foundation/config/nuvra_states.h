#pragma once

// A small state file, "nuvra_state" in the app's internal files directory, enciphered with the
// configuration key text: whether the privacy policy must be, and has been, agreed to, and
// free-form entries. A missing or unreadable file starts an empty state, written at once.
// Blocking file calls; the main thread uses it.

#include <string>

#include "platform/json/fields.h"
#include "sdk_foundation/util/ordered_map.h"

namespace ZaraDuz::Config {

namespace json = qm::json;

struct NuvraStates {
  bool NeedAgreePrivatePolicy = false;
  bool HasAgreePrivatePolicy = false;
  Util::OrderedMap<std::string> States;

  static NuvraStates GetStates();
  void SaveStates() const;
  // Empties `States` and saves; the two flags keep their values.
  void ClearStates();

  // Computed once per runtime.
  static const std::string& StatePath();

  static constexpr auto kFields =
      json::Fields(json::Optional("NeedAgreePrivatePolicy", &NuvraStates::NeedAgreePrivatePolicy),
                   json::Optional("HasAgreePrivatePolicy", &NuvraStates::HasAgreePrivatePolicy),
                   json::Optional("States", &NuvraStates::States))
          .Named("ZaraDuz.Config.NuvraStates");
};

}  // namespace ZaraDuz::Config

/*
 * Loads and saves the state record as one enciphered file, with the path kept in a runtime slot
 * and the key taken from the current settings at each call.
 */
#include "sdk_foundation/config/nuvra_states.h"

#include "platform/base/runtime.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/util/file_util.h"
#include "sdk_foundation/util/json_util.h"

namespace ZaraDuz::Config {

namespace {

struct StatePathSlot {
  std::string path = Util::FileUtil::InternalPersistentPath() + "/nuvra_state";
};

}  // namespace

const std::string& NuvraStates::StatePath() {
  return qm::Slot<StatePathSlot>().path;
}

NuvraStates NuvraStates::GetStates() {
  if (auto loaded = Util::JsonUtil::LoadJsonWithCrypt<NuvraStates>(
          StatePath(), qm::Settings::Current().configKey)) {
    return std::move(*loaded);
  }
  NuvraStates fresh;
  // Clearing also saves, so an unreadable file is overwritten here and both agreement flags start
  // again as false.
  fresh.ClearStates();
  return fresh;
}

void NuvraStates::SaveStates() const {
  Util::JsonUtil::SaveJsonWithCrypt(*this, StatePath(), qm::Settings::Current().configKey);
}

void NuvraStates::ClearStates() {
  States.clear();
  SaveStates();
}

}  // namespace ZaraDuz::Config

/*
 * Each press takes the ad agent one step: start it, ask for a video, or show one, so the player
 * presses again when a step has finished. A show reports back through three callbacks, for a full
 * watch, a failure and a close, which share the state slot with `Press`.
 */
#include "rewards.h"

#include <string>

#include "ad_agents/nuvra_sdks.h"
#include "ad_agents/trad_plus_ad_agent.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/handle.h"
#include "sample_menu.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/empty_agents.h"

namespace orvane {
namespace {

using ZaraDuz::Agent::AgentHub;
using ZaraDuz::Agent::BaseAdAgent;

struct RewardsState {
  qm::engine::Handle<SampleMenu> menu;
  bool adsStarted = false;
  // Set by `Show` and cleared by the failure or close callback; while it is true, presses do
  // nothing.
  bool showing = false;
  bool rewarded = false;  // in the show that runs
  int gems = 0;
};

RewardsState& State() {
  return qm::Runtime::Current().Get<RewardsState>();
}

void Status(const std::string& text) {
  qm::Log::Info("[Orvane] rewards: " + text);
  if (auto* menu = State().menu.TryGet()) menu->SetStatus(text);
}

// Null stands for no ads, whether the hub has no agent or only the empty one, so callers need a
// single test.
BaseAdAgent* Ads() {
  auto* ads = AgentHub::Instance().Ad();
  return dynamic_cast<ZaraDuz::Agent::EmptyAdAgent*>(ads) ? nullptr : ads;
}

bool StartedByTheGame() {
  return ZaraDuz::Wrapper::AppParam(ZaraDuz::Agent::TradPlusGooglePlayAdAgent::CustomAdInitKey) ==
         std::optional<std::string>("true");
}

void Show(BaseAdAgent& ads) {
  auto& state = State();
  state.showing = true;
  // Cleared for each show, or a reward from an earlier video would hide the "no reward" text of
  // this one.
  state.rewarded = false;
  ads.callShowAd(
      Rewards::kSlot,
      [] {
        // Watched to the end: the only place the reward is granted.
        auto& shown = State();
        shown.rewarded = true;
        shown.gems += Rewards::kGemsPerVideo;
        Status("Reward: +" + std::to_string(Rewards::kGemsPerVideo) + " gems (" +
               std::to_string(shown.gems) + " in all)");
      },
      [] {
        State().showing = false;
        Status("The video failed to play; no reward");
      },
      [] {
        auto& shown = State();
        shown.showing = false;
        // The close can also follow a full watch; then the reward text stays on the status line.
        if (!shown.rewarded) Status("Closed before the end; no reward");
        if (auto* next = Ads()) next->callLoadAd(Rewards::kSlot);
      });
}

void Press() {
  auto* ads = Ads();
  if (!ads) {
    Status("This build shows no ads");
    return;
  }
  auto& state = State();
  if (state.showing) return;
  if (StartedByTheGame() && !state.adsStarted) {
    state.adsStarted = true;
    ads->callInit();
    Status("Starting the ads; a video is on its way");
    return;
  }
  if (!ads->callIsAdReady(Rewards::kSlot)) {
    ads->callLoadAd(Rewards::kSlot);
    Status("No video is ready yet; one is loading");
    return;
  }
  Show(*ads);
}

}  // namespace

void Rewards::AddTo(SampleMenu& menu) {
  State().menu = qm::engine::Handle<SampleMenu>(menu);
  menu.AddItem("RewardVideo", "Reward video", [] { Press(); });
}

int Rewards::Gems() {
  return State().gems;
}

}  // namespace orvane

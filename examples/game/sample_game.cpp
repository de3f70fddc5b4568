#include "sample_game.h"

#include <string>

#include "account_menu.h"
#include "account_session.h"
#include "consent/agreement_consent.h"
#include "launcher/hotfix/global.h"
#include "mailbox.h"
#include "messages.h"
#include "platform/base/console.h"
#include "platform/engine/engine.h"
#include "platform/engine/handle.h"
#include "real_name.h"
#include "rewards.h"
#include "sample_menu.h"
#include "shop.h"

namespace orvane {
namespace {

// Which build of the module this is; the build sets it (built-in copy or published update).
constexpr const char* kRelease = QM_SAMPLE_GAME_RELEASE;

void BuildMenu() {
  auto& menu = SampleMenu::Show();
  menu.SetBuild(kRelease);
  menu.SetStatus("Welcome to Orvane");
  const qm::engine::Handle<SampleMenu> handle(menu);
  menu.AddItem("Play", "Play", [handle] {
    if (auto* shown = handle.TryGet()) shown->SetStatus("The adventure begins…");
  });
  menu.AddItem("About", "About", [handle] {
    auto* shown = handle.TryGet();
    if (!shown) return;
    const bool sdk = Builtin::Runtime::Global::Current().sdk != nullptr;
    shown->SetStatus(std::string(kRelease) + (sdk ? " · SDK ready" : " · no SDK"));
  });
  menu.AddItem("Agreements", "Agreements", [handle] {
    // The agreements that the player granted at start-up, when the distribution asks for them.
    if (!Quillmarsh::Agreement::V1::GetPrivacyJson()) {
      if (auto* shown = handle.TryGet()) shown->SetStatus("No agreements to show here");
      return;
    }
    Quillmarsh::Agreement::V1::ShowPrivacyPage(1000, [handle] {
      if (auto* shown = handle.TryGet()) shown->SetStatus("Agreements closed");
    });
  });
  AccountMenu::AddTo(menu);
  RealNameChecks::AddTo(menu);
  Shop::AddTo(menu);
  Mailbox::AddTo(menu);
  Rewards::AddTo(menu);
  Messages::AddTo(menu);
  menu.AddItem("Quit", "Quit", [] { qm::engine::Engine::Current().RequestQuit(); });
}

}  // namespace

void SampleGame::Start(const std::string& mode) {
  qm::Log::Info("[Orvane] Main(" + mode + "): " + kRelease);
  // The SDK has started by the time the launcher calls the module; the accounts stand on it.
  AccountSession::Start();
  auto& engine = qm::engine::Engine::Current();
  engine.RegisterScene(kScene, [](qm::engine::Scene&) { BuildMenu(); });
  engine.LoadScene(kScene);
}

}  // namespace orvane

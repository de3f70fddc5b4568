#pragma once

// The login window's views on a phone: the accounts tests' core over the sandbox gateway, a
// signed-in account, the account UI's types and terms, the accounts canvas as the parent of
// every toast, and the toasts recorded as they are asked for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account_ui/account_ui_types.h"
#include "accounts/account_ui_parents.h"
#include "accounts/accounts_fixture.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/common_ui_util.h"
#include "accounts/localization.h"
#include "platform/engine/game_object.h"
#include "platform/engine/localization.h"
#include "platform/engine/templates.h"
#include "platform/ui/input_event.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "sdk_foundation/ui/sdk_ui_types.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI::testing {

class ViewsTest : public Accounts::testing::AccountsTest {
 protected:
  ViewsTest() {
    auto& registry = qm::engine::TypeRegistry::Current();
    ZaraDuz::RegisterSdkUiTypes(registry);
    RegisterAccountUiTypes(registry);
    // What the accounts bootstrap installs: texts from the engine's package, and a term that
    // keeps a text in the player's language.
    Localize::Localization::Instance().Inject(std::make_shared<ConcreteLocalization>());
    localizeToken_ = Utils::CloudSaveUiUtil::Actions().AddLocalizeAction.Add(
        [](const qm::engine::Handle<qm::engine::GameObject>& text, const std::string& term) {
          text->GetOrAddComponent<qm::engine::TermComponent>().SetTerm(term);
        });
    qm::engine::Localization::Current().SetCurrentLanguage("Chinese");
    toastToken_ = Utils::CommonUiUtil::Actions().ShowMsgAction.Add(
        [this](const Utils::UiParent&, const std::string& text, float) { toasts.push_back(text); });
    runtime.Device().SetScreen({1334, 750});
    runtime.Device().SetOrientation(qm::engine::ScreenOrientation::LandscapeLeft);
    qm::ui::UiSystem::Current().SetScreenSize(1334, 750);
    canvas = &qm::engine::Templates::Current().Instantiate("AccountSdkPrefabs/AccountsCanvas");
    Utils::AccountUiParents::Current().ShowLoadingCloudSaveParent =
        qm::engine::Handle<qm::engine::Transform>(canvas->GetTransform());
    Utils::AccountUiParents::Current().ShowLoadingTransformParent =
        qm::engine::Handle<qm::engine::Transform>(canvas->GetTransform());
  }
  ~ViewsTest() override {
    Utils::CloudSaveUiUtil::Actions().AddLocalizeAction.Remove(localizeToken_);
    Utils::CommonUiUtil::Actions().ShowMsgAction.Remove(toastToken_);
  }

  void SignIn(const std::string& config = Accounts::testing::kGuestOnly) {
    Boot(config);
    manager->Login(ZaraDuz::Config::UniversalSdkType::Guest, ParsedReply());
  }

  static void Tap(const qm::engine::GameObject& node) {
    auto& ui = qm::ui::UiSystem::Current();
    ui.UpdateLayout();
    const auto rect = qm::ui::RectOf(node)->ScreenRect();
    qm::ui::PointerInput input;
    input.position = {rect.x + rect.width / 2, rect.y + rect.height / 2};
    input.phase = qm::ui::PointerPhase::Down;
    ui.Dispatch(input);
    input.phase = qm::ui::PointerPhase::Up;
    ui.Dispatch(input);
  }

  qm::engine::GameObject* canvas = nullptr;
  std::vector<std::string> toasts;

 private:
  Utils::SlotToken localizeToken_ = 0;
  Utils::SlotToken toastToken_ = 0;
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing

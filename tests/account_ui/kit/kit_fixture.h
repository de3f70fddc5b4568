#pragma once

// A phone for the account UI kit's tests: an engine on a stepped clock with the UI, the kit's
// types and the project's templates, a landscape 1334 x 750 screen and the accounts canvas.
// Pointer input goes through the UI's dispatch, as the player's finger makes it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "account_ui/kit/account_ui_kit_types.h"
#include "accounts/resources_helper.h"
#include "platform/engine/device_port.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/templates.h"
#include "platform/engine/type_registry.h"
#include "platform/ui/input_event.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_system.h"
#include "sdk_foundation/ui/sdk_ui_types.h"
#include "support/engine_fixture.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Services::Accounts::Utils::UI::testing {

using namespace std::chrono_literals;

class KitTest : public ::testing::Test {
 protected:
  // `prepare` supplies ports before anything uses them (a text shaper, say).
  explicit KitTest(const std::function<void(qm::Runtime&)>& prepare = {}) {
    if (prepare) prepare(runtime_.Get());
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    ZaraDuz::RegisterSdkUiTypes(qm::engine::TypeRegistry::Current());
    RegisterAccountUiKitTypes(qm::engine::TypeRegistry::Current());
    // What the accounts bootstrap injects: the kit loads its templates through it.
    ResourcesHelper::Instance().Inject(std::make_shared<ConcreteResources>());
    runtime_.Engine().RegisterScene("game", [](qm::engine::Scene&) {});
    runtime_.Engine().Start("game");
    SetScreen(1334, 750, qm::engine::ScreenOrientation::LandscapeLeft);
    canvas_ = &qm::engine::Templates::Current().Instantiate("AccountSdkPrefabs/AccountsCanvas");
    runtime_.Frame();
  }

  void SetScreen(int width, int height, qm::engine::ScreenOrientation orientation) {
    runtime_.Device().SetScreen({width, height});
    runtime_.Device().SetOrientation(orientation);
    qm::ui::UiSystem::Current().SetScreenSize(float(width), float(height));
  }

  qm::engine::Transform& Canvas() { return canvas_->GetTransform(); }

  // Frames until `seconds` of clock time have passed.
  void RunFor(double seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    runtime_.Frames(frames);
  }

  static qm::ui::Point Centre(const qm::engine::GameObject& node) {
    const auto rect = qm::ui::RectOf(node)->ScreenRect();
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
  }
  static void Pointer(qm::ui::Point point, qm::ui::PointerPhase phase) {
    qm::ui::PointerInput input;
    input.position = point;
    input.phase = phase;
    qm::ui::UiSystem::Current().Dispatch(input);
  }
  static void Tap(const qm::engine::GameObject& node) {
    qm::ui::UiSystem::Current().UpdateLayout();
    const auto at = Centre(node);
    Pointer(at, qm::ui::PointerPhase::Down);
    Pointer(at, qm::ui::PointerPhase::Up);
  }

  int CountLogged(const std::string& fragment) const {
    int count = 0;
    for (const auto& line : runtime_.Lines())
      count += line.find(fragment) != std::string::npos ? 1 : 0;
    return count;
  }

  qm::testing::EngineRuntime runtime_;
  qm::engine::GameObject* canvas_ = nullptr;
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI::testing

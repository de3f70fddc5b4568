#pragma once

// The login window's views on a phone: the accounts tests' core over the sandbox gateway, a
// signed-in account, the account UI's types and terms, the accounts canvas as the parent of
// every toast, and the toasts recorded as they are asked for. Requests are answered in stepped
// frames (`Settle`), and a test may hold the answers to a path until it lets them go, so that what
// happens meanwhile never depends on how fast the machine is.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "account_ui/account_ui_types.h"
#include "accounts/account_ui_parents.h"
#include "accounts/accounts_fixture.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/common_ui_util.h"
#include "accounts/localization.h"
#include "accounts/resources_helper.h"
#include "platform/engine/game_object.h"
#include "platform/engine/localization.h"
#include "platform/engine/templates.h"
#include "platform/ui/input_event.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "sdk_foundation/ui/sdk_ui_types.h"
#include "support/outside_work.h"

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
    Utils::ResourcesHelper::Instance().Inject(std::make_shared<Utils::ConcreteResources>());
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
  // The gateway's stop waits for the server's keep-alive time-out while the shared client keeps
  // its connection, and so while anything holds the manager: an exchange under way, or a short
  // wait in stepped time after an answer. Both end here.
  ~ViewsTest() override {
    ReleaseReplies();
    qm::testing::SettledFrames(runtime, 2, std::chrono::seconds(1));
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

  // One frame, or `count`, with the work of the HTTP exchanges settled before the next.
  void Settle(int count = 1) { qm::testing::SettledFrames(runtime, count); }
  // Settled frames until `done` holds; false after `limit` frames.
  bool SettleUntil(const std::function<bool()>& done, int limit = 30) {
    for (int i = 0; i < limit && !done(); ++i) {
      if (!qm::testing::SettledFrame(runtime)) return false;
    }
    return done();
  }

  // Answers to `path` (any method) wait until `ReleaseReplies`, then are `body` with status 200.
  void HoldReplies(const std::string& path, std::string body = "{}") {
    gateway->Override("*", path,
                      [held = held_, body = std::move(body)](const qm::sandbox::GatewayRequest&) {
                        std::unique_lock lock(held->mutex);
                        ++held->waiting;
                        held->changed.notify_all();
                        held->changed.wait_for(lock, qm::testing::kOutsideWorkLimit,
                                               [&] { return held->released; });
                        return qm::sandbox::GatewayReply::Json(body);
                      });
  }
  // True once `count` held requests wait for their answer; false after `limit`.
  bool AwaitHeld(int count = 1, std::chrono::milliseconds limit = qm::testing::kOutsideWorkLimit) {
    std::unique_lock lock(held_->mutex);
    return held_->changed.wait_for(lock, limit, [&] { return held_->waiting >= count; });
  }
  int HeldCount() {
    std::lock_guard lock(held_->mutex);
    return held_->waiting;
  }
  void ReleaseReplies() {
    std::lock_guard lock(held_->mutex);
    held_->released = true;
    held_->changed.notify_all();
  }

  qm::engine::GameObject* canvas = nullptr;
  std::vector<std::string> toasts;

 private:
  Utils::SlotToken localizeToken_ = 0;
  Utils::SlotToken toastToken_ = 0;
  struct Held {
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    bool released = false;
  };
  std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI::testing

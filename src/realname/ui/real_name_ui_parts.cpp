/*
 * Builds and looks up the pieces the real-name views stand on, and carries their announcements and
 * exits. The four Raise functions go through one helper, which picks the events object at call
 * time, so a view can announce itself whether or not an account manager exists. Missing templates
 * and nodes end in an exception that names them rather than a null.
 */
#include "realname/ui/real_name_ui_parts.h"

#include "accounts/account_sdk_controller.h"
#include "accounts/account_state_manager.h"
#include "accounts/sdk_events.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/ui/canvas.h"
#include "platform/ui/template_loader.h"
#include "sdk_foundation/ui/common_ui_utils.h"

namespace Quillmarsh::RealName::UI {

namespace {

using Quillmarsh::Services::Accounts::Sdk::AccountStateManager;
using Quillmarsh::Services::Accounts::Sdk::SdkEvents;

// The manager's events when there is a manager; the process-wide members otherwise.
template <class F>
void Raise(F&& raise) {
  const auto manager = AccountStateManager::Instance();
  // Both the manager and its events may be absent, so each is tested before use. The choice is
  // made afresh on every call and nothing is cached.
  if (manager && manager->Events) {
    raise(*manager->Events);
  } else {
    SdkEvents events;
    raise(events);
  }
}

}  // namespace

qm::engine::GameObject& InstantiateOnSdkCanvas(const std::string& path) {
  // The template is checked before the canvas is requested, so a wrong path throws with nothing
  // yet created on screen.
  auto* stored = qm::ui::TemplateLoader::Current().Load(path);
  if (!stored) throw qm::MissingObjectError("template " + path + " is missing");
  auto& canvas = Quillmarsh::Common::UI::CommonUIUtils::GetSDKCanvas();
  return qm::engine::Instantiate(*stored, &canvas.Owner());
}

qm::engine::GameObject& Child(qm::engine::GameObject& root, const std::string& path) {
  auto* child = root.Find(path);
  if (!child) throw qm::MissingObjectError(root.Name() + ": no node " + path);
  return *child;
}

void RaiseShouldShowRealNameView(const std::string& extra) {
  Raise([&](SdkEvents& events) { events.OnShouldShowRealNameView(extra); });
}
void RaiseShouldCloseRealNameView(const std::string& extra) {
  Raise([&](SdkEvents& events) { events.OnShouldCloseRealNameView(extra); });
}
void RaiseShouldShowAntiAddictionView() {
  Raise([](SdkEvents& events) { events.OnShouldShowAntiAddictionView(""); });
}
void RaiseShouldCloseAntiAddictionView() {
  Raise([](SdkEvents& events) { events.OnShouldCloseAntiAddictionView(""); });
}

void QuitApplication() {
  qm::Log::Info("[MT] Quit the application");
  qm::engine::Engine::Current().RequestQuit();
}

void LogoutAll() {
  // Any exception from the logout is logged and stops here, so a button handler that calls this as
  // its last step still returns normally.
  try {
    Quillmarsh::Services::Accounts::AccountSdkController::LogoutAll();
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "[MT] LogoutAll");
  }
}

}  // namespace Quillmarsh::RealName::UI

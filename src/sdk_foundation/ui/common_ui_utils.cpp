/*
 * Puts the SDK's pop-up windows on a canvas of its own, both built on demand. The one- and
 * two-button calls meet in one helper, which gets the canvas, instantiates the cached template
 * under it, adds the view component and fills it in. Canvas, sorting order and template sit in one
 * state object held by the runtime; the two objects are kept as handles, so when one no longer
 * resolves, the next call obtains it again.
 */
#include "sdk_foundation/ui/common_ui_utils.h"

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/templates.h"
#include "sdk_foundation/ui/qm_pop_window_view.h"

namespace Quillmarsh::Common::UI {

using qm::engine::GameObject;
using qm::engine::Handle;

namespace {

// What the process keeps of the SDK's UI.
struct SdkUiState {
  Handle<qm::ui::Canvas> canvas;
  int canvasSortingOrder = CommonUIUtils::kDefaultSortingOrder;
  Handle<GameObject> templateCache;
};

SdkUiState& State() {
  return qm::Runtime::Current().Get<SdkUiState>();
}

// An object marked for destruction can still be reached through its handle until it is really
// gone, so it has to count as missing here.
bool Usable(const qm::engine::Object* object) {
  return object && !object->IsDoomed();
}

QMPopWindowView& Show(const std::string& title, const std::string& content,
                      const std::string& confirmText, const std::string& cancelText,
                      PopWindowType type, std::function<void()> confirm,
                      std::function<void()> cancel) {
  auto& canvas = CommonUIUtils::GetSDKCanvas();
  auto& window = qm::engine::Instantiate(CommonUIUtils::GetTemplate(), &canvas.Owner());
  auto& view = window.AddComponent<QMPopWindowView>();
  // Must come after `AddComponent`: the view looks up its text widgets in `OnCreated`, and texts
  // set before that would be dropped without an error.
  view.Init(title, content, confirmText, cancelText, type, std::move(confirm), std::move(cancel));
  return view;
}

}  // namespace

void SDKUIManager::OnCreated() {
  Owner().KeepAcrossLoads();
}

void SDKUIManager::OnQuit() {
  qm::Log::Info("Application is quitting - Destroying SDKUIManager");
  Owner().Destroy();
}

void CommonUIUtils::SetCanvasSortingOrder(int order) {
  State().canvasSortingOrder = order;
}

qm::ui::Canvas& CommonUIUtils::GetSDKCanvas() {
  auto& state = State();
  // The component and its object are checked separately, since either may be on its way out; a
  // window parented to a dying canvas would go with it.
  if (auto* canvas = state.canvas.TryGet(); Usable(canvas) && Usable(&canvas->Owner()))
    return *canvas;
  auto& root = qm::engine::Templates::Current().Instantiate(SDKCanvas_TEMPLATE_PATH);
  root.AddComponent<SDKUIManager>();
  auto* canvas = root.GetComponent<qm::ui::Canvas>();
  // The template need not carry a canvas on its root; one is added then, so the function can
  // always return a reference.
  if (!canvas) canvas = &root.AddComponent<qm::ui::Canvas>();
  canvas->SetSortingOrder(state.canvasSortingOrder);
  state.canvas = canvas;
  return *canvas;
}

GameObject& CommonUIUtils::GetTemplate() {
  auto& state = State();
  if (auto* cached = state.templateCache.TryGet()) return *cached;
  auto& found = qm::engine::Templates::Current().Get(TEMPLATE_PATH);
  state.templateCache = found;
  return found;
}

QMPopWindowView& CommonUIUtils::ShowWindowOneButton(const std::string& title,
                                                    const std::string& content,
                                                    const std::string& confirmText,
                                                    std::function<void()> cb) {
  // The type, not the null callback, is what makes the view hide its cancel button.
  return Show(title, content, confirmText, "", PopWindowType::SingleOption, std::move(cb), nullptr);
}

QMPopWindowView& CommonUIUtils::ShowWindowTwoButton(const std::string& title,
                                                    const std::string& content,
                                                    const std::string& confirmText,
                                                    const std::string& cancelText,
                                                    std::function<void()> confirmcb,
                                                    std::function<void()> cancelcb) {
  return Show(title, content, confirmText, cancelText, PopWindowType::DoubleOption,
              std::move(confirmcb), std::move(cancelcb));
}

}  // namespace Quillmarsh::Common::UI

#pragma once

// The SDK's own canvas, drawn over the game's (sorting order 32767 unless set before it is made),
// and the one- and two-button pop-up windows shown on it. The canvas is made on first use and
// survives scene loads; the pop-up template is loaded once. The texts are the callers' own.
// Main thread only.

#include <functional>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/ui/canvas.h"

namespace Quillmarsh::Common::UI {

class QMPopWindowView;

// Keeps the SDK canvas alive across scene loads, and takes it down when the app quits.
class SDKUIManager : public qm::engine::Component {
 public:
  void OnCreated() override;
  void OnQuit() override;
};

class CommonUIUtils {
 public:
  static constexpr const char* TEMPLATE_PATH = "Prefabs/QM_PopWindow";
  static constexpr const char* SDKCanvas_TEMPLATE_PATH = "Prefabs/SDKCanvas";
  static constexpr int kDefaultSortingOrder = 32767;

  // Takes effect only when the canvas is made afterwards.
  static void SetCanvasSortingOrder(int order);
  static qm::ui::Canvas& GetSDKCanvas();
  // The pop-up template (a stored template root), loaded once.
  static qm::engine::GameObject& GetTemplate();

  static QMPopWindowView& ShowWindowOneButton(const std::string& title, const std::string& content,
                                              const std::string& confirmText,
                                              std::function<void()> cb);
  static QMPopWindowView& ShowWindowTwoButton(const std::string& title, const std::string& content,
                                              const std::string& confirmText,
                                              const std::string& cancelText,
                                              std::function<void()> confirmcb,
                                              std::function<void()> cancelcb);
};

}  // namespace Quillmarsh::Common::UI

#pragma once

// The app's shared canvases: one root object, kept across scene loads, that makes one canvas per
// `CanvasType` from its canvas template, each with its own sorting order, so that pop-ups, the
// loading screen, dialogs and top tips stack the same way in every scene. A second
// `SingletonCanvas` (a later scene's copy) removes itself and the first one's canvases stay.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/text/enum_names.h"

namespace qm::engine {
class TypeRegistry;
}
namespace qm::ui {
class Canvas;
}

namespace Builtin::Common::UI {

enum class CanvasType { Popup = 0, Loading = 1, Dialog = 2, TopTips = 3 };
QM_ENUM_NAMES(CanvasType, Popup, Loading, Dialog, TopTips)

struct OrderCanvas {
  CanvasType canvasType = CanvasType::Popup;
  std::int32_t order = 0;
};

class SingletonCanvas : public qm::engine::Component {
 public:
  static constexpr const char* kTypeName = "Builtin.Common.UI.SingletonCanvas";

  // The first live instance, or null.
  static SingletonCanvas* instance();
  // The canvas made for `canvasType`, or null.
  static qm::ui::Canvas* Get(CanvasType canvasType);

  // Set with the scene, before the component is created.
  qm::engine::Handle<qm::engine::GameObject> canvasTemplate;
  std::vector<OrderCanvas> orderCanvas;

  // The list as text, "Popup:100,Loading:200": how templates write it.
  std::string OrderCanvasText() const;
  void SetOrderCanvasText(const std::string& text);

  void OnCreated() override;

  struct State {
    qm::engine::Handle<SingletonCanvas> instance;
    std::map<CanvasType, qm::engine::Handle<qm::ui::Canvas>> _canvasMap;
  };
};

void RegisterSingletonCanvas(qm::engine::TypeRegistry& registry);

}  // namespace Builtin::Common::UI

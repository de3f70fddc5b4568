/*
 * Builds the shared canvases from a template and a list of type and order pairs, and finds them
 * again by type. The list arrives as text through the registered property and must be set before
 * creation, which reads it once. The live instance and the canvas map sit in a runtime slot, so
 * the static lookups work without a reference to the component.
 */
#include "launcher/loading/singleton_canvas.h"

#include "platform/base/errors.h"
#include "platform/base/runtime.h"
#include "platform/engine/templates.h"
#include "platform/engine/type_registry.h"
#include "platform/text/numbers.h"
#include "platform/ui/canvas.h"

namespace Builtin::Common::UI {
namespace {

SingletonCanvas::State& StateOf() {
  return qm::Runtime::Current().Get<SingletonCanvas::State>();
}

}  // namespace

SingletonCanvas* SingletonCanvas::instance() {
  return StateOf().instance.TryGet();
}

// Null covers both a type that was never listed and a canvas destroyed since, whose handle stays
// in the map but no longer resolves.
qm::ui::Canvas* SingletonCanvas::Get(CanvasType canvasType) {
  auto& map = StateOf()._canvasMap;
  const auto found = map.find(canvasType);
  return found == map.end() ? nullptr : found->second.TryGet();
}

std::string SingletonCanvas::OrderCanvasText() const {
  std::string text;
  for (const auto& entry : orderCanvas) {
    if (!text.empty()) text += ',';
    text += qm::EnumName(entry.canvasType) + ":" + std::to_string(entry.order);
  }
  return text;
}

// Parses strictly: one bad item throws and the current list stays as it was.
// "Popup:100,Loading:200" gives two entries.
void SingletonCanvas::SetOrderCanvasText(const std::string& text) {
  std::vector<OrderCanvas> entries;
  std::size_t start = 0;
  // A trailing comma is accepted, since `start` then equals the size and the loop ends. An empty
  // item in the middle, as in "Popup:100,,Loading:200", has no colon and throws.
  while (start < text.size()) {
    auto end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    start = end + 1;
    const auto colon = item.find(':');
    const auto type = colon == std::string::npos
                          ? std::nullopt
                          : qm::ParseEnum<CanvasType>(std::string_view(item).substr(0, colon));
    const auto order = colon == std::string::npos
                           ? std::nullopt
                           : qm::text::ParseInt32(std::string_view(item).substr(colon + 1));
    if (!type || !order)
      throw qm::ArgumentError("orderCanvas: an item is not <CanvasType>:<order>");
    entries.push_back({*type, *order});
  }
  orderCanvas = std::move(entries);
}

void SingletonCanvas::OnCreated() {
  auto& state = StateOf();
  // The handle resolves only while its object lives, so a new component takes over once the
  // earlier one is gone.
  if (state.instance.TryGet() && state.instance.TryGet() != this) {
    // Leaves before touching the slot or the map, so the first instance's canvases stay
    // registered.
    Destroy();
    return;
  }
  state.instance = *this;
  Owner().KeepAcrossLoads();
  auto& source = canvasTemplate.Get();
  for (const auto& entry : orderCanvas) {
    // Made as a child of this root, so the canvas is kept across scene loads along with it.
    auto& made = qm::engine::Instantiate(source, &Owner());
    made.SetName(qm::EnumName(entry.canvasType));
    made.SetActive(true);
    auto* canvas = made.GetComponent<qm::ui::Canvas>();
    // Checked for each copy, so a template without a canvas goes unnoticed while `orderCanvas` is
    // empty.
    if (!canvas) throw qm::MissingObjectError("the canvas template has no Canvas");
    canvas->SetSortingOrder(entry.order);
    // A type listed twice fails at its second entry. A canvas left behind by a destroyed
    // instance is replaced.
    auto& slot = state._canvasMap[entry.canvasType];
    // Only a live canvas counts as a duplicate; a handle that no longer resolves is overwritten
    // below.
    if (slot.TryGet()) {
      throw qm::ArgumentError("SingletonCanvas: the canvas type " + qm::EnumName(entry.canvasType) +
                              " is listed twice");
    }
    slot = *canvas;
  }
}

void RegisterSingletonCanvas(qm::engine::TypeRegistry& registry) {
  registry.Register<SingletonCanvas>(SingletonCanvas::kTypeName)
      .Field("canvasTemplate", &SingletonCanvas::canvasTemplate)
      .Property("orderCanvas", &SingletonCanvas::OrderCanvasText,
                &SingletonCanvas::SetOrderCanvasText);
}

}  // namespace Builtin::Common::UI

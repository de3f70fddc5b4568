#pragma once

// A runtime with an engine, the UI types and the project's resources, a 720 x 1280 screen, and
// helpers that drive the UI through injected pointer, key and text events.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace qm::ui {

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    InstallUi(testing::SourceFolder() / "resources");
    runtime.Engine().RegisterScene("ui", [](engine::Scene&) {});
    runtime.Engine().Start("ui");
    UiSystem::Current().SetScreenSize(720, 1280);
  }

  engine::GameObject& Fixture() { return engine::Templates::Current().Instantiate("ui/fixture"); }

  engine::GameObject& Find(engine::GameObject& root, const std::string& path) {
    auto* found = root.Find(path);
    if (!found) throw MissingObjectError("no " + path);
    return *found;
  }
  template <class T>
  T& Get(engine::GameObject& root, const std::string& path) {
    auto* component = Find(root, path).GetComponent<T>();
    if (!component) throw MissingObjectError("no component at " + path);
    return *component;
  }

  Point Centre(const engine::GameObject& object) {
    UiSystem::Current().UpdateLayout();
    const auto rect = RectOf(object)->ScreenRect();
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
  }

  void Pointer(PointerPhase phase, Point at, Point scroll = {}) {
    PointerInput input;
    input.phase = phase;
    input.position = at;
    input.scroll = scroll;
    UiSystem::Current().Dispatch(input);
  }
  void Click(Point at) {
    Pointer(PointerPhase::Down, at);
    Pointer(PointerPhase::Up, at);
  }
  void Click(const engine::GameObject& object) { Click(Centre(object)); }
  // Presses at `from`, moves to `to` in `steps` moves (a frame after each), releases there.
  void Drag(Point from, Point to, int steps = 8) {
    Pointer(PointerPhase::Down, from);
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      Pointer(PointerPhase::Move, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      runtime.Frame();
    }
    Pointer(PointerPhase::Up, to);
  }
  void Type(const std::string& text) { UiSystem::Current().Dispatch(TextInput{text}); }
  void Press(Key key) {
    KeyInput input;
    input.key = key;
    UiSystem::Current().Dispatch(input);
  }

  testing::EngineRuntime runtime;
};

}  // namespace qm::ui

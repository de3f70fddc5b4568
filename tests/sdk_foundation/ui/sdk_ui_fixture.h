#pragma once

// A runtime with an engine, the UI and SDK UI types and the project's resources, on a 720 x 1280
// screen, plus a scroll list built from a small template.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_system.h"
#include "sdk_foundation/ui/paged_scroll_view.h"
#include "sdk_foundation/ui/sdk_ui_types.h"
#include "support/engine_fixture.h"

namespace ZaraDuz::testing {

class SdkUiTest : public ::testing::Test {
 protected:
  SdkUiTest() {
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    RegisterSdkUiTypes(qm::engine::TypeRegistry::Current());
    runtime.Engine().RegisterScene("first", [](qm::engine::Scene&) {});
    runtime.Engine().RegisterScene("second", [](qm::engine::Scene&) {});
    runtime.Engine().Start("first");
    qm::ui::UiSystem::Current().SetScreenSize(720, 1280);
  }

  // A list `width` x `height` in a canvas; items are `Item` copies of 100 x 100 by default.
  qm::engine::GameObject& MakeList(const std::string& component, const std::string& layout,
                                   float width = 300, float height = 300,
                                   const std::string& extra = "") {
    const std::string text =
        "<template><node name=\"Root\"><RectTransform/><Canvas/>"
        "<node name=\"List\"><RectTransform sizeDelta=\"" +
        std::to_string(width) + "," + std::to_string(height) + "\"/><" + component +
        " content=\"@Viewport/Content\" viewport=\"@Viewport\" itemTemplate=\"@Item\" "
        "defaultItemSize=\"100,100\" poolSize=\"4\" movementType=\"Unrestricted\" "
        "inertia=\"false\" layoutType=\"" +
        layout + "\" " + extra +
        "/>"
        "<node name=\"Viewport\"><RectTransform anchorMin=\"0,0\" anchorMax=\"1,1\" "
        "sizeDelta=\"0,0\"/><node name=\"Content\"><RectTransform/></node></node>"
        "<node name=\"Item\" active=\"false\"><RectTransform/><Image/></node>"
        "</node></node></template>";
    auto& stored = qm::ui::TemplateLoader::Current().LoadText(text, "list.xml");
    auto& root = qm::engine::Instantiate(stored);
    return *root.Find("List");
  }

  qm::testing::EngineRuntime runtime;
};

}  // namespace ZaraDuz::testing

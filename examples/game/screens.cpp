/*
 * Builds screens from template text and finds the parts of them that the game writes to or listens
 * on. Template text is registered under its name once, and later openings copy the registered
 * template. The lookups throw rather than return null, so callers use the result without a test.
 */
#include "screens.h"

#include "platform/base/errors.h"
#include "platform/engine/templates.h"
#include "platform/ui/template_loader.h"

namespace orvane {

qm::engine::GameObject& InstantiateScreen(const std::string& name, std::string_view xml,
                                          const std::string& file) {
  auto& templates = qm::engine::Templates::Current();
  // Once `name` is registered, `xml` and `file` are ignored, so two different screens must not
  // share a name.
  if (!templates.Find(name))
    templates.Add(name, qm::ui::TemplateLoader::Current().LoadText(std::string(xml), file));
  return templates.Instantiate(name);
}

// The three pieces are pasted in unescaped: `card` and `templates` must be well-formed markup, and
// `name` must fit inside a quoted attribute.
std::string OverlayXml(std::string_view name, std::string_view card, std::string_view templates) {
  std::string xml = R"xml(<template>
  <node name=")xml";
  xml += name;
  // The card's anchors span the full width and `sizeDelta` takes 120 off, so on a canvas 1080 wide
  // it measures 960.
  xml += R"xml(">
    <RectTransform/>
    <Canvas sortingOrder="100"/>
    <CanvasScaler referenceResolution="1080,1920" matchWidthOrHeight="0.5"/>
    <node name="Scrim">
      <RectTransform anchorMin="0,0" anchorMax="1,1" sizeDelta="0,0"/>
      <Image color="$color.scrim"/>
    </node>
    <node name="Card">
      <RectTransform anchorMin="0,0.5" anchorMax="1,0.5" sizeDelta="-120,0"/>
      <Image color="$color.surface" radius="$radius.card"/>
      <VerticalLayoutGroup padding="56,56,48,56" spacing="28" childControlWidth="true" childControlHeight="true" childForceExpandWidth="true" childForceExpandHeight="false"/>
      <ContentSizeFitter verticalFit="PreferredSize"/>
)xml";
  xml += card;
  xml += R"xml(
    </node>
    <node name="Templates" active="false">
      <RectTransform/>
)xml";
  xml += templates;
  xml += R"xml(
    </node>
  </node>
</template>
)xml";
  return xml;
}

void CloseScreen(qm::engine::GameObject& root) {
  root.SetName(root.Name() + "(closed)");
  // Hidden now, since the object itself stays until the end of the frame.
  root.SetActive(false);
  root.Destroy();
}

qm::ui::Text& TextAt(qm::engine::GameObject& root, const std::string& path) {
  auto* object = root.Find(path);
  auto* text = object ? object->GetComponent<qm::ui::Text>() : nullptr;
  if (!text) throw qm::MissingObjectError(root.Name() + " has no text at " + path);
  return *text;
}

qm::ui::Button& ButtonAt(qm::engine::GameObject& root, const std::string& path) {
  auto* object = root.Find(path);
  auto* button = object ? object->GetComponent<qm::ui::Button>() : nullptr;
  if (!button) throw qm::MissingObjectError(root.Name() + " has no button at " + path);
  return *button;
}

}  // namespace orvane

#include "sample_menu.h"

#include <utility>

#include "menu_template.h"
#include "platform/base/errors.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/templates.h"
#include "platform/ui/button.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/text.h"

namespace orvane {
namespace {

constexpr const char* kTemplate = "Orvane/Menu";

qm::ui::Text& TextAt(qm::engine::GameObject& root, const char* path) {
  auto* object = root.Find(path);
  auto* text = object ? object->GetComponent<qm::ui::Text>() : nullptr;
  if (!text) throw qm::MissingObjectError(std::string("the menu has no text at ") + path);
  return *text;
}

}  // namespace

SampleMenu& SampleMenu::Show() {
  // The module carries its own screen, so a newer package can change it.
  auto& templates = qm::engine::Templates::Current();
  if (!templates.Find(kTemplate)) {
    templates.Add(kTemplate,
                  qm::ui::TemplateLoader::Current().LoadText(MenuTemplateXml(), "orvane/menu.xml"));
  }
  return templates.Instantiate(kTemplate).AddComponent<SampleMenu>();
}

void SampleMenu::AddItem(const std::string& name, const std::string& label,
                         std::function<void()> action) {
  auto* item = Owner().Find("Templates/Item");
  auto* items = Owner().Find("Card/Items");
  if (!item || !items) throw qm::MissingObjectError("the menu has no item template");
  auto& button = qm::engine::Instantiate(*item, items);
  button.SetName(name);
  button.SetActive(true);
  TextAt(button, "Text").SetText(label);
  button.GetComponent<qm::ui::Button>()->OnClick().AddListener(std::move(action)).Detach();
}

void SampleMenu::SetStatus(const std::string& text) {
  TextAt(Owner(), "Card/Status").SetText(text);
}

void SampleMenu::SetBuild(const std::string& text) {
  TextAt(Owner(), "Card/Build").SetText(text);
}

void SampleMenu::SetTitle(const std::string& text) {
  TextAt(Owner(), "Card/Title").SetText(text);
}

}  // namespace orvane

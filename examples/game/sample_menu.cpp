/*
 * Fills a screen built from the menu template by looking up its nodes by path: items are copies of
 * "Templates/Item", and the text setters write to fixed nodes under "Card". A template that lacks
 * one of these nodes makes the call that needs it throw.
 */
#include "sample_menu.h"

#include <utility>

#include "menu_template.h"
#include "platform/base/errors.h"
#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"
#include "platform/engine/templates.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "screens.h"

namespace orvane {
namespace {

constexpr const char* kTemplate = "Orvane/Menu";

}  // namespace

// Makes a new screen on each call; the shop opens its own this way beside the menu.
SampleMenu& SampleMenu::Show() {
  // The module carries its own screen, so a newer package can change it.
  return InstantiateScreen(kTemplate, MenuTemplateXml(), "orvane/menu.xml")
      .AddComponent<SampleMenu>();
}

void SampleMenu::AddItem(const std::string& name, const std::string& label,
                         std::function<void()> action) {
  auto* item = Owner().Find("Templates/Item");
  auto* items = Owner().Find("Card/Items");
  // Checked before anything is copied, so a failure leaves no half-made button behind.
  if (!item || !items) throw qm::MissingObjectError("the menu has no item template");
  auto& button = qm::engine::Instantiate(*item, items);
  button.SetName(name);
  button.SetActive(true);
  TextAt(button, "Text").SetText(label);
  ButtonAt(button, "").OnClick().AddListener(std::move(action)).Detach();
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

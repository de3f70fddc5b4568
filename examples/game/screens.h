#pragma once

// What the sample game's own screens share. Each screen is a template that the module carries in
// its own text (so that a newer package can change it), made the first time the screen opens.
// The overlay screens (sign-in, mailbox) sit in one frame: a canvas over the menu and under the
// SDK's own windows, so that its login window and toasts show above them, a scrim, and a card
// that lays its parts out from the top. Main thread only.

#include <string>
#include <string_view>

#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace orvane {

// A fresh copy of the template `name`, read from `xml` (as the file `file`) the first time.
qm::engine::GameObject& InstantiateScreen(const std::string& name, std::string_view xml,
                                          const std::string& file);

// The overlay frame's template text: a root node called `name`, whose card holds `card` and
// whose inactive "Templates" node holds `templates` (the rows a screen copies).
std::string OverlayXml(std::string_view name, std::string_view card, std::string_view templates);

// Closes an open screen. It is renamed at once: the object goes at the end of the frame, and a
// new copy may open first.
void CloseScreen(qm::engine::GameObject& root);

// The text or button at `path` below `root` (`root` itself when empty); throws
// `qm::MissingObjectError` when there is none.
qm::ui::Text& TextAt(qm::engine::GameObject& root, const std::string& path);
qm::ui::Button& ButtonAt(qm::engine::GameObject& root, const std::string& path);

}  // namespace orvane

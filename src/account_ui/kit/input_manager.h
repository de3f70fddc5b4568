#pragma once

// A scene-wide placeholder that the game module may look up; it has no behaviour of its own.

#include <string_view>

#include "sdk_foundation/util/singleton.h"

namespace ZaraDuz::Util::UI {

class InputManager : public ZaraDuz::Singleton<InputManager> {
 public:
  static constexpr std::string_view kTypeName = "ZaraDuz.Util.UI.InputManager";
};

}  // namespace ZaraDuz::Util::UI

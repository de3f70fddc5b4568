#pragma once

// The server's switches for a distribution: whether login and new players are allowed, and the
// texts shown when not. Every key may be missing, none may be null. A plain record. Any thread.

#include <optional>
#include <string>

#include "platform/json/fields.h"

namespace Quillmarsh::Services::Core {

struct DistroSetting {
  bool AllowLogin = true;
  std::optional<std::string> LoginDenyMessage;
  bool AllowNewPlayer = true;
  std::optional<std::string> NewPlayerDenyMessage;

  static constexpr auto kFields =
      qm::json::Fields(
          qm::json::NotNull("allowLogin", &DistroSetting::AllowLogin),
          qm::json::NotNull("loginDenyMessage", &DistroSetting::LoginDenyMessage),
          qm::json::NotNull("allowNewPlayer", &DistroSetting::AllowNewPlayer),
          qm::json::NotNull("newPlayerDenyMessage", &DistroSetting::NewPlayerDenyMessage))
          .Named("Quillmarsh.Services.Core.DistroSetting");
};

}  // namespace Quillmarsh::Services::Core

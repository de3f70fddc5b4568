#include "launcher/hotfix/system_helper.h"

#include "platform/engine/engine.h"

namespace Builtin::Common::Util {

void SystemHelper::QuitApplication() {
  qm::engine::Engine::Current().RequestQuit();
}

}  // namespace Builtin::Common::Util

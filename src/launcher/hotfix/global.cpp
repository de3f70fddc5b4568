#include "launcher/hotfix/global.h"

#include "launcher/hotfix/hotfix_data.h"
#include "platform/base/runtime.h"

namespace Builtin::Runtime {

Global& Global::Current() {
  return qm::Slot<Global>();
}

}  // namespace Builtin::Runtime

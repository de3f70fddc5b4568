#include "launcher/states/fsm_state.h"

#include "launcher/loading/easy_language.h"
#include "launcher/loading/events.h"

namespace Builtin::Runtime::FsmNode {

void FsmState::SendProgress(std::string_view key, float fraction) {
  Events::UpdateProgress::Send(EasyLanguage::EasyTranslate(key), fraction);
}

}  // namespace Builtin::Runtime::FsmNode

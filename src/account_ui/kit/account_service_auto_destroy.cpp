#include "account_ui/kit/account_service_auto_destroy.h"

#include "platform/engine/game_object.h"
#include "platform/engine/handle.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

void AccountServiceAutoDestroy::OnTaken() {
  if (d_time < 0 || IsInvoking(kDestroyCall)) return;
  const qm::engine::Handle<AccountServiceAutoDestroy> self(this);
  Invoke(kDestroyCall, d_time, [self] {
    if (auto* component = self.TryGet()) component->DoDestory();
  });
}

void AccountServiceAutoDestroy::DoDestory() {
  Owner().Destroy();
}

void AccountServiceAutoDestroy::CancelDestroy() {
  CancelInvoke(kDestroyCall);
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI

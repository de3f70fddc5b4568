#include "account_ui/kit/simple_animator.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

void SimpleAnimator::OnEnabled() {
  isActive = true;
  if (!sprites.empty()) StartRoutine(Animator(), "Animator");
}

qm::engine::Routine SimpleAnimator::Animator() {
  // The interval is read once: a change takes effect at the next enable.
  const double wait = interval;
  std::size_t i = 0;
  while (true) {
    if (i >= sprites.size()) {
      if (isRepeat && isActive && !sprites.empty()) {
        i = 0;
      } else {
        co_return;
      }
    }
    if (auto* target = image.TryGet()) target->SetSprite(sprites[i]);
    co_await qm::engine::WaitSeconds{wait};
    ++i;
  }
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI

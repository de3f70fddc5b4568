#include "payments/real_name_state_manager.h"

#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"

RealNameStateManager& RealNameStateManager::Instance() {
  return qm::Runtime::Current().Get<RealNameStateManager>();
}

std::unique_ptr<RealNameStateManager> RealNameStateManager::MakeDefault(qm::Runtime&) {
  return std::unique_ptr<RealNameStateManager>(new RealNameStateManager());
}

void RealNameStateManager::SetCanPurchaseFunc(CanPurchaseFunc func) {
  std::lock_guard lock(mutex_);
  _canPurchaseFunc = std::move(func);
}

qm::Observable<CanPurchaseOutcome> RealNameStateManager::CanPurchase(double price) {
  CanPurchaseFunc check;
  {
    std::lock_guard lock(mutex_);
    check = _canPurchaseFunc;
  }
  // Called outside the lock: a check may install another one, or show UI that does.
  if (check) return check(price);
  qm::Log::Info(
      "This channel has not found any anti-addiction library implementation. If you confirm that "
      "this channel wants to completely remove the anti-addiction logic, please ignore this log.");
  CanPurchaseResult allowed;
  allowed.StatusCode = -1;
  return qm::Observables::Return(CanPurchaseOutcome::Ok(allowed));
}

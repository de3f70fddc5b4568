#pragma once

// Fills the payment feature's view of the accounts (`PaymentAccountsLink`) from the accounts
// module and the account UI: the signed-in user, its session and the per-game cache of the
// current state manager, every login result, the overlays and toasts under the accounts' UI
// parents, and the legacy error texts. The members read the current manager at each call, so a
// later accounts bootstrap is followed. Main thread; the composition root calls it once.

namespace qm::app {

void InstallPaymentAccountsLink();

}  // namespace qm::app

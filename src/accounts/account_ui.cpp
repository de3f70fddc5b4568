/*
 * Keeps the account UI in a slot of the current runtime, which getter and setter share; setting
 * null unregisters it.
 */
#include "accounts/account_ui.h"

#include "platform/base/runtime.h"

namespace Quillmarsh::Services::Accounts {
namespace {
struct AccountUiSlot {
  std::shared_ptr<IAccountUi> ui;
};
}  // namespace

std::shared_ptr<IAccountUi> GetAccountUi() {
  return qm::Runtime::Current().Get<AccountUiSlot>().ui;
}

void SetAccountUi(std::shared_ptr<IAccountUi> ui) {
  qm::Runtime::Current().Get<AccountUiSlot>().ui = std::move(ui);
}

}  // namespace Quillmarsh::Services::Accounts

/*
 * Loads the account windows' wording into the current localization through one call on a fixed
 * path.
 */
#include "account_ui/kit/account_ui_terms.h"

#include "platform/engine/localization.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

bool LoadAccountUiTerms() {
  return qm::engine::Localization::Current().LoadResourceTable(kAccountUiTermsPath);
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI

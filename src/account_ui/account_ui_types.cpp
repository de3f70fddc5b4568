#include "account_ui/account_ui_types.h"

#include "account_ui/account_sdk_ui_facade.h"
#include "account_ui/kit/account_ui_kit_types.h"
#include "account_ui/kit/account_ui_terms.h"
#include "account_ui/views/account_ui_view_types.h"
#include "platform/base/console.h"

namespace Quillmarsh::Services::Accounts {

void RegisterAccountUiTypes(qm::engine::TypeRegistry& registry) {
  Utils::UI::RegisterAccountUiKitTypes(registry);
  Sdk::UI::RegisterAccountUiViewTypes(registry);
  registry.Register<Sdk::AccountSdkUIFacade>("Quillmarsh.Services.Accounts.Sdk.AccountSdkUIFacade")
      .Message("ClickInfoBtn", &Sdk::AccountSdkUIFacade::ClickInfoBtn)
      .Message("ClickDataBtn", &Sdk::AccountSdkUIFacade::ClickDataBtn);
  if (!Utils::UI::LoadAccountUiTerms()) {
    qm::Log::Error(std::string("the account windows' terms are missing: ") +
                   Utils::UI::kAccountUiTermsPath);
  }
}

}  // namespace Quillmarsh::Services::Accounts

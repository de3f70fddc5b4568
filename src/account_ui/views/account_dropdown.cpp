/*
 * Fills a drop-down with the accounts used before and reports the chosen one to its owner. The
 * cache's list is the source: adding or removing an account edits that list in place, saves it and
 * rebuilds the options from it through `ViewLoadAccounts`. A successful login feeds the list
 * through `LoginResult`. An empty list is shown as one blank option, which the handlers treat as
 * no account.
 */
#include "account_ui/views/account_dropdown.h"

#include <algorithm>
#include <set>

#include "account_ui/kit/ui_util.h"
#include "account_ui/views/drop_down_item_remove.h"
#include "accounts/account_state_manager.h"
#include "accounts/regex_util.h"
#include "platform/base/errors.h"
#include "platform/ui/rect_transform.h"
#include "service_core/core/sdk_cache.h"

namespace Quillmarsh::Services::Accounts::Sdk::UI {

namespace {

// The cache stays owned by the core, so the pointer is fetched anew for each use and not stored.
// Null until the manager and its core exist.
Core::Libs::SdkCache* Cache() {
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->Core) return nullptr;
  return manager->Core->Cache().get();
}

}  // namespace

void AccountDropdown::InitView() {
  auto* control = Owner().GetComponent<qm::ui::Dropdown>();
  if (!control) throw qm::MissingObjectError("'" + Owner().Name() + "' has no drop-down");
  accountsDropdown = qm::engine::Handle<qm::ui::Dropdown>(control);
  const qm::engine::Handle<AccountDropdown> self(this);
  bindings_ += control->OnValueChanged().AddListener([self](int index) {
    if (auto* view = self.TryGet()) view->OnDropdownValueChanged(index);
  });
  ViewLoadAccounts();
  loginToken_ = SdkEvents::All().LoginResultAction.Add([self](const AccountResult& result) {
    if (auto* view = self.TryGet()) view->LoginResult(result);
  });
  if (auto* list = control->Template().TryGet()) {
    if (auto* button = list->Owner().Find("Viewport/Content/Item/Button")) {
      Utils::UI::UiUtil::GetOrAddComponent<DropDownItemRemove>(button->GetTransform())
          .SetDropDown(*control);
    }
  }
  BaseUIView::InitView();
}

// Moves a known account to the front instead of listing it twice: adding c to a, b, c gives c, a,
// b.
void AccountDropdown::AddAccounts(const std::string& account) {
  auto* cache = Cache();
  if (!cache) return;
  auto& accounts = cache->UsedAccounts();
  accounts.erase(std::remove(accounts.begin(), accounts.end(), account), accounts.end());
  accounts.insert(accounts.begin(), account);
  cache->SaveUsedAccounts();
  ViewLoadAccounts();
}

void AccountDropdown::RemoveAccount(const std::string& account) {
  auto* cache = Cache();
  if (!cache) return;
  auto& accounts = cache->UsedAccounts();
  accounts.erase(std::remove(accounts.begin(), accounts.end(), account), accounts.end());
  cache->SaveUsedAccounts();
  ViewLoadAccounts();
}

void AccountDropdown::ViewLoadAccounts() {
  auto* control = accountsDropdown.TryGet();
  if (!control) return;
  control->ClearOptions();
  std::vector<std::string> shown;
  std::set<std::string> seen;
  if (auto* cache = Cache()) {
    for (const auto& entry : cache->UsedAccounts()) {
      if (entry.empty()) continue;
      // A bare mainland number is listed with its country code.
      auto text = Utils::RegexUtil::IsChinaPhoneNumber(entry) ? "+86 " + entry : entry;
      // The filter sees the stored entry, without the country code added for display.
      if (FilterRules && !FilterRules(entry)) continue;
      // Duplicates are judged by the displayed text, so "138..." and "+86 138..." make one row, at
      // the place of the first.
      if (seen.insert(text).second) shown.push_back(std::move(text));
    }
  }
  if (shown.empty()) shown.emplace_back();
  std::vector<qm::ui::OptionData> options;
  options.reserve(shown.size());
  for (auto& text : shown)
    options.push_back({std::move(text), nullptr});
  const auto count = options.size();
  control->SetOptions(std::move(options));
  control->RefreshShownValue();
  if (auto* list = control->Template().TryGet()) {
    // The height follows the number of rows up to the maximum. The blank option counts, so there
    // is at least one row.
    list->SetSizeDelta({0, std::min(kItemHeight * static_cast<float>(count), kMaxListHeight)});
  }
}

// May be called before the view was initialised. Raises the control's change event for index 0,
// which also reaches `OnDropdownValueChanged`.
void AccountDropdown::InvokeFirstValue() {
  if (!hasInitView) InitView();
  auto* control = accountsDropdown.TryGet();
  if (!control || control->Options().empty()) return;
  control->OnValueChanged().Invoke(&control->Owner(), 0);
  const auto text = control->Options().front().text;
  if (OnValueChange && !text.empty()) OnValueChange(text);
}

void AccountDropdown::OnDropdownValueChanged(int index) {
  auto* control = accountsDropdown.TryGet();
  if (!control || index < 0 || index >= static_cast<int>(control->Options().size())) return;
  const auto text = control->Options()[static_cast<std::size_t>(index)].text;
  if (OnValueChange && !text.empty()) OnValueChange(text);
}

void AccountDropdown::OnSelect() {
  auto* control = accountsDropdown.TryGet();
  if (!control || control->Options().empty()) return;
  // The stored value may lie beyond a list that has shrunk: value 4 with three options gives 2.
  // The test for an empty list must come first, since `std::clamp` needs an upper bound not below
  // the lower one.
  const auto value =
      std::clamp(control->Value(), 0, static_cast<int>(control->Options().size()) - 1);
  const auto text = control->Options()[static_cast<std::size_t>(value)].text;
  // The blank entry of an empty list stands for no account: it leaves what was typed.
  if (text.empty()) return;
  // A set `OnSelectOption` takes over completely; the target field is then left alone.
  if (OnSelectOption) {
    OnSelectOption(text);
  } else if (auto* field = TargetInputField.TryGet()) {
    field->SetText(text);
  }
}

void AccountDropdown::LoginResult(const AccountResult& result) {
  if (!result || !result->IsOk()) return;
  const auto manager = AccountStateManager::Instance();
  if (!manager || !manager->State) return;
  // The account comes from the login state, not from the result, which just tells whether the
  // login succeeded.
  const auto account = manager->State->View.LastLoginAccount;
  if (!account.empty()) AddAccounts(account);
}

void AccountDropdown::OnDestroyed() {
  // The login action outlives this view, so the listener is taken off here.
  if (loginToken_) SdkEvents::All().LoginResultAction.Remove(*loginToken_);
  loginToken_.reset();
  BaseUIView::OnDestroyed();
}

}  // namespace Quillmarsh::Services::Accounts::Sdk::UI

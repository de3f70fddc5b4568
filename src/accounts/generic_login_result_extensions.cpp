/*
 * Turns a login result into what the player sees and a pair for the caller. Success ends in a
 * toast; a failure is tested against three error codes that open dialogs of their own, and
 * whatever they do not take falls through to a toast at the end. The reactivation request runs
 * from a dialog button's callback, and its outcome does not change the returned pair.
 */
#include "accounts/generic_login_result_extensions.h"

#include "accounts/account_ui_parents.h"
#include "accounts/cloud_save_ui_util.h"
#include "accounts/localization.h"
#include "platform/async/observable_sources.h"
#include "platform/async/observable_transforms.h"
#include "platform/base/console.h"

namespace Quillmarsh::Services::Accounts {
namespace {

using Utils::CommonUiUtil;

std::string Term(const std::string& key, const std::string& fallback) {
  return Localize::Localization::Instance().GetNetLocalization(key, fallback);
}

// Null details and an absent key both give nullopt, so callers need no check of their own.
std::optional<std::string> Detail(const Details& details, const std::string& key) {
  if (!details) return std::nullopt;
  const auto found = details->find(key);
  if (found == details->end()) return std::nullopt;
  return found->second;
}

}  // namespace

std::pair<bool, std::string> GenericLoginResultExtensions::ShowUINotification(
    const StateResult& result, const std::optional<std::string>& account) {
  auto& parents = Utils::AccountUiParents::Current();
  if (!result) throw qm::MissingObjectError("ShowUINotification: the result is null");
  if (result->IsOk()) {
    auto text = Term("cloudsave/login_success", "登录成功");
    Utils::Notices::Toast(text);
    return {true, text};
  }
  const auto& failure = result->Error();
  const auto description = failure.Description.value_or("");
  if (failure.Error == LoginErrorCode::PlayerHasBeenBanned) {
    std::string content = description;
    // A "reason" entry replaces the raw description: a non-empty "localizedDetail" is shown if
    // there is one, else the general ban term. Without "reason" the dialog shows the description
    // as it came.
    if (failure.Details && failure.Details->contains("reason")) {
      auto localized = Detail(failure.Details, "localizedDetail");
      content = localized && !localized->empty()
                    ? *localized
                    : Term("player_banned/account_desc_0", "检测到该账号有异常行为");
    }
    CommonUiUtil::ShowDialogWindow(parents.ShowLoadingTransformParent,
                                   Term("cloudsave/login_error", "登录失败"), content, nullptr,
                                   nullptr, CommonUiUtil::DialogOption::OnlyAgreeBtn);
    // The caller gets the raw description, which can differ from the content shown in the dialog.
    return {false, description};
  }
  if (failure.Error == LoginErrorCode::AccountDeactivating) {
    const auto token = Detail(failure.Details, "cancelDeactivationToken");
    // The token is captured by value, so the callback does not depend on the result still existing
    // when the button is pressed.
    auto reactivate = [token] {
      Utils::Notices::ShowLoading(3);
      auto manager = Sdk::AccountStateManager::Instance();
      if (!manager) return;
      UserAuthService::CancelDeactivationRequestArgs args;
      args.DeactivationToken = token;
      auto task = manager->Client->UserAuth->CancelDeactivationRequestAsync(std::move(args));
      // The success handler shows UI, which belongs to the main thread, so the answer is moved
      // there before it is handled.
      qm::Observables::FromTask(std::move(task))
          .ObserveOnMainThread()
          .Subscribe(
              [](const qm::Unit&) {
                Utils::Notices::HideLoading();
                Utils::Notices::Toast(
                    Term("account/account_deactivating_reactivated_success", "您的账号已激活成功"));
              },
              [](std::exception_ptr error) { qm::Log::Exception(error); })
          .Detach();
    };
    CommonUiUtil::ShowDialogWindow(
        parents.ShowLoadingTransformParent, Term("account/account_deactivating_title", "警告"),
        Term("account/account_deactivating_content",
             "该账号处于注销确认期，账号数据将在一段时间后被删除，您是否想要撤销注销申请并重新激活"
             "您的"
             "账户进行登录？\n\n注：自您提交注销申请之日起15天为注销确认期"),
        {Term("account/account_deactivating_reactivate", "重新激活账号"), reactivate},
        {Term("cloudsave/cancel", "取消"), nullptr});
    return {false, Term("cloudsave/login_error", "登录失败")};
  }
  // Without an account name there is nothing to hand to the registration view, so that case falls
  // through to the general toast below.
  if (failure.Error == LoginErrorCode::UserNotExists && account && !account->empty()) {
    CommonUiUtil::ShowDialogWindow(
        parents.ShowLoadingCloudSaveParent, Term("cloudsave/I_mul_tip6", "警告"),
        Term("cloudsave/not_fount_account", "该账号未注册，请注册后重新登录"), nullptr, nullptr,
        CommonUiUtil::DialogOption::OnlyAgreeBtn);
    Utils::CloudSaveUiUtil::OnSetRegisteViewAccountAction(*account);
    return {false, description};
  }
  auto text = Term("cloudsave/login_error", "登录失败");
  // With the default term and the description "timeout" the toast reads "登录失败: timeout"; an empty
  // description leaves the term alone, without a trailing colon.
  if (!description.empty()) text += ": " + description;
  Utils::Notices::Toast(text);
  return {false, text};
}

}  // namespace Quillmarsh::Services::Accounts

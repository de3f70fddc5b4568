/*
 * Passes each operation on to the one `PrivacyViewManager`. Only `Setup` adds behaviour: it turns
 * an exception of the consent step into a failed result.
 */
#include "consent/agreement_consent.h"

#include <exception>

#include "consent/privacy_view_manager.h"
#include "platform/base/console.h"

namespace Quillmarsh::Agreement::V1 {

using Privacy::PrivacyResult;
using Privacy::PrivacyViewManager;

qm::Task<PrivacyResult> Setup() {
  std::exception_ptr error;
  try {
    // Called inside the `try` as well, so a throw before the task exists is handled like one while
    // awaiting it.
    auto task = PrivacyViewManager::Instance().InitWithCommonHttpClient();
    co_return co_await task;
  } catch (...) {
    error = std::current_exception();
  }
  qm::Log::Exception(error, "AgreementSetup");
  std::string text = "unknown exception";
  try {
    // Rethrown to get at its type: a `std::runtime_error("timeout")` gives {false, "timeout"},
    // while a thrown int keeps "unknown exception".
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  co_return PrivacyResult{false, text};
}

void ShowPopWindow(int sortingOrder, std::function<void()> cb) {
  PrivacyViewManager::Instance().ShowPopWindow(sortingOrder, std::move(cb));
}

void SetRetryTimes(int times, std::function<void()> cb) {
  PrivacyViewManager::Instance().SetRetryTimes(times, std::move(cb));
}

std::optional<qm::json::Object> GetPrivacyJson() {
  return PrivacyViewManager::Instance().GetAssetJObject();
}

void IsNeedLoading(bool isNeedLoading) {
  PrivacyViewManager::Instance().IsNeedLoading(isNeedLoading);
}

void ShowPrivacyPage(int sortingOrder, std::function<void()> cb) {
  PrivacyViewManager::Instance().ShowPrivacyPage(sortingOrder, std::move(cb));
}

void SetHyperLinkColor(qm::ui::Color color) {
  PrivacyViewManager::Instance().SetHyperLinkColor(color);
}

}  // namespace Quillmarsh::Agreement::V1

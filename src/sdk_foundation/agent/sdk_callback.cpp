/*
 * Implements the hub's callback object: the `On*` methods hand what the agents report to the
 * matching event, and order queries go to a separate list of handlers that return a task. Pay
 * outcomes all meet in `OnPay`, which carries the state along, while restores have an event of
 * their own. The query list is guarded by a mutex that is held only to change, copy or test it,
 * never while a handler runs. The two consent-form hooks are optional functions, tested before
 * each call.
 */
#include "sdk_foundation/agent/sdk_callback.h"

#include "sdk_foundation/agent/base_account_agent.h"
#include "sdk_foundation/agent/base_ad_agent.h"
#include "sdk_foundation/agent/base_pay_agent.h"

namespace ZaraDuz::Agent {

// Each call gets a fresh id, since `std::function` objects cannot be compared. The same handler
// subscribed twice thus has two entries, and each token removes only its own.
qm::Subscription OrderQueryHandlers::Subscribe(Handler handler) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    id = state_->nextId++;
    state_->handlers.emplace_back(id, std::move(handler));
  }
  // The token holds the state weakly: it may outlive this object, and ending it then does nothing.
  return qm::Subscription([weak = std::weak_ptr<State>(state_), id] {
    auto state = weak.lock();
    if (!state) return;
    std::lock_guard lock(state->mutex);
    std::erase_if(state->handlers, [id](const auto& entry) { return entry.first == id; });
  });
}

// Runs the handlers on a copy of the list, outside the lock. The mutex is not recursive, so a
// handler that subscribes or ends a token would otherwise lock it twice on one thread. A handler
// removed after the copy was taken still runs this once.
std::optional<qm::Task<bool>> OrderQueryHandlers::Query(std::int64_t orderId) const {
  std::vector<Handler> snapshot;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& entry : state_->handlers)
      snapshot.push_back(entry.second);
  }
  std::optional<qm::Task<bool>> last;
  // Every handler is started, but each task replaces the one before: with handlers A, B and C the
  // caller gets C's task. If B throws, C does not run and the exception reaches the caller.
  for (const auto& handler : snapshot)
    last = handler(orderId);
  return last;
}

bool OrderQueryHandlers::Empty() const {
  std::lock_guard lock(state_->mutex);
  return state_->handlers.empty();
}

// The events take an `SdkAgent*`, so passing the agent on is an upcast. It needs the full agent
// classes, which is why this source includes their headers while the class header only declares
// them.
void SdkCallback::OnLogin(const std::string& paramLogin, BaseAccountAgent* agent) {
  onLogin.Raise(paramLogin, agent);
}
void SdkCallback::OnLoginFail(const SdkError& sdkError, BaseAccountAgent* agent) {
  onLoginFail.Raise(sdkError, agent);
}
void SdkCallback::OnLogout(BaseAccountAgent* agent) {
  onLogout.Raise(agent);
}
void SdkCallback::OnSwitchUser(const std::string& loginParam, BaseAccountAgent* agent) {
  onSwitchUser.Raise(loginParam, agent);
}
void SdkCallback::OnRecvRealName(const std::string& extra, BaseAccountAgent* agent) {
  onRecvRealName.Raise(extra, agent);
}
void SdkCallback::OnRealNameResult(const std::string& extra, const std::string& uid,
                                   BaseAccountAgent* agent) {
  onRealNameResult.Raise(extra, uid, agent);
}
void SdkCallback::OnAddition(const std::string& extra, BaseAccountAgent* agent) {
  onAddition.Raise(extra, agent);
}

// The single point where `onPay` is raised; the four methods below only choose the state. A
// cancelled payment, for example, arrives as `PayState::Cancel` through `OnPayCancel`. `paramPay`
// may be empty, so handlers must test it before reading the order.
void SdkCallback::OnPay(const std::optional<ParamPay>& paramPay, PayState payState,
                        BasePayAgent* agent) {
  onPay.Raise(paramPay, payState, agent);
}
void SdkCallback::OnPaySuccess(const std::optional<ParamPay>& paramPay, BasePayAgent* agent) {
  OnPay(paramPay, PayState::Success, agent);
}
void SdkCallback::OnPayFail(const std::optional<ParamPay>& paramPay, BasePayAgent* agent) {
  OnPay(paramPay, PayState::Fail, agent);
}
void SdkCallback::OnPayCancel(const std::optional<ParamPay>& paramPay, BasePayAgent* agent) {
  OnPay(paramPay, PayState::Cancel, agent);
}
void SdkCallback::OnPayUnknown(const std::optional<ParamPay>& paramPay, BasePayAgent* agent) {
  OnPay(paramPay, PayState::Unknown, agent);
}
std::optional<qm::Task<bool>> SdkCallback::QueryOrder(std::int64_t orderId) const {
  return onQueryOrder.Query(orderId);
}
// Does not raise `onPay`: a subscriber that must grant restored purchases too needs both events.
void SdkCallback::OnRestoreSuccess(const std::optional<ParamPay>& paramPay, BasePayAgent* agent) {
  onRestoreSuccess.Raise(paramPay, agent);
}

void SdkCallback::OnAdShow(const std::string& placeId, BaseAdAgent* agent) {
  onAdShow.Raise(placeId, agent);
}
void SdkCallback::OnAdClose(const std::string& placeId, BaseAdAgent* agent) {
  onAdClose.Raise(placeId, agent);
}
void SdkCallback::OnAdComplete(const std::string& placeId, BaseAdAgent* agent) {
  onAdComplete.Raise(placeId, agent);
}
void SdkCallback::OnAdClick(const std::string& placeId, BaseAdAgent* agent) {
  onAdClick.Raise(placeId, agent);
}

void SdkCallback::OnScreenShotNoPermission(const std::string& extra) {
  onScreenShotNoPermission.Raise(extra);
}
void SdkCallback::OnDetectScreenShot(const std::string& extra) {
  onDetectScreenShot.Raise(extra);
}
void SdkCallback::OnMediaChange(const std::string& extra) {
  onMediaChange.Raise(extra);
}
void SdkCallback::OnAudioFocus(const std::string& extra) {
  onAudioFocus.Raise(extra);
}
void SdkCallback::OnSdkAccountIsNull(const std::string& extra) {
  onSdkAccountIsNull.Raise(extra);
}
void SdkCallback::OnConfigurationChanged(const std::string& extra) {
  onConfigurationChanged.Raise(extra);
}
void SdkCallback::OnDLCQueryResult(const std::string& extra) {
  onDLCQueryResult.Raise(extra);
}
void SdkCallback::OnDLCPurchaseResult(const std::string& extra) {
  onDLCPurchaseResult.Raise(extra);
}
void SdkCallback::OnDisAgreePrivacy(const std::string& extra) {
  onDisAgreePrivacy.Raise(extra);
}
void SdkCallback::OnCancelUpdate(const std::string& extra) {
  onCancelUpdate.Raise(extra);
}

bool SdkCallback::IsUmpFormRequired() const {
  // Calling an empty `std::function` throws `std::bad_function_call`, hence the test.
  return isUmpFormRequired ? isUmpFormRequired() : false;
}
void SdkCallback::ShowUmpPrivacyForm() const {
  if (showUmpPrivacyForm) showUmpPrivacyForm();
}

}  // namespace ZaraDuz::Agent

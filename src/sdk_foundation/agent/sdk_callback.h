#pragma once

// The events through which the agent layer reports what the Android side answered: login,
// logout, user switch, real-name results, pay results and restores, screenshots, media and audio
// focus, configuration changes and a few channel ones; plus the order query that the pay flow
// installs and the two consent-form hooks. One exists per process, owned by the agent hub
// (`AgentHub::Instance().Callback()`).
//
// Any thread may subscribe or unsubscribe (tokens: a handler subscribed twice runs twice, and
// each token ends its own subscription). A raise runs the handlers of a snapshot in subscription
// order on the raising thread, nearly always the main thread; an exception of a handler reaches
// the raiser and the later handlers do not run. Raising without subscribers does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/base/event.h"
#include "sdk_foundation/agent/param_pay.h"

namespace ZaraDuz::Agent {

class SdkAgent;
class BaseAccountAgent;
class BasePayAgent;
class BaseAdAgent;

// The installed order queries: each call runs all of them and answers the last one's task.
class OrderQueryHandlers {
 public:
  using Handler = std::function<qm::Task<bool>(std::int64_t orderId)>;

  [[nodiscard]] qm::Subscription Subscribe(Handler handler);
  // None when no handler is installed.
  std::optional<qm::Task<bool>> Query(std::int64_t orderId) const;
  bool Empty() const;

 private:
  struct State {
    mutable std::mutex mutex;
    std::uint64_t nextId = 1;
    std::vector<std::pair<std::uint64_t, Handler>> handlers;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class SdkCallback {
 public:
  using Text = const std::string&;
  using Pay = const std::optional<ParamPay>&;

  qm::Event<Text, SdkAgent*> onLogin;
  qm::Event<const SdkError&, SdkAgent*> onLoginFail;
  qm::Event<SdkAgent*> onLogout;
  qm::Event<Text, SdkAgent*> onSwitchUser;
  qm::Event<Text, SdkAgent*> onRecvRealName;
  qm::Event<Text, Text, SdkAgent*> onRealNameResult;  // extra, uid, agent
  qm::Event<Text, SdkAgent*> onAddition;
  qm::Event<Pay, PayState, SdkAgent*> onPay;
  OrderQueryHandlers onQueryOrder;
  qm::Event<Pay, SdkAgent*> onRestoreSuccess;
  qm::Event<Text, SdkAgent*> onAdShow;  // place id, agent
  qm::Event<Text, SdkAgent*> onAdClose;
  qm::Event<Text, SdkAgent*> onAdComplete;
  qm::Event<Text, SdkAgent*> onAdClick;
  qm::Event<Text> onScreenShotNoPermission;
  qm::Event<Text> onDetectScreenShot;  // the screenshot's path
  qm::Event<Text> onMediaChange;       // the media URL
  qm::Event<Text> onAudioFocus;
  qm::Event<Text> onSdkAccountIsNull;  // the whole login message
  qm::Event<Text> onConfigurationChanged;
  qm::Event<Text> onDLCQueryResult;
  qm::Event<Text> onDLCPurchaseResult;
  qm::Event<Text> onDisAgreePrivacy;
  qm::Event<Text> onCancelUpdate;

  // Installed by the consent wrapper; false when none is.
  std::function<bool()> isUmpFormRequired;
  // Set by the game module; the ShangYou login runs it too.
  std::function<void()> showUmpPrivacyForm;

  void OnLogin(const std::string& paramLogin, BaseAccountAgent* agent);
  void OnLoginFail(const SdkError& sdkError, BaseAccountAgent* agent);
  void OnLogout(BaseAccountAgent* agent);
  void OnSwitchUser(const std::string& loginParam, BaseAccountAgent* agent);
  void OnRecvRealName(const std::string& extra, BaseAccountAgent* agent);
  void OnRealNameResult(const std::string& extra, const std::string& uid, BaseAccountAgent* agent);
  void OnAddition(const std::string& extra, BaseAccountAgent* agent);

  void OnPay(const std::optional<ParamPay>& paramPay, PayState payState, BasePayAgent* agent);
  void OnPaySuccess(const std::optional<ParamPay>& paramPay, BasePayAgent* agent);
  void OnPayFail(const std::optional<ParamPay>& paramPay, BasePayAgent* agent);
  void OnPayCancel(const std::optional<ParamPay>& paramPay, BasePayAgent* agent);
  void OnPayUnknown(const std::optional<ParamPay>& paramPay, BasePayAgent* agent);
  // The installed query's task, or none without a handler: no answer.
  std::optional<qm::Task<bool>> QueryOrder(std::int64_t orderId) const;
  void OnRestoreSuccess(const std::optional<ParamPay>& paramPay, BasePayAgent* agent);

  void OnAdShow(const std::string& placeId, BaseAdAgent* agent);
  void OnAdClose(const std::string& placeId, BaseAdAgent* agent);
  void OnAdComplete(const std::string& placeId, BaseAdAgent* agent);
  void OnAdClick(const std::string& placeId, BaseAdAgent* agent);

  void OnScreenShotNoPermission(const std::string& extra);
  void OnDetectScreenShot(const std::string& extra);
  void OnMediaChange(const std::string& extra);
  void OnAudioFocus(const std::string& extra);
  void OnSdkAccountIsNull(const std::string& extra);
  void OnConfigurationChanged(const std::string& extra);
  void OnDLCQueryResult(const std::string& extra);
  void OnDLCPurchaseResult(const std::string& extra);
  void OnDisAgreePrivacy(const std::string& extra);
  void OnCancelUpdate(const std::string& extra);

  bool IsUmpFormRequired() const;
  void ShowUmpPrivacyForm() const;
};

}  // namespace ZaraDuz::Agent

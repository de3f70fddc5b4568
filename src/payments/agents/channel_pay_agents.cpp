/*
 * Turns one table row per store channel into that channel's pre-pay data and order history
 * handling. The shared agent asks `Profile()` for its row on each call, then either builds the
 * channel's answer or hands over to the Android agent. A history request goes out as a Java call
 * and ends later, when `recvHistoryOrders` parses the answer and completes the task kept in
 * `recvHistoryOrderTask`. The 4399 agent adds a second deferred path: a pay success is stored, and
 * a later focus gain posts it to the main-thread queue for the hub's callback.
 */
#include "payments/agents/channel_pay_agents.h"

#include "platform/async/main_thread.h"
#include "platform/base/console.h"
#include "platform/engine/handle.h"
#include "platform/json/errors.h"
#include "platform/json/parser.h"
#include "platform/json/value.h"
#include "platform/json/writer.h"
#include "sdk_foundation/agent/agent_hub.h"

namespace ZaraDuz::Agent {

namespace {

using S = PrePaySource;

constexpr PrePayKey kBaiDu[] = {{"userId", S::UserId}};
constexpr PrePayKey kByteDance[] = {{"risk_control_info", S::JavaRiskControlInfo},
                                    {"sdk_open_id", S::UserId}};
// JSON keys are case-sensitive: this channel takes "userID" and "roleID" where KuaiShou takes
// "userId" and "roleId", so the spellings must not be unified.
constexpr PrePayKey k7723[] = {{"userID", S::UserId},     {"roleID", S::RoleId},
                               {"roleName", S::RoleName}, {"roleLevel", S::RoleLevel},
                               {"serverID", S::ServerId}, {"serverName", S::ServerName}};
constexpr PrePayKey kKuaiShou[] = {{"channelId", S::JavaChannelId}, {"userId", S::UserId},
                                   {"roleId", S::RoleId},           {"roleName", S::RoleName},
                                   {"roleLevel", S::RoleLevel},     {"serverId", S::ServerId},
                                   {"serverName", S::ServerName}};
constexpr PrePayKey kShangYou[] = {{"account", S::ThirdPartyUserId},
                                   {"third_account", S::UserId},
                                   {"role_id", S::RoleId},
                                   {"extra", S::JavaPrePayInfo}};
constexpr PrePayKey kUC[] = {{"accountId", S::UserId}};

// The `Profile()` overrides pick their rows by position, so a row inserted or moved here needs the
// indexes below changed with it. The name comments are not checked by anything. The spans point
// into the arrays above, which have static storage and so outlive every agent.
const ChannelPayProfile kProfiles[] = {
    /* BaiDu */ {kBaiDu, ChannelHistory::None, false},
    /* BiliBili */ {{}, ChannelHistory::ChannelOrderId, true},
    /* ByteDance */ {kByteDance, ChannelHistory::None, false},
    /* 4399 */ {{}, ChannelHistory::ChannelOrderId, true},
    /* 7723 */ {k7723, ChannelHistory::None, false},
    /* HuaWei */ {{}, ChannelHistory::AllFields, false},
    /* KuaiShou */ {kKuaiShou, ChannelHistory::None, false},
    /* ShangYou */ {kShangYou, ChannelHistory::ChannelOrderId, false},
    /* UC */ {kUC, ChannelHistory::None, false},
};

// A member's text; throws when the key is missing, since every named key must be present.
std::optional<std::string> Required(const qm::json::Value& element, const char* key) {
  const auto* member = element.Find(key);
  if (!member) throw qm::json::Error(std::string("history entry without \"") + key + "\"");
  // An empty result means the key is present but yields no text. That leaves the field unset and
  // does not reject the entry.
  return member->TextOrNull();
}

}  // namespace

const ChannelPayProfile& BaiDuPayAgent::Profile() const {
  return kProfiles[0];
}
const ChannelPayProfile& BiliBiliPayAgent::Profile() const {
  return kProfiles[1];
}
const ChannelPayProfile& ByteDancePayAgent::Profile() const {
  return kProfiles[2];
}
const ChannelPayProfile& Game4399PayAgent::Profile() const {
  return kProfiles[3];
}
const ChannelPayProfile& Game7723PayAgent::Profile() const {
  return kProfiles[4];
}
const ChannelPayProfile& HuaWeiPayAgent::Profile() const {
  return kProfiles[5];
}
const ChannelPayProfile& KuaiShouPayAgent::Profile() const {
  return kProfiles[6];
}
const ChannelPayProfile& ShangYouPayAgent::Profile() const {
  return kProfiles[7];
}
const ChannelPayProfile& UCPayAgent::Profile() const {
  return kProfiles[8];
}

std::optional<std::string> ChannelPayAgent::JavaText(const char* method) const {
  return Call<qm::java::JavaString>(method);
}

// `info` is used only when the row names no keys, as for BiliBili, 4399 and HuaWei, and then goes
// to the base agent unchanged. Otherwise the values are read at call time and the returned task is
// already complete. For UC the extra holds one member, "accountId", with the player's `UserId`.
qm::Task<PrePayResult> ChannelPayAgent::callPrePayInfo(PrePayExtraInfo info) {
  const auto& keys = Profile().prePay;
  if (keys.empty()) return AndroidPayAgent::callPrePayInfo(std::move(info));
  const auto& user = Hub().userInfo;
  qm::json::Object extra;
  for (const auto& [key, source] : keys) {
    std::optional<std::string> value;
    switch (source) {
      case S::UserId:
        value = user.UserId;
        break;
      case S::ThirdPartyUserId:
        value = user.ThirdPartyUserId;
        break;
      case S::RoleId:
        value = user.RoleId;
        break;
      case S::RoleName:
        value = user.RoleName;
        break;
      case S::RoleLevel:
        value = user.RoleLevel;
        break;
      case S::ServerId:
        value = user.ServerId;
        break;
      case S::ServerName:
        value = user.ServerName;
        break;
      // The Java sources are called only when a row names them, so a channel without that key
      // never makes the call.
      case S::JavaRiskControlInfo:
        value = JavaText("getRiskControlInfo");
        break;
      case S::JavaChannelId:
        value = JavaText("callGetChannelId");
        break;
      case S::JavaPrePayInfo:
        value = JavaText("callGetPrePayInfo");
        break;
    }
    // A source without a value still gets its key, with a default `Value`, so the set of keys sent
    // for a channel does not depend on what is known about the player.
    extra.Set(key, value ? qm::json::Value(*value) : qm::json::Value());
  }
  return qm::Task<PrePayResult>::FromResult(
      {.Extra = qm::json::Write(qm::json::Value(std::move(extra)), qm::json::Format::Indented),
       .PayWayOptionType = PayWayOptionType::Select});
}

qm::Task<std::vector<ParamPay>> ChannelPayAgent::callGetHistoryOrders(std::string extra) {
  if (Profile().history == ChannelHistory::None) {
    return AndroidPayAgent::callGetHistoryOrders(std::move(extra));
  }
  if (Profile().logsHistoryRequest) qm::Log::Info("get history orders");
  Call("callGetHistoryOrders", extra);
  // `emplace` replaces the source of any earlier request, so an answer completes the latest
  // request only.
  recvHistoryOrderTask.emplace();
  return recvHistoryOrderTask->Task();
}

// The list is built locally and stored only once every entry has been read, so one bad entry
// rejects the whole answer and leaves `resultOrderList` as it was. For 4399,
// `[{"orderId":"A1","productId":"p1"},{"orderId":"A2"}]` throws at the second entry, and "A1" is
// not kept either. An empty array is a valid answer and completes the request with no orders.
void ChannelPayAgent::recvHistoryOrders(const std::string& orderList) {
  if (Profile().history == ChannelHistory::None) return;
  std::vector<ParamPay> list;
  try {
    const auto value = qm::json::Parse(orderList);
    if (!value.IsArray()) throw qm::json::Error("history must be a JSON array");
    for (const auto& element : value.AsArray()) {
      if (!element.IsObject()) throw qm::json::Error("a history entry must be an object");
      ParamPay pay;
      if (Profile().history == ChannelHistory::AllFields) {
        pay.orderId = Required(element, "orderId");
        pay.productId = Required(element, "productId");
        pay.purchaseToken = Required(element, "purchaseToken");
        pay.channelOrderId = Required(element, "channelOrderId");
        pay.extra = pay.purchaseToken;
      } else {
        // The channel's "orderId" is its own number, so `{"orderId":"A1","productId":"p1"}` gives
        // `channelOrderId` "A1" and leaves `orderId` unset.
        pay.channelOrderId = Required(element, "orderId");
        pay.productId = Required(element, "productId");
      }
      list.push_back(std::move(pay));
    }
  } catch (const std::exception& e) {
    // The request stays pending; the caller limits its own wait.
    qm::Log::Error(std::string("recvHistoryOrders: ") + e.what());
    return;
  }
  resultOrderList = std::move(list);
  // An answer that no request is waiting for, or a second one for the same request, only refreshes
  // `resultOrderList`.
  if (recvHistoryOrderTask && !recvHistoryOrderTask->IsDone()) {
    recvHistoryOrderTask->TrySetResult(resultOrderList);
  }
}

// ---- 4399.

void Game4399PayAgent::recvPaySuccess(const std::string& arg) {
  // When the argument converts to no record, a default `ParamPay` is held in its place, so the
  // next focus gain still raises a success.
  CheckFocus(ConvertArgToPurchaseInfo(arg).value_or(ParamPay{}));
}

void Game4399PayAgent::CheckFocus(const ParamPay& paramPay) {
  // Only the latest held success is delivered; an earlier one is never raised.
  recvPaySuccessTask = paramPay;
}

void Game4399PayAgent::OnFocus(bool focused) {
  if (!focused || !recvPaySuccessTask) return;
  auto record = std::move(*recvPaySuccessTask);
  // Moving out of the record leaves the optional engaged. Without this reset, the next focus gain
  // would deliver the same success again.
  recvPaySuccessTask.reset();
  // Raised after the focus handler has returned, on the main thread.
  qm::MainThreadQueue::Current().Post([self = qm::engine::Handle<Game4399PayAgent>(this), record] {
    // The lambda owns a copy of the record and reaches the agent through a handle, so if the agent
    // can no longer be obtained when the queue runs, nothing is raised.
    if (auto* agent = self.TryGet()) agent->Hub().Callback().OnPaySuccess(record, agent);
  });
}

void Game4399PayAgent::callShowHistoryOrder(const std::vector<std::string>& records) {
  ShowPurchaseRecords(records);
}

void Game4399PayAgent::recvProductInfoFail(const std::string& arg) {
  qm::Log::Error("recvConfirmMissingOrderFailed: " + arg);
}

void Game4399PayAgent::callConsumeAllOrders() {
  Call("callConsumeAllOrders");
}

void Game4399PayAgent::recvLoopOrder(const std::string& thirdOrderId) {
  Call("callLoopOrder", thirdOrderId);
}

void ShowPurchaseRecords(const std::vector<std::string>& records) {
  auto& bridge = qm::java::JavaBridge::Current();
  // Handles are owned values: they are released when they leave this scope, also on a throw.
  const auto activity = bridge.CurrentActivity();
  const auto viewer = bridge.FindClass("com.quillmarshsdk.purchaserecorder.PurchaseManager");
  bridge.CallStatic<void>(viewer, "showInfos", activity, records);
}

}  // namespace ZaraDuz::Agent

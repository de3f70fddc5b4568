#pragma once

// The pay agents of the Chinese app-store channels. Each keeps the Android agent's forwarding
// and adds what its channel needs, as a row of one table: the user and role data that the
// pre-pay hands to the payment service (keys spelt as the channel spells them), and whether and
// how the channel's order history is read. 4399 adds its own steps: a pay success is held until
// the application regains focus, its records viewer, order consumption and loop orders.
//
// Main thread: the payment feature calls these agents there, and the Java answers and focus
// changes arrive there.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "sdk_foundation/agent/android_agents.h"

namespace ZaraDuz::Agent {

// Where a pre-pay value comes from: the hub's player record, or a Java call returning text.
enum class PrePaySource {
  UserId,
  ThirdPartyUserId,
  RoleId,
  RoleName,
  RoleLevel,
  ServerId,
  ServerName,
  JavaRiskControlInfo,  // "getRiskControlInfo"
  JavaChannelId,        // "callGetChannelId"
  JavaPrePayInfo,       // "callGetPrePayInfo"
};

struct PrePayKey {
  const char* key;
  PrePaySource source;
};

// How a history element becomes a `ParamPay`.
enum class ChannelHistory {
  None,
  ChannelOrderId,  // "orderId" -> `channelOrderId`, "productId" -> `productId`
  AllFields,       // all five fields; "purchaseToken" also as `extra`
};

struct ChannelPayProfile {
  // Empty: the base pre-pay (no extra).
  std::span<const PrePayKey> prePay;
  ChannelHistory history = ChannelHistory::None;
  bool logsHistoryRequest = false;
};

class ChannelPayAgent : public AndroidPayAgent {
 public:
  qm::Task<PrePayResult> callPrePayInfo(PrePayExtraInfo info) override;
  qm::Task<std::vector<ParamPay>> callGetHistoryOrders(std::string extra) override;
  void recvHistoryOrders(const std::string& orderList) override;

  // The channel's row of the table.
  virtual const ChannelPayProfile& Profile() const = 0;

 protected:
  // A Java call without arguments that returns text; none when not linked.
  std::optional<std::string> JavaText(const char* method) const;

  std::optional<qm::TaskCompletionSource<std::vector<ParamPay>>> recvHistoryOrderTask;
  std::vector<ParamPay> resultOrderList;
};

#define QM_CHANNEL_PAY_AGENT(Name)                     \
  class Name : public ChannelPayAgent {                \
   public:                                             \
    const ChannelPayProfile& Profile() const override; \
  }

QM_CHANNEL_PAY_AGENT(BaiDuPayAgent);
QM_CHANNEL_PAY_AGENT(BiliBiliPayAgent);
QM_CHANNEL_PAY_AGENT(Game7723PayAgent);
QM_CHANNEL_PAY_AGENT(HuaWeiPayAgent);
QM_CHANNEL_PAY_AGENT(UCPayAgent);
#undef QM_CHANNEL_PAY_AGENT

class ByteDancePayAgent : public ChannelPayAgent {
 public:
  const ChannelPayProfile& Profile() const override;
  std::optional<std::string> getRiskControlInfo() const { return JavaText("getRiskControlInfo"); }
};

class KuaiShouPayAgent : public ChannelPayAgent {
 public:
  const ChannelPayProfile& Profile() const override;
  std::optional<std::string> callGetChannelId() const { return JavaText("callGetChannelId"); }
};

class ShangYouPayAgent : public ChannelPayAgent {
 public:
  const ChannelPayProfile& Profile() const override;
  std::optional<std::string> callGetPrePayInfo() const { return JavaText("callGetPrePayInfo"); }
};

class Game4399PayAgent : public ChannelPayAgent {
 public:
  const ChannelPayProfile& Profile() const override;

  // Held until the application regains focus; a later success replaces a held one.
  void recvPaySuccess(const std::string& arg) override;
  void CheckFocus(const ParamPay& paramPay);
  void callShowHistoryOrder(const std::vector<std::string>& records) override;
  void recvProductInfoFail(const std::string& arg) override;
  void callConsumeAllOrders() override;
  void recvLoopOrder(const std::string& thirdOrderId);

  void OnFocus(bool focused) override;

 private:
  std::optional<ParamPay> recvPaySuccessTask;
};

// Shows purchase record lines in the company's Java viewer, with the current activity. The Java
// handles are released whatever the call does; its failure reaches the caller.
void ShowPurchaseRecords(const std::vector<std::string>& records);

}  // namespace ZaraDuz::Agent

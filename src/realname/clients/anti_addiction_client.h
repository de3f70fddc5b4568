#pragma once

// Applies the minors' limits to the signed-in account once its identity is known. At login it
// installs the anti-addiction policy of the login type, opens a play record, asks whether the
// player may play now, shows the play-limit dialog when the policy says so and starts the poller.
// It is also the purchase gate: making it installs `CanPurchaseWithUI` into the payments gate.
//
// Make it with `Create` and keep the `shared_ptr`; the gate and the poller hold it weakly, so a
// released client refuses purchases with 1016. Main thread; results are emitted there.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "payments/real_name_state_manager.h"
#include "platform/async/observable.h"
#include "platform/time/date_time.h"
#include "realname/core/policy_interfaces.h"
#include "realname/core/real_name_client_base.h"

namespace Quillmarsh::RealName::Client {

class RealNameClient;

class AntiAddictionClient : public AntiAddictionClientBase {
 public:
  static std::shared_ptr<AntiAddictionClient> Create(
      const std::shared_ptr<RealNameClient>& realNameClient);

  qm::Observable<Model::CheckAntiAddictionStatus::Base> CheckStatus(
      const qm::DateTimeOffset& serverTime);
  // `price` in fen. A refusal also opens the notice dialog.
  qm::Observable<CanPurchaseOutcome> CanPurchaseWithUI(double price);
  qm::Observable<CanPurchaseOutcome> CanPurchase(double price);
  qm::Observable<Model::CheckCanPlay::Base> CanPlayNoStrict(
      const std::shared_ptr<RealNameClient>& realNameClient);
  qm::Observable<Model::UploadPurchasedAmount::Base> UploadPurchasedAmountObservable(
      const std::shared_ptr<RealNameClient>& realNameClient, std::int64_t amount);
  qm::Observable<Model::CheckCanPlay::Base> CanPlay(
      const std::shared_ptr<RealNameClient>& realNameClient,
      const std::shared_ptr<AntiAddictionClient>& antiAddictionClient);

  // What the check, the poller and the policies use.
  void SetAntiAddictionPolicy(std::shared_ptr<AntiAddictionPolicy::AntiAddictionPolicy> policy,
                              bool isForce, const std::optional<std::string>& url);
  void StartNewPlayTimeRecord(std::int64_t startTime);
  void UpdateGameTimeCache();
  void RemoveTargetStartTimeGameTimeCache(std::int64_t targetStartTime);
  void UploadGameTime(const std::shared_ptr<RealNameClient>& realNameClient);
  void HeartBeat();
  qm::Observable<Model::CheckCanPlay::Base> CanPlayCallFromLogin(
      const std::shared_ptr<RealNameClient>& realNameClient);
  // The poller's check: the dialog when the policy asks, never the poller.
  qm::Observable<Model::CheckCanPlay::Base> CanPlayWithUI(
      const std::shared_ptr<RealNameClient>& realNameClient,
      const std::shared_ptr<AntiAddictionClient>& antiAddictionClient);
  qm::Observable<Model::GetGameTime::Base> GetGameTimeObservable(
      const std::shared_ptr<RealNameClient>& realNameClient);
  std::int64_t GetCaculatedDayGameTime() override;
  void UploadLoginInfo(const std::shared_ptr<RealNameClient>& realNameClient);
  void AdditionalOperations();
  // The clock-jump repair: the record that started at `StartUnixTime` is replaced by one that
  // starts at `newStart`; its reported seconds carry over and the real-time start stays.
  void RepairPlayTimeRecord(std::int64_t newStart);

  std::shared_ptr<AntiAddictionPolicy::AntiAddictionPolicy> CurrenAntiAddictionPolicy;
  std::int64_t StartUnixTime = 0;
  float StartRealtimeSinceStartup = 0;
  std::int64_t GetGameTimeFromServer = 0;

  // Use `Create`.
  explicit AntiAddictionClient(std::shared_ptr<RealNameClient> realNameClient);

 private:
  std::shared_ptr<AntiAddictionClient> Self();
  std::string Uid() const;
  // The dialog for a record that asks for it, then the poller when `withPoller` and asked.
  void React(const Model::CheckCanPlay::Base& outcome, bool withPoller);

  std::weak_ptr<RealNameClient> _realNameClient;
};

}  // namespace Quillmarsh::RealName::Client

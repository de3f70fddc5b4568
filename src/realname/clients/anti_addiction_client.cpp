/*
 * Puts the play limits to work for the signed-in account: calls check that a policy and a
 * real-name client are there, then hand the question to `CurrenAntiAddictionPolicy`. `CheckStatus`
 * is the login path, and its order matters: install the policy, test the verification, report the
 * login, open the play record, fetch the play time, ask for the verdict. `React` turns a verdict
 * into a dialog and, if allowed, starts the poller, which later calls back for checks, record
 * updates, reports and heartbeats. `StartUnixTime` names the open play record for the updates and
 * for the clock repair. A missing policy or client gives a not-verified result, zero or no action.
 */
#include "realname/clients/anti_addiction_client.h"

#include <chrono>

#include "platform/async/main_thread.h"
#include "platform/async/observable_sources.h"
#include "platform/base/console.h"
#include "platform/engine/engine.h"
#include "platform/text/format.h"
#include "realname/clients/anti_addiction_poller.h"
#include "realname/clients/real_name_client.h"
#include "realname/core/observable_result.h"
#include "realname/core/play_time_reports.h"
#include "realname/core/real_name_config_manager.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/real_name_failure.h"
#include "realname/core/real_name_ui.h"
#include "realname/core/server_time_poller.h"
#include "realname/core/signed_in_account.h"
#include "service_core/core_facade/native_adapter.h"

namespace Quillmarsh::RealName::Client {

namespace {

using CanPlayOutcome = Model::CheckCanPlay::Base;
using StatusOutcome = Model::CheckAntiAddictionStatus::Base;
using Model::RealNameFailure;

std::string Flag(bool value) {
  return value ? "True" : "False";
}

Model::RealNameError NotVerified() {
  return RealNameFailure::NotVerified();
}

// The strict setting is read on each call and shapes the refusal, so a change of configuration
// shows in the next answer.
CanPlayOutcome NotVerifiedCanPlay() {
  return CanPlayOutcome::Err(RealNameFailure::NotVerifiedToPlay(
      Config::RealNameConfigManager::Instance().IsStrictAntiAddictionEnabled()));
}

StatusOutcome Passed(const char* raw) {
  Model::CheckAntiAddictionStatusResult result;
  result.RawMessage = raw;
  result.LocalizationMessage =
      RealNameFailure::Localize("realname/anti_addiction_pass", "防沉迷检查通过");
  return StatusOutcome::Ok(std::move(result));
}

// The view is a replaceable callback. With none installed the call logs and returns, so the
// verdict still reaches its subscriber; a missing message is shown as an empty text.
void ShowDialog(const std::optional<std::string>& message, bool justNotice) {
  auto& show = Utils::RealNameViews::Current().ShowPlayLimitDialog;
  if (!show) {
    qm::Log::Error("[MT] The play-limit dialog is not installed");
    return;
  }
  show({message.value_or(""), justNotice});
}

// Narrowed to float like `StartRealtimeSinceStartup`, which the poller subtracts from its own
// reading of the same engine clock.
float RealTime() {
  return static_cast<float>(qm::engine::Engine::Current().RealTime());
}

// A failed write of a play record (a full disk) is logged and play goes on; a policy without play
// records still fails the call.
template <class Write>
void KeepPlayRecord(Write&& write) {
  try {
    write();
  } catch (const qm::NotImplementedError&) {
    // This handler has to stand before the catch-all, which would otherwise log this error and let
    // the call go on.
    throw;
  } catch (...) {
    qm::Log::Exception(std::current_exception(), "[MT] Save play record failed");
  }
}

// Whole Unix seconds, the unit of `StartUnixTime`, so the two can be passed together as the ends
// of a play record.
std::int64_t ServerNow() {
  return Utils::ServerTimePoller::Instance().GetCurrentTime().ToUnixSeconds();
}

}  // namespace

std::shared_ptr<AntiAddictionClient> AntiAddictionClient::Create(
    const std::shared_ptr<RealNameClient>& realNameClient) {
  auto client = std::make_shared<AntiAddictionClient>(realNameClient);
  // The gate's function outlives this call. A strong capture would keep the client alive for as
  // long as the function stays installed.
  const std::weak_ptr<AntiAddictionClient> weak = client;
  RealNameStateManager::Instance().SetCanPurchaseFunc([weak](double price) {
    if (auto alive = weak.lock()) return alive->CanPurchaseWithUI(price);
    return qm::Observables::Return(CanPurchaseOutcome::Err(NotVerified().As<CanPurchaseError>()));
  });
  return client;
}

AntiAddictionClient::AntiAddictionClient(std::shared_ptr<RealNameClient> realNameClient)
    : _realNameClient(std::move(realNameClient)) {}

// Needs a client already owned by a `shared_ptr`; otherwise `shared_from_this` throws
// `std::bad_weak_ptr`. That also rules it out in the constructor.
std::shared_ptr<AntiAddictionClient> AntiAddictionClient::Self() {
  return std::static_pointer_cast<AntiAddictionClient>(shared_from_this());
}

// Comes from the real-name info, while the heartbeat and the day's figure take the uid of
// `SignedInAccount`. Empty when the real-name client is gone or has no info.
std::string AntiAddictionClient::Uid() const {
  auto client = _realNameClient.lock();
  const auto info = client ? client->GetCurrentRealNameInfo() : std::nullopt;
  return info ? info->Uid : std::string();
}

// The policy, the login report and the play record are dealt with before this returns; the play
// time and the verdict arrive through the returned observable. A play time that can't be fetched
// doesn't fail the check, it counts as 0.
qm::Observable<StatusOutcome> AntiAddictionClient::CheckStatus(
    const qm::DateTimeOffset& serverTime) {
  qm::Log::Info("[MT] Check RealName Success Start Detect AntiAddiction");
  auto& config = Config::RealNameConfigManager::Instance();
  auto realNameClient = _realNameClient.lock();
  if (!config.IsAntiAddictionEnabled()) {
    // Comes first because this step and the policy installed below both call `SwitchGatewayUrl` on
    // the same real-name client: the no-limit policy then has the last word on the gateway.
    AdditionalOperations();
    Utils::AntiAddictionPoller::Instance().PausePolling();
    qm::Log::Info(
        "[MT] AntiAddiction Is Not Open,Default Pass AntiAddiction Detect,Set AntiAddiction Policy "
        "With NoLimit");
    SetAntiAddictionPolicy(config.MakeNoLimitAntiAddictionPolicy(), false, std::nullopt);
    return qm::Observables::Return(
        Passed("AntiAddiction Is Not Open,Default Pass AntiAddiction Detect"));
  }
  // Installed before the verification is tested, so an unverified account has a policy too:
  // `CanPurchase` doesn't look at `IsVerified` and leaves the decision to the policy.
  SetAntiAddictionPolicy(config.GetAntiAddictionPolicy(Utils::SignedInAccount::LoginBy()), false,
                         std::nullopt);
  if (!realNameClient || !realNameClient->IsVerified()) {
    return qm::Observables::Return(
        StatusOutcome::Err(NotVerified().As<Model::CheckAntiAddictionStatusError>()));
  }
  UploadLoginInfo(realNameClient);
  StartNewPlayTimeRecord(serverTime.ToUnixSeconds());
  const std::weak_ptr<AntiAddictionClient> weak = Self();
  const std::weak_ptr<RealNameClient> weakRealName = realNameClient;
  // The check's replies act (dialogs, the poller, the day's figure) only for the session that
  // asked.
  const auto session = Utils::SignedInAccount::Session();
  // Login waits at most three seconds for the play time. A timeout or another exception becomes an
  // Ok with default figures, so the verdict is still asked for; the log line says timeout in
  // either case.
  auto gameTime = Utils::RecoverAsResult<Model::GetGameTime::Base>(
      GetGameTimeObservable(realNameClient)
          .ObserveOnMainThread()
          .Timeout(std::chrono::seconds(3))
          .Take(1),
      [](std::exception_ptr) {
        qm::Log::Info("[MT] CheckStatus Get Game Time Timeout");
        return Model::GetGameTime::Base::Ok(Model::GetGameTimeResult{});
      });
  auto ownedGameTime = qm::OwnedBy(session, "the minors' check's play time", std::move(gameTime));
  return ownedGameTime.SelectMany(
      [weak, weakRealName, session](const Model::GetGameTime::Base& time) {
        // The reply may come after the clients are released. The weak captures allow that, and the
        // check then ends as not verified.
        auto self = weak.lock();
        auto realName = weakRealName.lock();
        if (!self || !realName) {
          return qm::Observables::Return(
              StatusOutcome::Err(NotVerified().As<Model::CheckAntiAddictionStatusError>()));
        }
        // Stored before the verdict is asked for, because the policy gets this client and can read
        // the figure through `GetCaculatedDayGameTime`. A failed result stores 0, so an earlier
        // login's figure doesn't linger.
        self->GetGameTimeFromServer = time.IsOk() ? time.Data().Time : 0;
        qm::Log::Info(time.IsOk() ? "[MT] Get Game Time Success" : "[MT] Get Game Time Fail");
        auto canPlay = self->CanPlayCallFromLogin(realName).ObserveOnMainThread().Take(1);
        // The session is applied a second time because it can end between the play-time reply and
        // this one.
        return qm::OwnedBy(session, "the minors' check's answer", std::move(canPlay))
            .Select([weak](const CanPlayOutcome& outcome) {
              // True lets the login verdict start the poller. That holds for a refusal as well, if
              // its `NeedAntiAddictionPoller` is set.
              if (auto alive = weak.lock()) alive->React(outcome, true);
              if (outcome.IsOk()) return Passed("AntiAddiction Check Success");
              return StatusOutcome::Err(static_cast<const Model::RealNameError&>(outcome.Error())
                                            .As<Model::CheckAntiAddictionStatusError>());
            });
      });
}

// A permission and a refusal carry the same fields in different types, so each branch reads its
// own and both meet at `needPoller`. For example, an Ok with the pop-up flag false and the poller
// flag true opens no dialog, and with `withPoller` true it starts a check every 30 seconds.
void AntiAddictionClient::React(const CanPlayOutcome& outcome, bool withPoller) {
  bool needPoller = false;
  if (outcome.IsOk()) {
    const auto& result = outcome.Data();
    if (result.NeedShowAntiAddictionPopUp) {
      ShowDialog(result.LocalizationMessage, result.JustNotice);
      qm::Log::Info("[MT] Can play,Show AntiAddiction Dialog,JustNotice：" +
                    Flag(result.JustNotice));
    }
    needPoller = result.NeedAntiAddictionPoller;
  } else {
    const auto& error = outcome.Error();
    if (error.NeedShowAntiAddictionPopUp) {
      ShowDialog(error.LocalizationMessage, error.JustNotice);
      qm::Log::Info("[MT] Can not play,Show AntiAddiction Dialog,JustNotice：" +
                    Flag(error.JustNotice));
    }
    needPoller = error.NeedAntiAddictionPoller;
  }
  if (withPoller && needPoller) {
    qm::Log::Info("[MT] Start Polling AntiAddiction Status ");
    Utils::AntiAddictionPoller::Instance().StartPolling(_realNameClient.lock(), Self(), 30);
  }
}

qm::Observable<CanPurchaseOutcome> AntiAddictionClient::CanPurchaseWithUI(double price) {
  // The refusal's dialog is for the player who asked; the answer itself goes to the purchase.
  const auto session = Utils::SignedInAccount::Session();
  return CanPurchase(price).Select([session](const CanPurchaseOutcome& outcome) {
    if (!outcome.IsOk()) {
      const auto message = outcome.Error().LocalizationMessage;
      // Nothing above moves the reply to the main thread, so the dialog is posted there. The
      // session is tested when the post runs, since a logout can come in between, and the message
      // is captured by value because `outcome` may be gone by then.
      qm::PostToMainThread([message, session] {
        if (session.IsCurrent()) {
          ShowDialog(message, true);
        } else {
          qm::Log::Info("[MT] A purchase refusal came for a session that has ended: no dialog");
        }
      });
      qm::Log::Info("[MT] Can not purchase,Show");
    }
    return outcome;
  });
}

qm::Observable<CanPurchaseOutcome> AntiAddictionClient::CanPurchase(double price) {
  auto realNameClient = _realNameClient.lock();
  // Until a policy is installed, as `CheckStatus` does, a purchase is refused as not verified.
  if (!CurrenAntiAddictionPolicy || !realNameClient) {
    return qm::Observables::Return(CanPurchaseOutcome::Err(NotVerified().As<CanPurchaseError>()));
  }
  return CurrenAntiAddictionPolicy->CanPurchase(price, *realNameClient);
}

qm::Observable<CanPlayOutcome> AntiAddictionClient::CanPlayNoStrict(
    const std::shared_ptr<RealNameClient>& realNameClient) {
  // Unlike `CanPlay`, this tests `IsVerified` itself before the policy is asked, and its answer
  // may also start the poller.
  if (!realNameClient || !realNameClient->IsVerified() || !CurrenAntiAddictionPolicy) {
    return qm::Observables::Return(NotVerifiedCanPlay());
  }
  const std::weak_ptr<AntiAddictionClient> weak = Self();
  auto canPlay =
      CurrenAntiAddictionPolicy->CanPlayNoStrict(*realNameClient, *this).ObserveOnMainThread();
  return qm::OwnedBy(Utils::SignedInAccount::Session(), "a minors' check's answer",
                     std::move(canPlay))
      .Select([weak](const CanPlayOutcome& outcome) {
        if (auto alive = weak.lock()) alive->React(outcome, true);
        return outcome;
      });
}

qm::Observable<Model::UploadPurchasedAmount::Base>
AntiAddictionClient::UploadPurchasedAmountObservable(
    const std::shared_ptr<RealNameClient>& realNameClient, std::int64_t amount) {
  if (!CurrenAntiAddictionPolicy || !realNameClient) {
    return qm::Observables::Return(Model::UploadPurchasedAmount::Base::Err(
        NotVerified().As<Model::UploadPurchasedAmountError>()));
  }
  return CurrenAntiAddictionPolicy->UploadPurchasedAmountObservable(*realNameClient, amount);
}

// Just the question: no dialog and no poller. `CanPlayWithUI` adds the dialog. The policy works
// with the client passed in, not with `this`.
qm::Observable<CanPlayOutcome> AntiAddictionClient::CanPlay(
    const std::shared_ptr<RealNameClient>& realNameClient,
    const std::shared_ptr<AntiAddictionClient>& antiAddictionClient) {
  if (!CurrenAntiAddictionPolicy || !realNameClient || !antiAddictionClient) {
    return qm::Observables::Return(NotVerifiedCanPlay());
  }
  return CurrenAntiAddictionPolicy->CanPlay(*realNameClient, *antiAddictionClient);
}

void AntiAddictionClient::SetAntiAddictionPolicy(
    std::shared_ptr<AntiAddictionPolicy::AntiAddictionPolicy> policy, bool isForce,
    const std::optional<std::string>& url) {
  static_cast<void>(isForce);
  CurrenAntiAddictionPolicy = std::move(policy);
  // The gateway is switched after the assignment, so the new policy decides it. With a null policy
  // or a released real-name client the gateway stays as it was.
  auto realNameClient = _realNameClient.lock();
  if (CurrenAntiAddictionPolicy && realNameClient) {
    CurrenAntiAddictionPolicy->SwitchGatewayUrl(*realNameClient, url);
  }
}

// Notes the start on two clocks, the engine's and the server's; the poller later compares the time
// elapsed on each to find a clock jump. The record opens with equal ends: a start of 1000 is
// written as 1000 to 1000, and `UpdateGameTimeCache` moves the end on. Both starts are kept even
// when there is no policy to write the record.
void AntiAddictionClient::StartNewPlayTimeRecord(std::int64_t startTime) {
  StartRealtimeSinceStartup = RealTime();
  StartUnixTime = startTime;
  if (!CurrenAntiAddictionPolicy) return;
  KeepPlayRecord(
      [&] { CurrenAntiAddictionPolicy->UpdateGameTimeCache(Uid(), startTime, startTime, false); });
}

// The start stays fixed and the end is the server's present time: a record begun at 1000 is passed
// as 1000 to 1060, then as 1000 to 1120.
void AntiAddictionClient::UpdateGameTimeCache() {
  if (!CurrenAntiAddictionPolicy) return;
  KeepPlayRecord([&] {
    CurrenAntiAddictionPolicy->UpdateGameTimeCache(Uid(), StartUnixTime, ServerNow(), false);
  });
}

// An exception from the policy goes through to the caller here; `RepairPlayTimeRecord` wraps its
// call in `KeepPlayRecord` for that reason.
void AntiAddictionClient::RemoveTargetStartTimeGameTimeCache(std::int64_t targetStartTime) {
  if (CurrenAntiAddictionPolicy) {
    CurrenAntiAddictionPolicy->RemoveTargetStartTimeGameTimeCache(Uid(), targetStartTime);
  }
}

void AntiAddictionClient::UploadGameTime(const std::shared_ptr<RealNameClient>& realNameClient) {
  if (CurrenAntiAddictionPolicy && realNameClient) {
    CurrenAntiAddictionPolicy->UploadGameTime(*realNameClient);
  }
}

void AntiAddictionClient::HeartBeat() {
  auto realNameClient = _realNameClient.lock();
  if (!CurrenAntiAddictionPolicy || !realNameClient) return;
  // Stays empty when the read below throws, and the heartbeat is then sent with an empty device
  // id.
  std::string deviceId;
  try {
    deviceId = Quillmarsh::Services::Core::NativeAdapter::GetUniqueId();
  } catch (...) {
    // The heartbeat still counts the session.
    qm::Log::Exception(std::current_exception(), "[MT] HeartBeat could not read the device id");
  }
  CurrenAntiAddictionPolicy->HeartBeat(*realNameClient, Utils::SignedInAccount::Uid(), deviceId);
}

qm::Observable<CanPlayOutcome> AntiAddictionClient::CanPlayCallFromLogin(
    const std::shared_ptr<RealNameClient>& realNameClient) {
  if (!CurrenAntiAddictionPolicy || !realNameClient) {
    return qm::Observables::Return(NotVerifiedCanPlay());
  }
  return CurrenAntiAddictionPolicy->CanPlayCallFromLogin(*realNameClient, *this);
}

qm::Observable<CanPlayOutcome> AntiAddictionClient::CanPlayWithUI(
    const std::shared_ptr<RealNameClient>& realNameClient,
    const std::shared_ptr<AntiAddictionClient>& antiAddictionClient) {
  const std::weak_ptr<AntiAddictionClient> weak = Self();
  auto canPlay = CanPlay(realNameClient, antiAddictionClient).ObserveOnMainThread();
  return qm::OwnedBy(Utils::SignedInAccount::Session(), "a minors' check's answer",
                     std::move(canPlay))
      .Select([weak](const CanPlayOutcome& outcome) {
        if (outcome.IsOk()) {
          const auto& r = outcome.Data();
          qm::Log::Info("[MT] Can play, NeedAntiAddictionPoller:" +
                        Flag(r.NeedAntiAddictionPoller) + " JustNotice:" + Flag(r.JustNotice) +
                        " NeedShowAntiAddictionPopUp:" + Flag(r.NeedShowAntiAddictionPopUp));
        }
        // False because the poller is the one asking: starting it from its own check would set its
        // session, clients and next check time anew.
        if (auto alive = weak.lock()) alive->React(outcome, false);
        return outcome;
      });
}

qm::Observable<Model::GetGameTime::Base> AntiAddictionClient::GetGameTimeObservable(
    const std::shared_ptr<RealNameClient>& realNameClient) {
  if (!CurrenAntiAddictionPolicy || !realNameClient) {
    return qm::Observables::Return(
        Model::GetGameTime::Base::Err(NotVerified().As<Model::GetGameTimeError>()));
  }
  return CurrenAntiAddictionPolicy->GetGameTimeObservable(*realNameClient);
}

// The policy gets the figure that `CheckStatus` last stored, so without a successful fetch it
// works from 0.
std::int64_t AntiAddictionClient::GetCaculatedDayGameTime() {
  if (!CurrenAntiAddictionPolicy) return 0;
  return CurrenAntiAddictionPolicy->GetCaculatedDayGameTime(Utils::SignedInAccount::Uid(),
                                                            GetGameTimeFromServer);
}

void AntiAddictionClient::UploadLoginInfo(const std::shared_ptr<RealNameClient>& realNameClient) {
  if (CurrenAntiAddictionPolicy && realNameClient) {
    CurrenAntiAddictionPolicy->UploadLoginInfo(*realNameClient);
  }
}

// Serves login types with a Vietnam row while the limits are switched off: the login is still
// reported, through a policy made for this call and not kept in `CurrenAntiAddictionPolicy`. Any
// other row, or none, ends the call without effect.
void AntiAddictionClient::AdditionalOperations() {
  auto& config = Config::RealNameConfigManager::Instance();
  const auto row = config.GetAntiAddictionPolicyPermissive(Utils::SignedInAccount::LoginBy());
  if (!row) {
    qm::Log::Info("[MT] AntiAddiction AdditionalOperations Not Need");
    return;
  }
  if (row->antiAddictionCheckPolicy !=
      ZaraDuz::Config::AntiAddictionCheckPolicy::QuillmarshVietnam) {
    return;
  }
  auto realNameClient = _realNameClient.lock();
  if (!realNameClient) return;
  auto vietnam = config.MakeAntiAddictionPolicy(row->antiAddictionCheckPolicy);
  // Switched before the upload, so that the login report goes out under this policy's gateway.
  vietnam->SwitchGatewayUrl(*realNameClient, std::nullopt);
  vietnam->UploadLoginInfo(*realNameClient);
}

// Replaces the record step by step. With a record from 5000 that has 120 reported seconds and a
// `newStart` of 1000, the record of 5000 is removed, 1000 to 1000 is written, its end is moved to
// the server's present time, and the 120 is put back.
void AntiAddictionClient::RepairPlayTimeRecord(std::int64_t newStart) {
  auto policy = CurrenAntiAddictionPolicy;
  if (!policy) return;
  const std::string uid = Uid();
  // Read before the removal, which takes the figure away together with the old record. Stays 0
  // when no record starts at `StartUnixTime`.
  std::int64_t reported = 0;
  if (const auto entry = policy->GetCacheAntiAddictionCacheDataByUid(uid)) {
    for (const auto& record : entry->PlaytimeRecords) {
      if (record.StartUnix == StartUnixTime) reported = record.HasReportedTimes;
    }
  }
  // Kept aside because `StartUnixTime` is overwritten before `MoveRecord` asks for the old value.
  const std::int64_t oldStart = StartUnixTime;
  KeepPlayRecord([&] { RemoveTargetStartTimeGameTimeCache(oldStart); });
  qm::Log::Info(qm::text::Format(
      "[MT] OnSyncServerTimeSuccess Try Repair StartTimeGameTimeCache,The prediction start time "
      "is: {0}",
      newStart));
  // The real-time start stays: it is when this play began, which the repair keeps.
  StartUnixTime = newStart;
  // A report on its way carries the old record: its success marks the replacement.
  Utils::PlayTimeReports::Instance().MoveRecord(uid, oldStart, newStart);
  // Opens the replacement with equal ends. The next call extends it, and it reads `StartUnixTime`,
  // so the new start has to be set by now.
  KeepPlayRecord([&] { policy->UpdateGameTimeCache(uid, newStart, newStart, false); });
  UpdateGameTimeCache();
  if (reported <= 0) return;
  // The replacement covers the same play: what was reported of it stays reported.
  KeepPlayRecord([&] {
    // Read again after the writes, so that the entry stored below contains the replacement and not
    // the removed record.
    auto entry = policy->GetCacheAntiAddictionCacheDataByUid(uid);
    if (!entry) return;
    for (auto& record : entry->PlaytimeRecords) {
      if (record.StartUnix == newStart) record.HasReportedTimes = reported;
    }
    policy->SetCacheAntiAddictionDataByUid(uid, *entry);
  });
}

}  // namespace Quillmarsh::RealName::Client

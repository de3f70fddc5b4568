/*
 * Keeps the order history in memory: the constructor loads it, `StartPay` adds a pending entry,
 * `ConfirmOrder` marks it paid, and `RestorePendingOrders` clears the pending marks and writes the
 * file. Changes made since that last call exist only in memory. Separately, focus changes start
 * and stop a single routine that passes `payingOrder` to `CheckOrder` after a delay.
 */
#include "payments/history/local_order_module.h"

#include "payments/history/order_history_panel.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/engine/device_port.h"
#include "platform/engine/game_object.h"
#include "platform/java/java_bridge.h"
#include "platform/json/binder.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/file_util.h"

namespace ZaraDuz::Module {

namespace {

// The order is looked at only after the wait, so one set or cleared meanwhile is seen as it then
// stands. Resetting it keeps a later focus change from checking the same order again.
qm::engine::Routine CheckPayingOrder() {
  co_await qm::engine::WaitRealSeconds{0.75};
  auto* module = &LocalOrderModule::Instance();
  if (module->payingOrder && module->payingOrder->orderId &&
      !module->payingOrder->orderId->empty()) {
    module->CheckOrder(*module->payingOrder->orderId);
    module->payingOrder.reset();
  }
}

}  // namespace

LocalOrderModule& LocalOrderModule::Instance() {
  return qm::Runtime::Current().Get<LocalOrderModule>();
}

LocalOrderModule::LocalOrderModule() {
  Load();
}

std::string LocalOrderModule::CurrentPath() {
  return Util::FileUtil::InternalPersistentPath() + "/" + kFileName;
}

// Asks the Android activity for its data folder; any failure on the way is logged and the engine's
// persistent folder is used, so the caller still gets a path.
std::string LocalOrderModule::OldPath() {
  std::string folder;
  try {
    auto& bridge = qm::java::JavaBridge::Current();
    const auto activity = bridge.CurrentActivity();
    if (!activity) throw qm::MissingObjectError("no current activity");
    const auto dir = bridge.Call<qm::java::JavaObject>(activity, "getDataDir");
    folder = bridge.Call<std::string>(dir, "toString");
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("getDataDir: ") + e.what());
    folder = qm::engine::PersistentDataPath();
  }
  return folder + "/" + kFileName;
}

// The older layout is tried only when reading or parsing the current file throws. An empty or
// "null" file counts as an empty history and returns before that.
void LocalOrderModule::Load() {
  const auto path = CurrentPath();
  std::string failure;
  try {
    const auto text = Util::FileUtil::ReadFile(path);
    if (text.empty() || text == "null") {
      // Nothing stored yet: an empty history.
      qm::Log::Error("File content is empty:" + path);
      return;
    }
    orders = qm::json::Read<std::vector<LocalOrderInfo>>(text);
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  try {
    const auto text = Util::FileUtil::ReadFile(OldPath());
    if (!text.empty()) {
      if (auto old = qm::json::ReadOrAbsent<OldLocalOrderList>(text))
        orders = std::move(old->orders);
    }
  } catch (const std::exception&) {
  }
  qm::Log::Error("LocalOrderModule load " + path + ": " + failure);
}

// Leaves one entry per order id: an earlier one is dropped and the new one goes to the end. A
// missing id is kept as "".
void LocalOrderModule::StartPay(const Agent::ParamPay& paramPay) {
  const auto id = paramPay.orderId.value_or("");
  if (std::erase_if(orders, [&](const auto& each) { return each.orderId == id; }) > 0) {
    qm::Log::Error("StartPay错误,存在相同的订单号" + id + "!");
  }
  orders.push_back({.orderId = id,
                    .productName = paramPay.productId.value_or(""),
                    .timeTick = ConvertDateTimeToJava(qm::DateTime::Now()),
                    .isPayed = false,
                    .isPending = true});
}

void LocalOrderModule::ConfirmOrder(const Agent::ParamPay& paramPay) {
  const auto id = paramPay.orderId.value_or("");
  for (auto& each : orders) {
    if (each.orderId != id) continue;
    each.isPayed = true;
    each.isPending = false;
    return;
  }
}

// Ids are collected before the marks are cleared, and the file is written in between, so it holds
// no pending entries. The checks run over the copied ids, not over `orders`.
void LocalOrderModule::RestorePendingOrders() {
  std::vector<std::string> pending;
  for (auto& each : orders) {
    if (each.isPending) pending.push_back(each.orderId);
    each.isPending = false;
  }
  // The history is only the device's own record: a failed write costs that record, never the
  // purchase that the game is finishing when it calls this.
  const auto path = CurrentPath();
  try {
    Util::FileUtil::WriteFile(path,
                              qm::json::Write(orders, {.format = qm::json::Format::Indented}));
  } catch (const std::exception& e) {
    qm::Log::Error("LocalOrderModule write " + path + ": " + e.what());
  }
  for (const auto& id : pending)
    CheckOrder(id);
}

// Losing focus only stops the routine. If focus goes after 0.5 s and returns, the full 0.75 s
// starts again.
void LocalOrderModule::RestorePayingOrders(bool isFocus) {
  auto& hub = Agent::AgentHub::Instance();
  if (_restoringCoroutine.IsRunning()) hub.StopRoutine(_restoringCoroutine);
  _restoringCoroutine = {};
  if (isFocus) _restoringCoroutine = hub.StartRoutine(CheckPayingOrder(), "RestorePayingOrders");
}

void LocalOrderModule::ShowHistoryOrders(qm::engine::GameObject* canvasRoot) {
  OrderHistoryPanel::Show(canvasRoot);
}

qm::DateTime LocalOrderModule::LocalEpoch() {
  // The offset that the zone had in 1970: stored ticks were made with it.
  const auto epoch = qm::DateTimeOffset::UnixEpoch();
  // At UTC+8 this is 1970-01-01 08:00.
  return epoch.ToLocalTime().ClockDateTime();
}

// At UTC+8, 1970-01-01 08:00:01 local gives 1000. The result equals Unix time only where the
// zone's offset is still that of 1970, so turn it back with `OrderItem::GetTime`, which adds the
// same epoch.
std::int64_t LocalOrderModule::ConvertDateTimeToJava(const qm::DateTime& time) {
  return (time - LocalEpoch()).Ticks() / qm::TimeSpan::kTicksPerMillisecond;
}

}  // namespace ZaraDuz::Module

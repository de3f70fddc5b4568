#pragma once

// The device's own list of the orders that the game started here, for the game module's
// order-history panel: kept in memory, written as indented JSON to "historyOrders" in the app's
// internal files folder by `RestorePendingOrders` only, and read once, with the older file
// layout of an earlier version as a fall-back. The payment feature does not use it.
//
// Main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/json/fields.h"
#include "platform/time/date_time.h"
#include "sdk_foundation/agent/param_pay.h"

namespace qm::engine {
class GameObject;
}

namespace ZaraDuz::Module {

struct LocalOrderInfo {
  std::string orderId;
  std::string productName;    // the pay request's product id
  std::int64_t timeTick = 0;  // milliseconds since the local epoch
  bool isPayed = false;
  bool isPending = false;

  static constexpr auto kFields =
      qm::json::Fields(qm::json::Optional("orderId", &LocalOrderInfo::orderId),
                       qm::json::Optional("productName", &LocalOrderInfo::productName),
                       qm::json::Optional("timeTick", &LocalOrderInfo::timeTick),
                       qm::json::Optional("isPayed", &LocalOrderInfo::isPayed),
                       qm::json::Optional("isPending", &LocalOrderInfo::isPending))
          .Named("ZaraDuz.Module.LocalOrderInfo");
};

class LocalOrderModule {
 public:
  static constexpr const char* kFileName = "historyOrders";

  // The older layout: {"orders": [...]} in the app's data folder.
  struct OldLocalOrderList {
    std::vector<LocalOrderInfo> orders;
    static constexpr auto kFields =
        qm::json::Fields(qm::json::Optional("orders", &OldLocalOrderList::orders))
            .Named("ZaraDuz.Module.LocalOrderModule.OldLocalOrderList");
  };

  // The module of the current runtime, loaded on first use.
  static LocalOrderModule& Instance();

  void StartPay(const Agent::ParamPay& paramPay);
  void ConfirmOrder(const Agent::ParamPay& paramPay);
  void CheckOrder(const std::string& orderId) {}
  void RestorePendingOrders();
  // Restarts the delayed check of `payingOrder` (0.75 s of real time) when the app has focus.
  void RestorePayingOrders(bool isFocus);
  void ShowHistoryOrders(qm::engine::GameObject* canvasRoot);

  // A local date-time as milliseconds since the local epoch (1970-01-01 UTC at the local offset).
  static std::int64_t ConvertDateTimeToJava(const qm::DateTime& time);
  static qm::DateTime LocalEpoch();

  std::vector<LocalOrderInfo> orders;
  std::optional<Agent::ParamPay> payingOrder;

  LocalOrderModule();

 private:
  void Load();
  static std::string CurrentPath();
  static std::string OldPath();

  qm::engine::RoutineHandle _restoringCoroutine;
};

}  // namespace ZaraDuz::Module

#pragma once

// The Java side of the China channels' pay agents beyond a plain payment: their order history
// (answered with `recvHistoryOrders`), the texts some channels hand to the pre-pay, 4399's order
// consumption and loop orders, and the company's purchase-records viewer. Built on the Android
// stand-in's Java agent classes, whose link it uses to answer.
//
// Any thread; answers are engine messages, delivered on the main thread.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sandbox/android/agent_stand_in.h"

namespace qm::sandbox {

class ChannelPayStandIn {
 public:
  struct State {
    std::mutex mutex;
    // The JSON array each channel answers its history request with.
    std::string history = "[]";
    std::string riskControlInfo = "sandbox-risk";
    std::string prePayInfo = "sandbox-prepay";
    std::vector<std::string> loopOrders;
    int consumeAllCalls = 0;
    // What the records viewer was last shown.
    std::vector<std::string> shownRecords;
  };

  // Adds the calls to the Java agent classes of `javaTypes` ("HuaWeiPay", ...).
  ChannelPayStandIn(FakeJavaBridge& bridge, AgentStandIn& android,
                    const std::vector<std::string>& javaTypes);

  State& Get() { return *state_; }

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace qm::sandbox

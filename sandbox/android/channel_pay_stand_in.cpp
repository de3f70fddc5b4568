/*
 * Installs pay handlers on each listed agent class, plus one static call for the records viewer.
 * All of them work on a single shared state, so the history, texts and counters are common to all
 * the types and not kept per channel. Getters return their text directly, while the order history
 * goes back as a message over the agent's link.
 */
#include "sandbox/android/channel_pay_stand_in.h"

namespace qm::sandbox {

namespace {

using java::JavaValue;

// A missing or non-string argument, such as a number, reads as empty instead of being converted.
std::string Text(const FakeJavaCall& call, std::size_t index) {
  if (index >= call.args.size()) return {};
  return call.args[index].Type() == java::JavaType::String ? call.args[index].As<std::string>()
                                                           : std::string();
}

}  // namespace

ChannelPayStandIn::ChannelPayStandIn(FakeJavaBridge& bridge, AgentStandIn& android,
                                     const std::vector<std::string>& javaTypes) {
  // Captured by value in the handlers, which keeps the state alive for as long as the bridge holds
  // them.
  auto state = state_;
  auto* phone = &android;  // the test or host keeps the Android stand-in alive as long as this one
  for (const auto& type : javaTypes) {
    bridge.DefineClass(AgentStandIn::ClassName(type))
        .Method("callGetHistoryOrders",
                [state, phone, type](FakeJavaCall&) -> JavaValue {
                  std::string history;
                  {
                    std::lock_guard lock(state->mutex);
                    history = state->history;
                  }
                  // Sent from a copy, after the mutex is released. The result is ignored: an agent
                  // that was never linked simply gets no answer.
                  phone->SendToAgent(type, "recvHistoryOrders", history);
                  return {};
                })
        .Method("getRiskControlInfo",
                [state](FakeJavaCall&) -> JavaValue {
                  std::lock_guard lock(state->mutex);
                  return JavaValue(state->riskControlInfo);
                })
        .Method("callGetPrePayInfo",
                [state](FakeJavaCall&) -> JavaValue {
                  std::lock_guard lock(state->mutex);
                  return JavaValue(state->prePayInfo);
                })
        .Method("callConsumeAllOrders",
                [state](FakeJavaCall&) -> JavaValue {
                  std::lock_guard lock(state->mutex);
                  ++state->consumeAllCalls;
                  return {};
                })
        .Method("callLoopOrder", [state](FakeJavaCall& call) -> JavaValue {
          std::lock_guard lock(state->mutex);
          state->loopOrders.push_back(Text(call, 0));
          return {};
        });
  }
  bridge.DefineClass("com.quillmarshsdk.purchaserecorder.PurchaseManager")
      .Static("showInfos", [state](FakeJavaCall& call) -> JavaValue {
        std::lock_guard lock(state->mutex);
        // Cleared first, so a call without a string array as its second argument leaves an empty
        // list, not the records of the call before.
        state->shownRecords.clear();
        if (call.args.size() > 1 && call.args[1].Type() == java::JavaType::StringArray) {
          state->shownRecords = call.args[1].As<std::vector<std::string>>();
        }
        return {};
      });
}

}  // namespace qm::sandbox

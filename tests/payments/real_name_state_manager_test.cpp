/*
 * Checks the gate that a purchase passes: with no check installed a price is allowed with status
 * -1, otherwise the last installed function decides and its answers come through unchanged. Each
 * test first makes a TestRuntime, because the gate that Instance() gives belongs to the current
 * runtime and an installed check ends with it.
 */
#include "payments/real_name_state_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/async/observable_sources.h"
#include "support/test_runtime.h"

namespace {

// An outcome must arrive during Subscribe to be seen: a source that answers later gives nullopt,
// and of several outcomes the last one is returned.
std::optional<CanPurchaseOutcome> First(const qm::Observable<CanPurchaseOutcome>& source) {
  std::optional<CanPurchaseOutcome> got;
  auto subscription = source.Subscribe([&](const CanPurchaseOutcome& outcome) { got = outcome; });
  return got;
}

TEST(PurchaseGateTest, WithoutACheckAllowsWithMinusOneAndSaysWhy) {
  qm::testing::TestRuntime runtime;
  const auto outcome = First(RealNameStateManager::Instance().CanPurchase(600));
  ASSERT_TRUE(outcome && outcome->IsOk());
  EXPECT_EQ(outcome->Data().StatusCode, -1);
  EXPECT_EQ(outcome->Data().RemainingAmount, 0);
  EXPECT_TRUE(runtime.Logged("has not found any anti-addiction library implementation"));
}

TEST(PurchaseGateTest, TheLastInstalledCheckIsCalledAtOnceWithThePriceAndAnswersUnchanged) {
  qm::testing::TestRuntime runtime;
  auto& gate = RealNameStateManager::Instance();
  std::vector<double> asked;
  // Installing a second check must replace this one, not chain to it; ADD_FAILURE turns a call
  // into a test failure.
  gate.SetCanPurchaseFunc([&](double) {
    ADD_FAILURE() << "a replaced check was called";
    return qm::Observables::Return(CanPurchaseOutcome::Ok({}));
  });
  qm::Subject<CanPurchaseOutcome> answer;
  gate.SetCanPurchaseFunc([&](double price) {
    asked.push_back(price);
    return answer.AsObservable();
  });

  std::optional<CanPurchaseOutcome> got;
  auto subscription = gate.CanPurchase(1999).Subscribe([&](const auto& o) { got = o; });
  EXPECT_EQ(asked, std::vector<double>{1999});
  EXPECT_FALSE(got);  // the check answers when it likes
  answer.OnNext(CanPurchaseOutcome::Err(
      {.StatusCode = 3, .RawMessage = "monthly limit", .LocalizationMessage = "本月额度已用完"}));
  ASSERT_TRUE(got && !got->IsOk());
  EXPECT_EQ(got->Error().LocalizationMessage, "本月额度已用完");
  EXPECT_FALSE(runtime.Logged("anti-addiction"));

  // An empty function takes the check out again, so the answer is back to status -1.
  gate.SetCanPurchaseFunc({});
  EXPECT_EQ(First(gate.CanPurchase(1))->Data().StatusCode, -1);
}

TEST(PurchaseGateTest, EachRuntimeHasItsOwnGate) {
  {
    qm::testing::TestRuntime first;
    // This check refuses whatever the price is. If it outlived its runtime, the purchase below
    // would get Err and not the default Ok.
    RealNameStateManager::Instance().SetCanPurchaseFunc(
        [](double) { return qm::Observables::Return(CanPurchaseOutcome::Err({})); });
  }
  qm::testing::TestRuntime second;
  EXPECT_TRUE(First(RealNameStateManager::Instance().CanPurchase(1))->IsOk());
}

}  // namespace

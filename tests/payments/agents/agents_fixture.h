#pragma once

// The payment phone with the payment subsystem's agents registered and, for Google Play, the
// store's Java billing agent.

#include "payments/agents/pay_agent_registry.h"
#include "payments/payment_fixture.h"
#include "sandbox/android/google_play_pay_stand_in.h"

namespace payments_test {

inline std::string AgentRow(const std::string& kind, const std::string& nuvraAgent,
                            const std::string& javaType) {
  return R"([{"universalType": ")" + kind + R"(", "nuvraAgent": ")" + nuvraAgent +
         R"(", "androidAgentInfo": {"androidAgent": ")" + javaType + R"("}}])";
}

class AgentsTest : public PaymentTest {
 protected:
  explicit AgentsTest(std::vector<std::string> javaAgents) : PaymentTest(std::move(javaAgents)) {
    ZaraDuz::Agent::RegisterPayAgents(qm::engine::TypeRegistry::Current());
  }

  template <class T>
  T Await(const qm::Observable<T>& source) {
    auto got = Collect(source);
    EXPECT_TRUE(Until([&] { return got->Ended(); }));
    if (got->items.empty()) {
      ADD_FAILURE() << "no result";
      return T();
    }
    return got->items.at(0);
  }
};

}  // namespace payments_test

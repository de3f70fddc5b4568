// A minor's purchases through the payment flow, with the store's stand-in and the gateway's
// payment and identity-check services: the minors' rules are the gate that the anti-addiction
// client installs, and the month's cap refuses a real purchase before any order is made.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "payments/clients/payment_accounts_link.h"
#include "payments/payment.h"
#include "platform/engine/type_registry.h"
#include "platform/java/java_bridge.h"
#include "realname/clients/anti_addiction_client.h"
#include "realname/clients/real_name_client.h"
#include "realname/core/real_name_error_code.h"
#include "realname/core/server_time_poller.h"
#include "realname_gateway_fixture.h"
#include "sandbox/android/agent_stand_in.h"
#include "sandbox/java/fake_java_bridge.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/agent/agent_registry.h"
#include "service_core/core/concrete_data_file_agent.h"
#include "service_core/core/concrete_log.h"
#include "service_core/core/data_helper.h"
#include "service_core/core/json_helper.h"
#include "service_core/core/log_helper.h"
#include "service_core/core/sdk_cache.h"

namespace realname_test {
namespace {

using namespace std::chrono_literals;
using Quillmarsh::RealName::Client::AntiAddictionClient;
using Quillmarsh::RealName::Client::RealNameClient;
using Quillmarsh::RealName::Utils::ServerTimePoller;
using Quillmarsh::Services::Accounts::Features::Payment;
using Quillmarsh::Services::Accounts::Features::PaymentAccountsLink;
using Quillmarsh::Services::Accounts::Features::PurchaseErrorKind;

// The China rules for password accounts, and Google Play as the store; the game id "2" is the
// one whose purchases are reported.
constexpr const char* kDistro = R"({"id": "2", "distro": {"id": "sample-global",
  "name": "china-sample", "payTypes": [{"type": "GooglePlay"}],
  "realNameConfig": {"isEnabled": true, "relationConfig": [{"loginSdkType": "AccountName",
    "realNameSourcePolicy": "QuillmarshServer", "realNameVerifyPolicy": "QuillmarshServerChina"}]},
  "antiAddictionConfig": {"isEnabled": true, "relationConfig": [{"loginSdkType": "AccountName",
    "antiAddictionPolicy": "QuillmarshChinaMainland"}]},
  "buildConfig": {"payAgentConfigs": [{"universalType": "GooglePlay",
    "nuvraAgent": "AndroidPayAgent", "androidAgentInfo": {"androidAgent": "GooglePlayPay"}}]}}})";

class CappedPurchaseTest : public RealNameGatewayTest {
 protected:
  CappedPurchaseTest()
      : bridge_(static_cast<qm::sandbox::FakeJavaBridge&>(runtime.Get().Set<qm::java::JavaBridge>(
            std::make_unique<qm::sandbox::FakeJavaBridge>()))),
        phone_(bridge_, {.agentTypes = {"GooglePlayPay"}}) {
    ZaraDuz::Agent::RegisterAgentTypes(qm::engine::TypeRegistry::Current());
    namespace Libs = Quillmarsh::Services::Core::Libs;
    Libs::LogHelper::Instance().Init(std::make_shared<Libs::ConcreteLog>(), false);
    Libs::JsonHelper::Instance().Inject(std::make_shared<Libs::ConcreteJson>());
    auto files = std::make_shared<Libs::ConcreteDataFileAgent>();
    Libs::DataHelper::Instance().Init(files, files, false);
    auto& link = PaymentAccountsLink::Current();
    link.SignedInUserId = [] { return std::optional<std::int64_t>(42); };
    link.Cache = [cache = cache] { return cache; };
    link.HasCloudSaveParent = [] { return true; };

    PutDistro(kDistro);
    ZaraDuz::Agent::AgentHub::Instance();
    phone_.AnnounceAgents();
    runtime.Frames(2);

    auto options = gateway->ClientOptions();
    options.timeout = 10s;
    payHttp = qm::http::HttpClient::Create(std::move(options));
    payHttp->SetDefaultHeader("Authorization", "Bearer player-42");
    payment = std::make_unique<Payment>(payHttp, false);
  }

  template <class T>
  std::optional<T> Await(const qm::Observable<T>& source) {
    auto got = std::make_shared<std::optional<T>>();
    // Some answers come on a pool thread; the test reads them on the main thread.
    held += source.ObserveOnMainThread().Subscribe([got](const T& o) {
      if (!*got) *got = o;
    });
    Pump([&] {
      runtime.Engine().Frame();
      return got->has_value();
    });
    return *got;
  }

  qm::sandbox::FakeJavaBridge& bridge_;
  qm::sandbox::AgentStandIn phone_;
  std::shared_ptr<Quillmarsh::Services::Core::Libs::SdkCache> cache =
      std::make_shared<Quillmarsh::Services::Core::Libs::SdkCache>("sample");
  std::shared_ptr<qm::http::HttpClient> payHttp;
  std::unique_ptr<Payment> payment;
  std::shared_ptr<RealNameClient> realName = RealNameClient::Create(http, gateway->BaseUrl());
  std::shared_ptr<AntiAddictionClient> client = AntiAddictionClient::Create(realName);
  qm::SubscriptionBag held;
};

// A twelve-year-old on a Friday evening: 60 gems (6 yuan) go through and are reported; with 195
// yuan spent this month the next 6 yuan would pass the month's 200, so the purchase ends with
// the minors' refusal, the notice shows its text and no order is made.
TEST_F(CappedPurchaseTest, TheMonthsCapRefusesAPurchaseBeforeAnyOrder) {
  const auto friday =
      qm::DateTimeOffset(2026, 3, 6, 20, 10, 0, qm::TimeSpan::FromParts(0, 8, 0, 0));
  runtime.Clock().SetUtc(qm::Clock::UtcTime(std::chrono::seconds(friday.ToUnixSeconds())));
  ServerTimePoller::Instance().Initialize(true, friday);

  std::optional<Model::CheckRealNameStatus::Base> identity;
  held += realName->CheckStatus(friday).Subscribe([&](const auto& o) { identity = o; });
  ASSERT_TRUE(Pump([&] { return formsOpened == 1; }));
  Confirm("示例少年", "000000201311110033");
  ASSERT_TRUE(Pump([&] { return identity.has_value(); }));
  ASSERT_TRUE(identity->IsOk());
  const auto limits = Await(client->CheckStatus(ServerTimePoller::Instance().GetCurrentTime()));
  ASSERT_TRUE(limits && limits->IsOk());

  const auto list = Await(payment->ListSku(true));
  ASSERT_TRUE(list && list->IsOk());
  const auto gems = list->Data().at(0);
  ASSERT_EQ(gems.Price, 600);

  const auto first = Await(payment->Purchase(gems.Id, 1, gems.Price));
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->IsOk()) << first->Error().ToString();
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetPurchasedAmount").size(), 1u);
  EXPECT_EQ(gateway->RequestsTo("/v1/Pay/Purchase").size(), 1u);
  const auto reported = Await(client->UploadPurchasedAmountObservable(realName, 19500));
  ASSERT_TRUE(reported && reported->IsOk());
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/ChangePurchasedAmount").at(0).body,
            R"({"amount":19500})");

  // Past the 10 s in which a second query is not asked for.
  runtime.Frame(11s);
  const auto dialogsBefore = dialogs.size();
  const auto second = Await(payment->Purchase(gems.Id, 1, gems.Price));
  ASSERT_TRUE(second);
  ASSERT_FALSE(second->IsOk());
  EXPECT_EQ(second->Error().Error, PurchaseErrorKind::AntiaddictionLimit);
  EXPECT_EQ(gateway->RequestsTo("/Idcheck/GetPurchasedAmount").size(), 2u);
  EXPECT_EQ(gateway->RequestsTo("/v1/Pay/Purchase").size(), 1u);
  ASSERT_EQ(dialogs.size(), dialogsBefore + 1);
  const auto said = second->Error().Description.value_or("");
  EXPECT_EQ(dialogs.back(), "notice " + said);
  EXPECT_NE(said.find("200"), std::string::npos) << said;
}

}  // namespace
}  // namespace realname_test

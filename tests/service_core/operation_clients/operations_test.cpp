// Every operation of the operation-service clients against the sandbox gateway over real TLS:
// what goes on the wire and what comes back from the gateway's own state.

#include <functional>
#include <optional>

#include "gateway_fixture.h"
#include "service_core/clients/access_token_client.h"
#include "service_core/clients/agreement_client.h"
#include "service_core/clients/announcement_client.h"
#include "service_core/clients/configurator_client.h"
#include "service_core/clients/gift_code_client.h"
#include "service_core/clients/questionnaire_client.h"
#include "service_core/clients/schedule_client.h"
#include "service_core/clients/time_client.h"

namespace Quillmarsh::Services::Clients {
namespace {

namespace A = Announcement::V1;
namespace C = Configurator::V1;
namespace G = GiftCode::V1;
namespace Ag = Agreement::V1;
namespace Q = Questionnaire::V1;

constexpr const char* kJson = "application/json";
constexpr const char* kEmptyJson = "application/json; charset=utf-8";

struct Wire {
  std::string name;
  std::function<void()> call;  // makes its own expectations on the reply
  std::string method;
  std::string path;
  bool accept;
  std::optional<std::string> contentType;  // absent: no body at all
  std::string body;
};

class OperationsTest : public GatewayTest {};

TEST_F(OperationsTest, EveryOperationGoesOverTlsAndReadsTheGatewaysReply) {
  auto time = std::make_shared<ServerTime::V1::TimeClient>("", http);
  auto announcements = std::make_shared<A::AnnouncementClient>("", http);
  auto configurator = std::make_shared<C::ConfiguratorClient>("", http);
  auto gifts = std::make_shared<G::GiftCodeClient>("", http);
  auto schedule = std::make_shared<G::ScheduleClient>("", http);
  auto agreements = std::make_shared<Ag::AgreementClient>(gateway->BaseUrl(), http);
  auto questionnaires = std::make_shared<Q::QuestionnaireClient>("", http);
  auto tokens = std::make_shared<Q::AccessTokenClient>("", http);
  gateway->SetDocument("configurations", R"({"Hotfix":{"version":"3"}})");

  const auto checkAgreements = [](const Ag::AgreementInfo& info) {
    EXPECT_EQ(info.Id, "agreements-1");
    ASSERT_TRUE(info.Agreements);
    ASSERT_EQ(info.Agreements->size(), 2u);
    EXPECT_EQ(info.Agreements->at(0).Name, "User Agreement");
    EXPECT_TRUE(info.Agreements->at(0).IsAuthorized);
    EXPECT_FALSE(info.Agreements->at(1).IsAuthorized);
    ASSERT_TRUE(info.ModalConfig);
    EXPECT_TRUE(info.ModalConfig->IsObject());
  };
  const auto checkConfigurations = [](const C::ConfigurationInfo& info) {
    EXPECT_EQ(info.GameVersion, "1.0.0");
    EXPECT_EQ(info.Configurations, R"({"Hotfix":{"version":"3"}})");
  };

  const Wire table[] = {
      {"time", [&] { EXPECT_FALSE(time->UtcNowAsync().Get().Time.value_or("").empty()); }, "GET",
       "/Time/UtcNow", true, std::nullopt, ""},
      {"announcements",
       [&] {
         const auto list = announcements->AnnouncementsAsync().Get();
         ASSERT_EQ(list.size(), 2u);
         EXPECT_EQ(list[0].Id, *qm::Guid::Parse("5b0c6d1e-2f3a-4b5c-8d9e-0a1b2c3d4e5f"));
         EXPECT_FALSE(list[0].AvailableUntil);
         EXPECT_EQ(list[1].AnnouncementMultiLangKind, A::AnnouncementMultiLangKind::HtmlPage);
         EXPECT_EQ(list[1].AvailableSince.Offset(), qm::TimeSpan::FromParts(0, 8, 0, 0));
       },
       "GET", "/Announcement/Announcements", true, std::nullopt, ""},
      {"configurations by GET",
       [&] { checkConfigurations(configurator->ConfigurationsGetAsync().Get()); }, "GET",
       "/Configurator/Configurations", true, std::nullopt, ""},
      {"configurations by POST",
       [&] { checkConfigurations(configurator->ConfigurationsPostAsync().Get()); }, "POST",
       "/Configurator/Configurations", true, kEmptyJson, ""},
      {"gift code",
       [&] {
         const auto reply = gifts->ExchangeAsync(G::ExchangeRequest{"QMWELCOME"}).Get();
         EXPECT_EQ(reply.Id, *qm::Guid::Parse("3e1f0a52-7c44-4d0b-9b1e-5a6c7d8e9f01"));
         EXPECT_EQ(reply.Content, R"({"gold":100})");
       },
       "POST", "/v1/GiftCode/Exchange", true, kJson, R"({"code":"QMWELCOME"})"},
      {"stock refresh by POST", [&] { schedule->RefreshStockInfoPostAsync().Get(); }, "POST",
       "/v1/Schedule/RefreshStockInfo", false, kEmptyJson, ""},
      {"stock refresh by GET", [&] { schedule->RefreshStockInfoGetAsync().Get(); }, "GET",
       "/v1/Schedule/RefreshStockInfo", false, std::nullopt, ""},
      {"agreements by GET", [&] { checkAgreements(agreements->AgreementsGetAsync().Get()); }, "GET",
       "/Agreement/Agreements", true, std::nullopt, ""},
      {"agreements by POST", [&] { checkAgreements(agreements->AgreementsPostAsync().Get()); },
       "POST", "/Agreement/Agreements", true, kEmptyJson, ""},
      {"questionnaire",
       [&] {
         EXPECT_EQ(questionnaires->GetByUrlAsync(Q::QuestionnaireRequest{"https://q/1"}).Get().Url,
                   "https://q/1");
       },
       "POST", "/Questionnaire/GetByUrl", true, kJson, R"({"url":"https://q/1"})"},
      {"answer status",
       [&] {
         EXPECT_FALSE(questionnaires->AnswerStatusAsync(Q::QuestionnaireRequest{"https://q/1"})
                          .Get()
                          .Answered);
       },
       "POST", "/Questionnaire/AnswerStatus", true, kJson, R"({"url":"https://q/1"})"},
      {"access token", [&] { EXPECT_EQ(tokens->GetAsync().Get(), "sandbox-access-1"); }, "GET",
       "/AccessToken/Get", true, std::nullopt, ""},
      {"token refresh", [&] { tokens->RefreshAsync().Get(); }, "PUT", "/AccessToken/Refresh", false,
       kEmptyJson, ""},
  };

  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const std::size_t before = gateway->Requests().size();
    row.call();
    const auto requests = gateway->Requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& request = requests.back();
    EXPECT_EQ(request.method, row.method);
    EXPECT_EQ(request.target, row.path);
    EXPECT_EQ(request.Header("Host"), "gw.corp.test");
    EXPECT_EQ(request.Header("Authorization"), "Bearer tok1");
    EXPECT_EQ(request.Header("Accept-Encoding"), "gzip");
    EXPECT_EQ(request.Header("Accept"),
              row.accept ? std::optional<std::string>(kJson) : std::nullopt);
    EXPECT_EQ(request.Header("Content-Type"), row.contentType);
    if (row.contentType)
      EXPECT_EQ(request.Header("Content-Length"), std::to_string(row.body.size()));
    EXPECT_EQ(request.body, row.body);
  }

  // The gateway's state moved on: the refresh issued a new token.
  EXPECT_EQ(tokens->GetAsync().Get(), "sandbox-access-2");
}

TEST_F(OperationsTest, OfflineRefusesEveryOperationButTheExchangeAndSendsNothing) {
  SetOffline();
  const std::function<std::shared_ptr<const Exception>()> refused[] = {
      [&] {
        return ApiFailureOf(
            std::make_shared<A::AnnouncementClient>("", http)->AnnouncementsAsync());
      },
      [&] {
        return ApiFailureOf(
            std::make_shared<C::ConfiguratorClient>("", http)->ConfigurationsGetAsync());
      },
      [&] {
        return ApiFailureOf(
            std::make_shared<C::ConfiguratorClient>("", http)->ConfigurationsPostAsync());
      },
      [&] {
        return ApiFailureOf(
            std::make_shared<G::ScheduleClient>("", http)->RefreshStockInfoPostAsync());
      },
      [&] {
        return ApiFailureOf(
            std::make_shared<G::ScheduleClient>("", http)->RefreshStockInfoGetAsync());
      },
      [&] {
        return ApiFailureOf(
            std::make_shared<Ag::AgreementClient>(gateway->BaseUrl(), http)->AgreementsGetAsync());
      },
      [&] {
        return ApiFailureOf(
            std::make_shared<Ag::AgreementClient>(gateway->BaseUrl(), http)->AgreementsPostAsync());
      },
      [&] {
        return ApiFailureOf(std::make_shared<Q::QuestionnaireClient>("", http)->GetByUrlAsync(
            Q::QuestionnaireRequest{}));
      },
      [&] {
        return ApiFailureOf(std::make_shared<Q::QuestionnaireClient>("", http)->AnswerStatusAsync(
            Q::QuestionnaireRequest{}));
      },
      [&] { return ApiFailureOf(std::make_shared<Q::AccessTokenClient>("", http)->GetAsync()); },
      [&] {
        return ApiFailureOf(std::make_shared<Q::AccessTokenClient>("", http)->RefreshAsync());
      },
  };
  for (const auto& call : refused) {
    const auto failure = call();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->StatusCode(), -100);
    EXPECT_EQ(std::string(failure->what()).rfind("Network Unreachable", 0), 0u);
    EXPECT_EQ(failure->Result().Error, 30);
  }
  EXPECT_TRUE(gateway->Requests().empty());

  // The exchange is sent anyway, and its reply counts as usual.
  auto gifts = std::make_shared<G::GiftCodeClient>("", http);
  EXPECT_EQ(gifts->ExchangeAsync(G::ExchangeRequest{"QMMARSH"}).Get().Content,
            R"({"item":"reed_hat"})");
  EXPECT_EQ(gateway->Requests().size(), 1u);
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients

#include "service_core/clients/gift_code_client.h"

#include "gateway_fixture.h"
#include "platform/json/errors.h"
#include "service_core/clients/schedule_client.h"

namespace Quillmarsh::Services::Clients {
namespace {

using namespace GiftCode::V1;

class GiftCodeClientTest : public GatewayTest {
 protected:
  std::shared_ptr<GiftCodeClient> client = std::make_shared<GiftCodeClient>("", http);
};

TEST_F(GiftCodeClientTest, TheServicesRefusalsCarryItsCodeAndText) {
  EXPECT_EQ(client->ExchangeAsync(ExchangeRequest{"QMWELCOME"}).Get().Content, R"({"gold":100})");
  struct Case {
    std::optional<ExchangeRequest> body;
    int code;
    std::string text;
  };
  const Case cases[] = {
      {ExchangeRequest{"QMWELCOME"}, static_cast<int>(ErrorCode::DuplicateExchange),
       "duplicate exchange"},
      {ExchangeRequest{"NOPE"}, static_cast<int>(ErrorCode::CodeInvalid), "code invalid"},
      // No record at all goes out as the JSON null.
      {std::nullopt, static_cast<int>(CommonErrorCodes::INVALID_INPUT), "invalid input"},
  };
  for (const auto& c : cases) {
    const auto failure = ApiFailureOf(client->ExchangeAsync(c.body));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->StatusCode(), 400);
    EXPECT_EQ(failure->Result().Error, c.code);
    EXPECT_EQ(failure->Result().Msg, c.text);
  }
  EXPECT_EQ(gateway->Requests().back().body, "null");
}

TEST_F(GiftCodeClientTest, ANullCodeFailsWhileWritingAndNothingIsSent) {
  const auto failure = FailureOf(client->ExchangeAsync(ExchangeRequest{}));
  ASSERT_TRUE(failure);
  EXPECT_THROW(std::rethrow_exception(failure), qm::json::WriteError);
  EXPECT_TRUE(gateway->Requests().empty());
}

TEST_F(GiftCodeClientTest, ReplyShapes) {
  Reply("/v1/GiftCode/Exchange", 200, R"({"content": "x"})");
  EXPECT_TRUE(client->ExchangeAsync(ExchangeRequest{"A"}).Get().Id.IsEmpty());
  Reply("/v1/GiftCode/Exchange", 200, R"({"id": "3e1f0a52-7c44-4d0b-9b1e-5a6c7d8e9f01"})");
  EXPECT_FALSE(client->ExchangeAsync(ExchangeRequest{"A"}).Get().Content);
  for (const char* body : {R"({"id": null})", R"({"id": "gift"})"}) {
    Reply("/v1/GiftCode/Exchange", 200, body);
    EXPECT_EQ(MessageOf(client->ExchangeAsync(ExchangeRequest{"A"})),
              "Could not deserialize the response body stream as Quillmarsh.GiftCode.V1."
              "ExchangeReply.")
        << body;
  }
}

TEST_F(GiftCodeClientTest, ALargeCodeGoesCompressedFrom800Units) {
  client->SetEnableRequestCompression(true);
  gateway->Override("POST", "/v1/GiftCode/Exchange", [](const GatewayRequest&) {
    return GatewayReply::Json(R"({"content": "ok"})");
  });
  // {"code":"..."} adds 11 units to the code.
  for (const std::size_t units : {799u, 800u}) {
    const std::string code(units - 11, 'a');
    client->ExchangeAsync(ExchangeRequest{code}).Get();
    const auto request = gateway->Requests().back();
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.Header("Content-Encoding"),
              units == 800 ? std::optional<std::string>("gzip") : std::nullopt);
    // The gateway inflates what it gets, so this also shows that the gzip was sound.
    EXPECT_EQ(request.body, R"({"code":")" + code + R"("})");
  }
}

TEST_F(GiftCodeClientTest, AFailedSendIsNoNetworkOnlyWhenTheEngineSaidSo) {
  gateway->Stop();  // the port refuses connections now
  auto online = ApiFailureOf(client->ExchangeAsync(ExchangeRequest{"A"}));
  ASSERT_TRUE(online);
  EXPECT_EQ(online->StatusCode(), -1);
  EXPECT_EQ(online->Result().Error, 30);
  EXPECT_TRUE(online->Inner());

  SetOffline();
  auto offline = ApiFailureOf(client->ExchangeAsync(ExchangeRequest{"A"}));
  ASSERT_TRUE(offline);
  EXPECT_EQ(offline->StatusCode(), -100);
  EXPECT_EQ(MessageOf(client->ExchangeAsync(ExchangeRequest{"A"})), "Network Unreachable");
  EXPECT_FALSE(offline->Inner());
}

TEST_F(GiftCodeClientTest, StockRefreshLeavesTheBodyUnreadAndOnlyTakes200) {
  auto schedule = std::make_shared<ScheduleClient>("", http);
  Reply("/v1/Schedule/RefreshStockInfo", 200, "not json at all");
  schedule->RefreshStockInfoPostAsync().Get();
  schedule->RefreshStockInfoGetAsync().Get();
  Reply("/v1/Schedule/RefreshStockInfo", 204, "");
  EXPECT_EQ(MessageOf(schedule->RefreshStockInfoGetAsync()),
            "The HTTP status code of the response was not expected (204).");
  Reply("/v1/Schedule/RefreshStockInfo", 400, R"({"error": 4})");
  EXPECT_EQ(ApiFailureOf(schedule->RefreshStockInfoPostAsync())->Result().Error, 4);
}

}  // namespace
}  // namespace Quillmarsh::Services::Clients

#include "payments/clients/pay_client.h"

#include "../gateway_test_base.h"
#include "payments/clients/generic_login_result_extensions.h"
#include "payments/clients/payment_accounts_link.h"

namespace payments_test {
namespace {

using namespace Quillmarsh::Payment::V1;
using Quillmarsh::Services::Accounts::Features::PaymentAccountsLink;
using Quillmarsh::Services::Accounts::Features::PurchaseErrorKind;

constexpr const char* kOrder =
    R"({"id": %ID%, "created_at": "2026-12-29T10:00:00+08:00", "player_id": "42",
        "currency": "CNY", "charged": 600, "status": 9, "third_party_order_id": "GPA.1"})";

std::string OrderWithId(const std::string& id) {
  std::string text = kOrder;
  text.replace(text.find("%ID%"), 4, id);
  return text;
}

class PayClientTest : public GatewayTestBase {
 protected:
  std::shared_ptr<PayClient> client = std::make_shared<PayClient>("", http);
};

TEST_F(PayClientTest, RequestBodiesAndPaths) {
  for (const char* path :
       {"/v1/Pay/ListSKU", "/v1/Pay/ListUnshippedOrders", "/v1/Pay/Purchase", "/v1/Pay/Claim"}) {
    Reply(path, 200, R"({"skus": [], "orders": []})");
  }
  client->SetBaseUrl(gateway->BaseUrl() + "//");
  client->ListSKUAsync({}).Get();
  client->ListUnshippedOrdersAsync().Get();
  client
      ->PurchaseAsync({.Sku_id = *qm::Guid::Parse("3E1F0A52-7C44-4D0B-9B1E-5A6C7D8E9F01"),
                       .Qty = 1,
                       .Extra = std::nullopt})
      .Get();
  client->ClaimAsync({.Order_id = 12345678901234567, .Claim_extra = std::nullopt}).Get();
  client->ClaimAsync({.Order_id = 12345678901234567, .Claim_extra = ""}).Get();

  const auto requests = gateway->Requests();
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].target, "/v1/Pay/ListSKU");
  EXPECT_EQ(requests[0].body, "{}");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].Header("Accept"), "application/json");
  EXPECT_EQ(requests[1].body, "");
  EXPECT_EQ(requests[1].Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(requests[2].body, R"({"sku_id":"3e1f0a52-7c44-4d0b-9b1e-5a6c7d8e9f01","qty":1})");
  // 17 digits, exact: beyond what a double holds.
  EXPECT_EQ(requests[3].body, R"({"order_id":"12345678901234567"})");
  EXPECT_EQ(requests[4].body, R"({"order_id":"12345678901234567","claim_extra":""})");
}

TEST_F(PayClientTest, OrdersReadIdsFromNumbersOrStringsAndKeepUnknownStatuses) {
  Reply("/v1/Pay/ListOrder", 200,
        R"({"orders": [)" + OrderWithId("12345678901234567") + "," +
            OrderWithId(R"("12345678901234568")") + "]}");
  const auto orders = client->ListOrderAsync({}).Get().Orders;
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(orders[0].Id, 12345678901234567);
  EXPECT_EQ(orders[1].Id, 12345678901234568);
  EXPECT_EQ(orders[0].Player_id, 42);
  EXPECT_EQ(static_cast<int>(orders[0].Status), 9);
  EXPECT_FALSE(orders[0].Sku_name);
  EXPECT_EQ(orders[0].Third_party_order_id, "GPA.1");

  Reply("/v1/Pay/Claim", 200, "{}");
  EXPECT_FALSE(client->ClaimAsync({.Order_id = 1, .Claim_extra = std::nullopt}).Get().Order);
  Reply("/v1/Pay/ListSKU", 200, R"({"catalogue": []})");
  EXPECT_EQ(ApiMessage(FailureOf(client->ListSKUAsync({}))),
            "Could not deserialize the response body stream as Quillmarsh.Payment.V1."
            "ListSKUReply.");
  Reply("/v1/Pay/QueryOrder", 400, R"({"error": 20003, "errordetails": {"x": "y"}})");
  const auto error = FailureAs<ApiError>(client->QueryOrderAsync({.Order_id = 1}));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Result().Error, 20003);
  EXPECT_EQ(error->Result().Errordetails->at("x"), "y");
}

TEST_F(PayClientTest, OfflineOnlyTheClaimIsRefusedAtOnce) {
  Reply("/v1/Pay/ListSKU", 200, R"({"skus": []})");
  SetReachable(false);
  EXPECT_TRUE(client->ListSKUAsync({}).Get().Skus.empty());
  const auto claim = FailureOf(client->ClaimAsync({.Order_id = 7, .Claim_extra = std::nullopt}));
  EXPECT_EQ(ApiMessage(claim), "Network Unreachable");
  EXPECT_EQ(gateway->RequestsTo("/v1/Pay/Claim").size(), 0u);
}

TEST_F(PayClientTest, AFailedSendIsNoNetworkOnlyWhileOffline) {
  gateway->Stop();
  const auto online = FailureAs<ApiError>(client->PurchaseAsync({}));
  ASSERT_TRUE(online);
  EXPECT_EQ(online->StatusCode(), -1);
  SetReachable(false);
  EXPECT_EQ(ApiMessage(FailureOf(client->PurchaseAsync({}))), "Network Unreachable");
}

TEST(PayNotificationTest, OnlyAnAlreadyClaimedOrderShowsTheOwnedToast) {
  qm::testing::TestRuntime runtime;
  auto& link = PaymentAccountsLink::Current();
  std::vector<std::pair<std::string, float>> toasts;
  link.ShowMsgOnTransformParent = [&](const std::string& text, float s) {
    toasts.emplace_back(text, s);
  };
  link.LegacyErrorText = [](PaymentAccountsLink::LegacyErrCode code, const std::string&) {
    return code == PaymentAccountsLink::LegacyErrCode::Owned ? std::string("已拥有")
                                                             : std::string();
  };
  using Outcome = GenericLoginResultExtensions::PurchaseOutcome;
  for (const auto& result :
       {Outcome::Ok({}), Outcome::Err({.Error = PurchaseErrorKind::SkuNotFound}),
        Outcome::Err({.Error = PurchaseErrorKind::OrderAlreadyClaimed})}) {
    EXPECT_EQ(GenericLoginResultExtensions::ShowUINotification(result, ""),
              (std::pair<bool, std::string>{false, ""}));
  }
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], (std::pair<std::string, float>{"已拥有", 4.0f}));
}

}  // namespace
}  // namespace payments_test

namespace payments_test {
namespace {

using namespace Quillmarsh::Payment::V1;

// The sandbox's payment service, through the client: states move as a store or a web page says.
class PaymentServiceTest : public GatewayTestBase {
 protected:
  std::shared_ptr<PayClient> client = std::make_shared<PayClient>("", http);
  Order Buy(PayType way) {
    http->SetDefaultHeader("x-distro-id",
                           way == PayType::GooglePlay ? "sample-global" : "sample-vietnam");
    const auto skus = client->ListSKUAsync({}).Get().Skus;
    const auto sku = std::find_if(skus.begin(), skus.end(),
                                  [&](const SKU& each) { return each.Pay_type == way; });
    EXPECT_NE(sku, skus.end());
    return *client->PurchaseAsync({.Sku_id = sku->Id, .Qty = 2, .Extra = std::nullopt}).Get().Order;
  }
};

TEST_F(PaymentServiceTest, AStoreOrderIsClaimedOnceAndAWebOrderOnlyAfterItsPage) {
  const Order store = Buy(PayType::GooglePlay);
  EXPECT_EQ(store.Status, OrderStatus::Placed);
  EXPECT_EQ(store.Charged, 1200);
  EXPECT_TRUE(store.Payload->find("productId") != std::string::npos);
  const auto claimed = client->ClaimAsync({.Order_id = store.Id, .Claim_extra = "token"}).Get();
  EXPECT_EQ(claimed.Order->Status, OrderStatus::Claimed);
  const auto again =
      FailureAs<ApiError>(client->ClaimAsync({.Order_id = store.Id, .Claim_extra = std::nullopt}));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Result().Error, 20003);
  EXPECT_EQ(again->Result().Errordetails->at("third_party_order_id"),
            claimed.Order->Third_party_order_id);

  const Order web = Buy(PayType::PayerMax);
  EXPECT_TRUE(web.Extra->find("redirectUrl") != std::string::npos);
  EXPECT_EQ(
      client->ClaimAsync({.Order_id = web.Id, .Claim_extra = std::nullopt}).Get().Order->Status,
      OrderStatus::Placed);
  EXPECT_EQ(client->QueryOrderAsync({.Order_id = web.Id}).Get().Order->Status, OrderStatus::Placed);
  qm::http::HttpRequest page;
  page.method = "POST";
  page.url = "/sandbox/Pay/Complete";
  page.body = R"({"order_id": ")" + std::to_string(web.Id) + R"("})";
  EXPECT_EQ(http->Send(std::move(page)).statusCode, 200);
  EXPECT_EQ(client->ListUnshippedOrdersAsync().Get().Orders.size(), 1u);
  EXPECT_EQ(client->ClaimUnshippedOrdersAsync().Get().Orders.at(0).Status, OrderStatus::Claimed);
  EXPECT_EQ(client->ListOrderAsync({}).Get().Orders.size(), 2u);
}

}  // namespace
}  // namespace payments_test

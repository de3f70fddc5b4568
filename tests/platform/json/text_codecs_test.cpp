#include "platform/json/text_codecs.h"

#include <gtest/gtest.h>

#include "platform/json/binder.h"
#include "platform/text/decimal.h"
#include "platform/text/guid.h"

namespace qm::json {
namespace {

struct Order {
  Guid Id;
  Decimal Price;
  std::optional<Decimal> Discount;
  Decimal Total;
  static constexpr auto kFields =
      json::Fields(json::Required("id", &Order::Id), json::Required("price", &Order::Price),
                   json::Optional("discount", &Order::Discount),
                   json::Optional("total", &Order::Total).Using<DecimalText>())
          .Named("Quillmarsh.Payment.Order");
};

TEST(JsonTextCodecs, GuidAndDecimalKeepTheirExactForm) {
  const auto order = Read<Order>(
      R"({"id": "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "price": 19.990, "discount": "",)"
      R"( "total": "2.345"})");
  EXPECT_EQ(order.Id.ToString(), "6f9619ff-8b86-d011-b42d-00c04fc964ff");
  EXPECT_EQ(order.Price.ToString(), "19.990");  // the written scale, never a binary float's
  EXPECT_FALSE(order.Discount.has_value());
  EXPECT_EQ(order.Total.ToString(), "2.345");
  EXPECT_EQ(Write(order),
            R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","price":19.990,"discount":null,)"
            R"("total":"2.345"})");

  for (const char* text : {R"({"id": "nope", "price": 1})", R"({"id": 5, "price": 1})",
                           R"({"id": "6f9619ff-8b86-d011-b42d-00c04fc964ff", "price": "x"})",
                           R"({"id": "6f9619ff-8b86-d011-b42d-00c04fc964ff", "price": ""})"}) {
    EXPECT_THROW(Read<Order>(text), ShapeError) << text;
  }
}

}  // namespace
}  // namespace qm::json

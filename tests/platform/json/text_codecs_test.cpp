/*
 * Binds JSON objects to structs through their kFields tables and writes them back, which pins down
 * the text forms of Guid, Decimal and the date types. The tests read a document, check the parsed
 * members and then compare the complete written text, so member order and exact spelling count.
 * Input of the wrong kind, or text that does not parse as the member's type, must end in a
 * ShapeError.
 */
#include "platform/json/text_codecs.h"

#include <gtest/gtest.h>

#include "platform/json/binder.h"
#include "platform/text/decimal.h"
#include "platform/text/guid.h"
#include "platform/time/date_time.h"

namespace qm::json {
namespace {

// Price and Total share a type but not a form: the default codec writes Price as a bare number,
// 19.990, while DecimalText writes Total as a string, "2.345".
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
  // The id is given in braces and upper case and must come back bare and in lower case.
  const auto order = Read<Order>(
      R"({"id": "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "price": 19.990, "discount": "",)"
      R"( "total": "2.345"})");
  EXPECT_EQ(order.Id.ToString(), "6f9619ff-8b86-d011-b42d-00c04fc964ff");
  EXPECT_EQ(order.Price.ToString(), "19.990");  // the written scale, never a binary float's
  // An empty string reads as no value for the optional Discount, which is then written as null.
  // The required price below throws on the same empty string.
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

namespace qm::json {
namespace {

// Three date forms side by side: a plain DateTimeOffset keeps its numeric offset, ZuluDate writes
// a Z with no fraction here, and DateTime writes seven fraction digits and a Z.
struct Session {
  DateTimeOffset Created;
  std::optional<DateTimeOffset> Expire;
  DateTimeOffset Until;
  DateTime Seen;
  static constexpr auto kFields =
      json::Fields(json::Required("created", &Session::Created),
                   json::Optional("expire", &Session::Expire).Using<ZuluDate>(),
                   json::Optional("until", &Session::Until), json::Optional("seen", &Session::Seen))
          .Named("Quillmarsh.Account.Session");
};

TEST(JsonTextCodecs, DatesWithOffsets) {
  // "until" is left out, so the member stays at its default and is written as
  // 0001-01-01T00:00:00+00:00.
  const auto session = Read<Session>(
      R"({"created": "2026-03-01T08:30:00.1234567+08:00", "expire": "2026-03-02T00:00:00Z",)"
      R"( "seen": "2026-03-01T00:00:00Z"})");
  EXPECT_EQ(session.Created.Offset(), TimeSpan::FromHours(8));
  ASSERT_TRUE(session.Expire.has_value());
  EXPECT_EQ(Write(session),
            R"({"created":"2026-03-01T08:30:00.1234567+08:00","expire":"2026-03-02T00:00:00Z",)"
            R"("until":"0001-01-01T00:00:00+00:00","seen":"2026-03-01T00:00:00.0000000Z"})");
  // The written form is stable: reading it and writing it again gives the same text, the defaulted
  // "until" included.
  EXPECT_EQ(Write(Read<Session>(Write(session))), Write(session));
  EXPECT_FALSE(Read<Session>(R"({"created": "2026-03-01T08:30:00Z", "expire": ""})").Expire);
  // A number, free text, and a well-formed date that the calendar does not have.
  for (const char* text : {R"({"created": 1})", R"({"created": "yesterday"})",
                           R"({"created": "2026-02-30T00:00:00Z"})"}) {
    EXPECT_THROW(Read<Session>(text), ShapeError) << text;
  }
}

}  // namespace
}  // namespace qm::json

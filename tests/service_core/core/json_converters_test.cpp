#include "service_core/core/json_converters.h"

#include <gtest/gtest.h>

#include "service_core/core/language_id_transformer.h"

namespace Quillmarsh::Services::Core {
namespace {

using Libs::Localization::ClientLanguage;

struct Request {
  std::int64_t Order_id = 0;
  std::optional<std::int64_t> Extra{};
  static constexpr auto kFields =
      qm::json::Fields(qm::json::Required("order_id", &Request::Order_id),
                       qm::json::Optional("extra", &Request::Extra));
};

TEST(JsonConvertersTest, LongToStringWritesExactDigitsAndReadsThemBack) {
  qm::json::Options options;
  LongToStringConverter::AddTo(options);
  const Request request{.Order_id = (std::int64_t{1} << 53) + 1};
  const auto text = qm::json::Write(request, options);
  EXPECT_EQ(text, R"({"order_id":"9007199254740993","extra":null})");
  EXPECT_EQ(qm::json::Read<Request>(text, options).Order_id, request.Order_id);
  EXPECT_EQ(qm::json::Read<Request>(R"({"order_id":12})", options).Order_id, 12);
  qm::json::Options payment;
  ValueToStringConverter::AddTo(payment);
  EXPECT_EQ(qm::json::Write(Request{.Order_id = 5, .Extra = 6}, payment),
            R"({"order_id":"5","extra":"6"})");
}

TEST(JsonConvertersTest, EnumKeyedMapsUseNamesAndReadNamesInAnyCaseOrNumbers) {
  using Map = std::map<ClientLanguage, std::int32_t>;
  qm::json::Options options;
  NumericDictionaryConverter::AddTo<Map>(options);
  const Map map{{ClientLanguage::English, 1}, {ClientLanguage::Thai, 2}};
  EXPECT_EQ(qm::json::Write(map, options), R"({"English":1,"Thai":2})");
  const auto read = qm::json::Read<Map>(R"({"chinese":3,"16":4,"Korean":5})", options);
  EXPECT_EQ(
      read,
      (Map{{ClientLanguage::Chinese, 3}, {ClientLanguage::Thai, 4}, {ClientLanguage::Korean, 5}}));
  EXPECT_TRUE(qm::json::Read<Map>("null", options).empty());

  const auto fails = [&](const char* text, const std::string& message) {
    try {
      (void)qm::json::Read<Map>(text, options);
      ADD_FAILURE() << text << " was read";
    } catch (const qm::json::ShapeError& e) {
      EXPECT_EQ(std::string(e.what()), message) << text;
    }
  };
  fails(R"({"Klingon":1})", "failed to parse json property Klingon");
  fails(R"({"english":1,"English":2})", "failed to parse json property English");
}

TEST(JsonConvertersTest, IntegerKeyedMapsParseTheirKeysByTheKeyType) {
  using Map = std::map<std::uint16_t, std::string>;
  qm::json::Options options;
  NumericDictionaryConverter::AddTo<Map>(options);
  EXPECT_EQ(qm::json::Write(Map{{7, "a"}}, options), R"({"7":"a"})");
  EXPECT_EQ(qm::json::Read<Map>(R"({"65535":"b"})", options), (Map{{65535, "b"}}));
  for (const char* text : {R"({"-1":"x"})", R"({"65536":"x"})", R"({"1a":"x"})"}) {
    try {
      (void)qm::json::Read<Map>(text, options);
      ADD_FAILURE() << text << " was read";
    } catch (const qm::json::ShapeError& e) {
      EXPECT_NE(std::string(e.what()).find("into UInt16"), std::string::npos) << e.what();
    }
  }
  using Bytes = std::map<std::uint8_t, int>;
  qm::json::Options small;
  NumericDictionaryConverter::AddTo<Bytes>(small);
  EXPECT_THROW(qm::json::Read<Bytes>(R"({"1":1})", small), qm::json::ShapeError);
}

}  // namespace
}  // namespace Quillmarsh::Services::Core

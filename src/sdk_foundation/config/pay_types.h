#pragma once

// Pay methods of a distribution ("payTypes"): one record, `NativePaymentType`, whose type text
// names a `PayType`. `PayTypeConverter` reads each entry; an entry that is not a JSON object
// fails the whole document. Any thread.

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/json/fields.h"

namespace qm::json {
class Value;
class Context;
}  // namespace qm::json

namespace ZaraDuz::Config {

namespace json = qm::json;

struct IPayType {
  virtual ~IPayType() = default;
  std::string Type;  // key "type"
};

struct NativePaymentType : IPayType {
  static constexpr auto kFields = json::Fields(json::Optional("type", &NativePaymentType::Type))
                                      .Named("ZaraDuz.Config.NativePaymentType");
};

using PayTypeList = std::vector<std::shared_ptr<IPayType>>;

struct PayTypeConverter {
  static std::shared_ptr<IPayType> Read(const json::Value& value, json::Context& context);
  static json::Value Write(const std::shared_ptr<IPayType>& value, json::Context& context);
  static bool CanConvert(const std::type_info& type) { return type == typeid(IPayType); }
};

}  // namespace ZaraDuz::Config

/*
 * Reads a JSON object into a plain record through one shared lookup by key.
 */
#include "service_core/transport/domain_info.h"

#include "platform/json/value.h"

namespace Alibaba::pdns {

DomainInfo DomainInfo::FromJson(const qm::json::Value& value) {
  const auto& object = value.AsObject();
  const auto text = [&](std::string_view key) -> std::optional<std::string> {
    const auto* member = object.Find(key);
    if (!member) return std::nullopt;
    return member->Text();
  };
  DomainInfo info;
  info.id = text("id");
  info.url = text("url");
  // Replaces the member's default of an empty string, so a record without this key ends with a
  // null host.
  info.host = text("host");
  info.data = text("data");
  info.startTime = text("startTime");
  info.stopTime = text("stopTime");
  info.code = text("code");
  return info;
}

}  // namespace Alibaba::pdns

#pragma once

// The record of an HTTP-DNS lookup with details, as the Java resolver reports it. Each field is
// the text of the value under its key, and null when the key is absent. Plain data.
// A plain value; any thread.

#include <optional>
#include <string>

namespace qm::json {
class Value;
}

namespace Alibaba::pdns {

struct DomainInfo {
  std::optional<std::string> id;
  std::optional<std::string> url;
  std::optional<std::string> host = std::string();
  std::optional<std::string> data;
  std::optional<std::string> startTime;
  std::optional<std::string> stopTime;
  std::optional<std::string> code;

  // From a JSON object; `qm::json::ShapeError` for any other value.
  static DomainInfo FromJson(const qm::json::Value& value);

  friend bool operator==(const DomainInfo&, const DomainInfo&) = default;
};

}  // namespace Alibaba::pdns

#pragma once

// Items that the player claimed from mail attachments, as the game module's notification poll
// delivers them and as the SDK's mail-claim event hands them back to the game module. Plain
// models: nothing in the runtime reads, writes or fills them, so any thread may build and copy
// them. They mirror the mail service's attachment and attachment property field for field, so
// a null text or list stays apart from an empty one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillmarsh::MailService::V1 {

struct PlatformGameItemProperty {
  std::optional<std::string> Id;
  std::optional<std::string> Value;

  bool operator==(const PlatformGameItemProperty&) const = default;
};

struct PlatformGameItem {
  std::optional<std::string> Id;
  std::int64_t Count = 0;
  std::optional<std::vector<PlatformGameItemProperty>> Properties;
  std::optional<std::string> Extra;
  std::optional<std::string> MinVersion;

  bool operator==(const PlatformGameItem&) const = default;
};

struct ClaimedPlatformGameItems {
  std::optional<std::string> Id;
  std::optional<std::vector<PlatformGameItem>> PlatformGameItems;

  bool operator==(const ClaimedPlatformGameItems&) const = default;
};

}  // namespace Quillmarsh::MailService::V1

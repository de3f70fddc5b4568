#include "platform/mqtt/packet_checks.h"

#include <string>

#include "platform/base/errors.h"
#include "platform/mqtt/topic_checks.h"

namespace qm::mqtt {

namespace {

constexpr std::size_t kMaxStringBytes = 65535;

std::size_t VariableByteIntegerSize(std::size_t value) {
  std::size_t size = 1;
  while (value >= 128) {
    value /= 128;
    ++size;
  }
  return size;
}

// The PUBLISH packet's remaining length: topic, packet identifier, properties, payload.
std::size_t PublishRemainingLength(const ApplicationMessage& message) {
  std::size_t properties = 2;  // payload format indicator
  if (message.contentType) properties += 3 + message.contentType->size();
  const std::size_t packetId = message.qos > 0 ? 2 : 0;
  const std::size_t head =
      2 + message.topic.size() + packetId + VariableByteIntegerSize(properties) + properties;
  return head + message.payload.size();
}

}  // namespace

void CheckPublishMessage(const ApplicationMessage& message) {
  CheckPublishTopic(message.topic);
  if (message.qos < 0 || message.qos > 2) throw ArgumentError("The MQTT QoS must be 0, 1 or 2.");
  if (message.contentType && message.contentType->size() > kMaxStringBytes) {
    throw ArgumentError("The MQTT content type is longer than 65535 bytes.");
  }
  const auto length = PublishRemainingLength(message);
  if (length > kMaxRemainingLength) {
    throw ArgumentError("The MQTT message is too large for a packet: " + std::to_string(length) +
                        " bytes, at most 268435455.");
  }
}

void CheckSubscribeRequest(const SubscribeRequest& request) {
  const auto& filter = request.filter;
  CheckTopicFilter(filter.topic);
  if (filter.qos < 0 || filter.qos > 2) throw ArgumentError("The MQTT QoS must be 0, 1 or 2.");
  if (filter.retainHandling < 0 || filter.retainHandling > 2) {
    throw ArgumentError("The MQTT retain handling must be 0, 1 or 2.");
  }
  if (request.subscriptionIdentifier &&
      (*request.subscriptionIdentifier == 0 ||
       *request.subscriptionIdentifier > kMaxSubscriptionIdentifier)) {
    throw ArgumentError("The MQTT subscription identifier must be from 1 to 268435455.");
  }
}

}  // namespace qm::mqtt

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

// Fixed header: the type byte and the remaining length.
std::size_t WholePacket(std::size_t remainingLength) {
  return 1 + VariableByteIntegerSize(remainingLength) + remainingLength;
}

}  // namespace

std::size_t PublishPacketSize(const ApplicationMessage& message) {
  return WholePacket(PublishRemainingLength(message));
}

// Packet identifier, properties (the subscription identifier), then the filter and its options.
std::size_t SubscribePacketSize(const SubscribeRequest& request) {
  std::size_t properties = 0;
  if (request.subscriptionIdentifier) {
    properties = 1 + VariableByteIntegerSize(*request.subscriptionIdentifier);
  }
  const std::size_t remaining =
      2 + VariableByteIntegerSize(properties) + properties + 2 + request.filter.topic.size() + 1;
  return WholePacket(remaining);
}

// Packet identifier, no properties, then each topic.
std::size_t UnsubscribePacketSize(const std::vector<std::string>& topics) {
  std::size_t remaining = 2 + 1;
  for (const auto& topic : topics)
    remaining += 2 + topic.size();
  return WholePacket(remaining);
}

void CheckFitsBroker(std::size_t size, std::uint32_t limit, std::string_view what) {
  if (limit == 0 || size <= limit) return;
  throw ArgumentError("The MQTT " + std::string(what) + " is too large for the broker: " +
                      std::to_string(size) + " bytes, at most " + std::to_string(limit) + ".");
}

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

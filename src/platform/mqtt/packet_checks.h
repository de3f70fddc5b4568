#pragma once

// What MQTT 5 allows in the PUBLISH and SUBSCRIBE packets that this client sends, checked before
// anything is sent, so that a request the broker or the library would refuse fails alone and at
// once. Any thread. A bad topic or filter throws `ProtocolError` (topic_checks.h); the rest
// throws `ArgumentError` naming the field.
//
// PUBLISH: QoS 0, 1 or 2; a content type of at most 65535 bytes; the whole packet within MQTT's
// largest remaining length, 268435455 bytes. SUBSCRIBE: QoS and retain handling 0, 1 or 2; a
// subscription identifier, when there is one, from 1 to 268435455.
//
// A broker may name a smaller Maximum Packet Size in its CONNACK and closes the connection on a
// larger packet: `CheckFitsBroker` refuses such a packet, counted whole (fixed header included)
// as the broker counts it, before it goes out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mqtt/mqtt_types.h"

namespace qm::mqtt {

inline constexpr std::uint32_t kMaxSubscriptionIdentifier = 268435455;
inline constexpr std::size_t kMaxRemainingLength = 268435455;

void CheckPublishMessage(const ApplicationMessage& message);
void CheckSubscribeRequest(const SubscribeRequest& request);

// The whole packet that the client sends for each, in bytes.
std::size_t PublishPacketSize(const ApplicationMessage& message);
std::size_t SubscribePacketSize(const SubscribeRequest& request);
std::size_t UnsubscribePacketSize(const std::vector<std::string>& topics);

// `ArgumentError` naming `what` when a packet of `size` bytes is above the broker's `limit`; a
// limit of 0 is none.
void CheckFitsBroker(std::size_t size, std::uint32_t limit, std::string_view what);

}  // namespace qm::mqtt

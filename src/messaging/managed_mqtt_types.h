#pragma once

// The records of the managed MQTT client: its options, a queued message, a subscribe request
// with its topic filters, and the data of its own events.

#include <chrono>
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/mqtt/mqtt_types.h"
#include "platform/text/guid.h"
#include "platform/time/clock.h"

namespace Quillmarsh::Infra::Messaging::MQTTClient {

// A message waiting in the outgoing queue; the id tells it apart from equal messages.
struct ManagedMqttApplicationMessage {
  qm::Guid Id;
  qm::mqtt::ApplicationMessage ApplicationMessage;
};

enum class MqttPendingMessagesOverflowStrategy {
  DropOldestQueuedMessage = 0,
  DropNewMessage = 1,
};

struct ManagedMqttClientOptions {
  // The connect options; their communication time-out also bounds connecting and disconnecting.
  std::optional<qm::mqtt::ConnectOptions> ClientOptions;
  // Pause after a pass that left the client unconnected.
  qm::Clock::Duration AutoReconnectDelay = std::chrono::seconds(5);
  // How long a pass waits for subscription changes before it checks the connection again.
  qm::Clock::Duration ConnectionCheckInterval = std::chrono::seconds(1);
  int MaxPendingMessages = INT_MAX;
  MqttPendingMessagesOverflowStrategy PendingMessagesOverflowStrategy =
      MqttPendingMessagesOverflowStrategy::DropNewMessage;
  int MaxTopicFiltersInSubscribeUnsubscribePackets = INT_MAX;
};

// A subscribe request as callers build it: the tables of the managed client take only requests
// with exactly one filter, sent as one SUBSCRIBE packet each.
struct MqttClientSubscribeOptions {
  std::vector<qm::mqtt::TopicFilter> TopicFilters;
  std::optional<std::uint32_t> SubscriptionIdentifier;
};

struct ApplicationMessageProcessedEventArgs {
  ManagedMqttApplicationMessage ApplicationMessage;
  // Null after a successful publish.
  std::exception_ptr Exception;
};

struct ApplicationMessageSkippedEventArgs {
  ManagedMqttApplicationMessage ApplicationMessage;
};

struct ConnectingFailedEventArgs {
  // Present only when the broker answered.
  std::optional<qm::mqtt::ConnectResult> ConnectResult;
  std::exception_ptr Exception;
};

struct ManagedProcessFailedEventArgs {
  std::exception_ptr Exception;
};

}  // namespace Quillmarsh::Infra::Messaging::MQTTClient

/*
 * Separates the messaging client from the concrete reconnecting client through two abstract types.
 * Control goes in through the start, stop, subscribe and enqueue operations, and results come back
 * through events. Some events belong to the managed client itself, while others are forwarded from
 * the MQTT client inside it.
 */
#pragma once

// What the messaging client needs of its managed MQTT client: the managed operations plus
// subscribing with one whole subscribe request, whose identifier must reach the broker.

#include <memory>
#include <string>
#include <vector>

#include "messaging/managed_mqtt_types.h"
#include "platform/async/async_event.h"
#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "platform/base/event.h"

namespace Quillmarsh::Infra::Messaging::MQTTClient {

// An event of the inner MQTT client, reached through the managed client.
template <class... Args>
class IForwardedEvent {
 public:
  virtual ~IForwardedEvent() = default;
  // Keep the returned subscription: it stands for the handler's registration, and `MessagingCore`
  // collects its own in `handlers`.
  [[nodiscard]] virtual qm::Subscription Subscribe(
      std::function<qm::Task<void>(Args...)> handler) = 0;
};

class IReconnectingMqttClient {
 public:
  virtual ~IReconnectingMqttClient() = default;

  virtual void Dispose() = 0;
  // Unlike the overload that takes a list of filters, this one has room for a subscription
  // identifier, by which incoming messages are matched to receivers.
  virtual qm::Task<void> SubscribeAsync(MqttClientSubscribeOptions options) = 0;

  virtual qm::AsyncEvent<ApplicationMessageProcessedEventArgs>&
  ApplicationMessageProcessedAsync() = 0;
  virtual IForwardedEvent<qm::mqtt::ReceivedMessage>& ApplicationMessageReceivedAsync() = 0;
  virtual qm::AsyncEvent<ApplicationMessageSkippedEventArgs>& ApplicationMessageSkippedAsync() = 0;
  virtual IForwardedEvent<>& ConnectedAsync() = 0;
  virtual qm::AsyncEvent<ConnectingFailedEventArgs>& ConnectingFailedAsync() = 0;
  virtual qm::AsyncEvent<>& ConnectionStateChangedAsync() = 0;
  virtual IForwardedEvent<qm::mqtt::DisconnectInfo>& DisconnectedAsync() = 0;
  virtual qm::AsyncEvent<ManagedProcessFailedEventArgs>&
  SynchronizingSubscriptionsFailedAsync() = 0;

  virtual bool IsConnected() const = 0;
  virtual bool IsStarted() const = 0;
  // Returned by value, so editing the result does not reconfigure the client.
  virtual std::optional<ManagedMqttClientOptions> Options() const = 0;
  virtual int PendingApplicationMessagesCount() const = 0;

  virtual qm::Task<void> EnqueueAsync(qm::mqtt::ApplicationMessage applicationMessage) = 0;
  // Lets the caller choose the message `Id` and recognise the same message in the processed and
  // skipped events.
  virtual qm::Task<void> EnqueueAsync(ManagedMqttApplicationMessage applicationMessage) = 0;
  virtual qm::Task<void> PingAsync(qm::CancellationToken cancel) = 0;
  virtual qm::Task<void> StartAsync(ManagedMqttClientOptions options) = 0;
  virtual qm::Task<void> StopAsync(bool cleanDisconnect = true) = 0;
  virtual qm::Task<void> SubscribeAsync(std::vector<qm::mqtt::TopicFilter> topicFilters) = 0;
  virtual qm::Task<void> UnsubscribeAsync(std::vector<std::string> topics) = 0;
};

}  // namespace Quillmarsh::Infra::Messaging::MQTTClient

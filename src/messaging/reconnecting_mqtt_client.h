#pragma once

// Keeps one MQTT 5 connection alive for the messaging client: a connection loop on a thread of
// its own (connect, check every `ConnectionCheckInterval`, wait `AutoReconnectDelay` after a
// failed attempt, DISCONNECT when stopped), a FIFO of outgoing messages published one at a time
// by a publisher thread while connected and kept across losses, and a table of one subscribe
// request per topic, sent from the loop and sent again, one SUBSCRIBE each, after every
// reconnection without a stored session, so that each topic keeps its subscription identifier.
// After a lost connection the loop connects again only once the handlers of `DisconnectedAsync`
// have run for it, so that a handler that stops the client (a server's DISCONNECT that ends it)
// is never overtaken by a new connection. The inner client raises its events one at a time, so
// a handler of `ConnectedAsync`, `ApplicationMessageReceivedAsync` or `DisconnectedAsync` that
// never completes holds back every later event, and with them reconnection until the next
// `StopAsync`: a new `StartAsync` connects, and connects again after a loss, without waiting
// for handlers of a connection from before the stop or of a failed attempt.
//
// Threads. Any thread may call the operations. The loop and the publisher have a dedicated
// thread each and raise this client's own events there, awaiting each raise; the inner client's
// three events come on its own thread. Handlers of `ConnectingFailedAsync` and
// `ConnectionStateChangedAsync` must not wait for `StopAsync`, which waits for the loop.
// `Dispose` waits for both threads to end, except when it is called from one of them or from a
// handler of the inner client's events: then it only cancels, the threads keep the shared state
// alive until they have ended, and the loop's end closes the inner client. The runtime's end
// stops both threads and closes the inner client too, so neither a connection nor a thread of a
// client outlives the runtime, whoever still holds the client.

#include <memory>

#include "messaging/disposable.h"
#include "messaging/i_reconnecting_mqtt_client.h"
#include "messaging/mqtt_net_logger.h"
#include "platform/mqtt/mqtt_client.h"

namespace Quillmarsh::Infra::Messaging::MQTTClient {

namespace detail {
struct ManagedCore;
}

class ReconnectingMqttClient final : public Disposable, public IReconnectingMqttClient {
 public:
  // `ArgumentError` naming "mqttClient" or "logger" when one is missing.
  ReconnectingMqttClient(std::unique_ptr<qm::mqtt::MqttClient> mqttClient,
                         std::shared_ptr<IMqttNetLogger> logger);
  ~ReconnectingMqttClient() override;

  void Dispose() override { Disposable::Dispose(); }
  // Fails at once (throws) when disposed, for a request without exactly one filter, and for a
  // filter, QoS, retain handling or identifier that MQTT does not allow (packet_checks.h), so
  // that every request taken can be sent. Recorded for the loop's next wake-up; a request that
  // the broker's connection refuses later is reported through
  // `SynchronizingSubscriptionsFailedAsync` and forgotten, and the others go on in order.
  qm::Task<void> SubscribeAsync(MqttClientSubscribeOptions options) override;

  qm::AsyncEvent<ApplicationMessageProcessedEventArgs>& ApplicationMessageProcessedAsync() override;
  IForwardedEvent<qm::mqtt::ReceivedMessage>& ApplicationMessageReceivedAsync() override;
  qm::AsyncEvent<ApplicationMessageSkippedEventArgs>& ApplicationMessageSkippedAsync() override;
  IForwardedEvent<>& ConnectedAsync() override;
  qm::AsyncEvent<ConnectingFailedEventArgs>& ConnectingFailedAsync() override;
  qm::AsyncEvent<>& ConnectionStateChangedAsync() override;
  IForwardedEvent<qm::mqtt::DisconnectInfo>& DisconnectedAsync() override;
  qm::AsyncEvent<ManagedProcessFailedEventArgs>& SynchronizingSubscriptionsFailedAsync() override;

  qm::mqtt::MqttClient& InternalClient() const;
  bool IsConnected() const override;
  bool IsStarted() const override;
  std::optional<ManagedMqttClientOptions> Options() const override;
  int PendingApplicationMessagesCount() const override;

  // Fails (through the task) before the first start and for a bad topic. A message that can
  // never be sent (its QoS, or too large for any packet or for the broker's Maximum Packet
  // Size) is refused alone when its turn comes, without costing the connection:
  // reported through `ApplicationMessageProcessedAsync` with its error and dropped, and the
  // messages after it go out in order.
  qm::Task<void> EnqueueAsync(qm::mqtt::ApplicationMessage applicationMessage) override;
  qm::Task<void> EnqueueAsync(ManagedMqttApplicationMessage applicationMessage) override;
  qm::Task<void> PingAsync(qm::CancellationToken cancel) override;
  qm::Task<void> StartAsync(ManagedMqttClientOptions options) override;
  // Completes after the loop's final step: DISCONNECT when `cleanDisconnect`, then the
  // subscription tables are cleared. Queued messages are dropped at once.
  qm::Task<void> StopAsync(bool cleanDisconnect = true) override;
  // One request per filter, without an identifier. Throws, recording none, when one of them
  // is refused as above.
  qm::Task<void> SubscribeAsync(std::vector<qm::mqtt::TopicFilter> topicFilters) override;
  // Fails at once (throws) when disposed and, recording none of them, when one topic breaks
  // MQTT's rules for a filter. Removals that the broker's Maximum Packet Size refuses together
  // go out one topic at a time, and only a topic refused alone is reported.
  qm::Task<void> UnsubscribeAsync(std::vector<std::string> topics) override;

 protected:
  void DisposeCore(bool disposing) override;

 private:
  std::shared_ptr<detail::ManagedCore> core_;
};

}  // namespace Quillmarsh::Infra::Messaging::MQTTClient

#pragma once

// The shared state of a `MessagingClient`, held by the client and weakly by its receivers and
// by the handlers it attaches to the managed client. Internal to the messaging module.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "messaging/messaging_receiver.h"
#include "messaging/reconnecting_mqtt_client.h"
#include "platform/base/event.h"

namespace Quillmarsh::Infra::Messaging::detail {

struct MessagingCore : std::enable_shared_from_this<MessagingCore> {
  MessagingCore(int gameId, std::string serverUrl);

  // Attaches the handlers; called once the core is owned by a shared pointer.
  void AttachHandlers();

  qm::Task<void> Publish(std::string topic, std::string bytes, bool isBinary,
                         std::optional<std::string> mime, int qos);
  qm::Task<void> Disconnect();
  std::shared_ptr<MessagingReceiver> Open(const std::optional<std::string>& topic, bool subscribes,
                                          bool publishes);
  std::shared_ptr<MessagingReceiver> FindReceiver(std::uint32_t id);

  qm::Task<void> OnConnected();
  qm::Task<void> OnConnectingFailed(MQTTClient::ConnectingFailedEventArgs args);
  qm::Task<void> OnDisconnected(qm::mqtt::DisconnectInfo info);
  qm::Task<void> OnMessage(qm::mqtt::ReceivedMessage message);

  const int gameId;
  const std::string serverUrl;
  std::unique_ptr<MQTTClient::ReconnectingMqttClient> mqttClient;

  std::mutex receiversLock;
  std::map<std::uint32_t, std::shared_ptr<MessagingReceiver>> receivers;
  std::atomic<std::uint32_t> subscriptionId{1};

  qm::Event<int> onConnectionFailed;
  qm::Event<> onConnectionSuccess;
  qm::Event<int, bool> onDisConnect;

  // Last, so that the handlers go before the managed client does.
  qm::SubscriptionBag handlers;
};

}  // namespace Quillmarsh::Infra::Messaging::detail

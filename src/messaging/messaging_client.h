#pragma once

// The game module's publish/subscribe channel to the company's MQTT 5 broker. Made with the
// game's id and the broker's host, connected as the signed-in user, it opens one
// `MessagingReceiver` per logical topic T: it subscribes to "c/" + T and publishes to "s/" + T.
// Incoming messages are routed by subscription identifier, which is the receiver id, never by
// topic. Reconnection, queueing and the subscription table belong to the managed client, which
// this class owns.
//
// The broker speaks plain TCP on port 1883 and takes the session token as the MQTT password;
// nothing here logs it.
//
// Threads. The game calls the operations (opening receivers from one thread at a time). The
// three connection events are raised on worker threads: the managed client's connection loop
// and the MQTT client's own thread. `OnConnectionFailed` is raised inside the connection loop,
// which waits for it: its handlers must not wait for `Disconnect` or `ConnectAsUser`.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "messaging/messaging_receiver.h"
#include "platform/async/task.h"
#include "platform/base/event.h"

namespace Quillmarsh::Infra::Messaging {

namespace MQTTClient {
class ReconnectingMqttClient;
}

using ConnectFailedDelegate = void(int reason);
using ConnectedDelegate = void();
using DisConnectedDelegate = void(int reason, bool wasConnected);

class MessagingClient {
 public:
  MessagingClient(int gameId, std::string serverUrl);
  ~MessagingClient();
  MessagingClient(const MessagingClient&) = delete;
  MessagingClient& operator=(const MessagingClient&) = delete;

  // Completes once the connection loop runs, before the broker has answered. While started, it
  // first disconnects, which drops every receiver.
  qm::Task<void> ConnectAsUser(std::int64_t uId, std::string token);
  // A clean stop; every receiver is dropped.
  qm::Task<void> Disconnect();
  // Waits, blocking, until the connection loop has ended. The loop sends no DISCONNECT of its
  // own; closing the MQTT client's library handle still sends one on a live connection.
  void Dispose();

  std::shared_ptr<MessagingReceiver> OpenBidirectionalConnections(std::optional<std::string> topic);
  std::shared_ptr<MessagingReceiver> OpenSubscribingConnection(std::optional<std::string> topic);
  std::shared_ptr<MessagingReceiver> OpenPublishingConnection(std::optional<std::string> topic);
  // `InvalidOperationError` "Receiver not created by this client" for another client's receiver.
  void TerminateConnection(const std::shared_ptr<MessagingReceiver>& receiver);

  // The CONNACK reason code (128 unspecified, 135 not authorized, 136 server unavailable, ...).
  qm::Event<int>& OnConnectionFailed();
  qm::Event<>& OnConnectionSuccess();
  // The DISCONNECT reason code and whether the client had been connected.
  qm::Event<int, bool>& OnDisConnect();

  // The managed client, for tests of the module.
  MQTTClient::ReconnectingMqttClient& ManagedClient();

 private:
  std::shared_ptr<detail::MessagingCore> core_;
};

}  // namespace Quillmarsh::Infra::Messaging

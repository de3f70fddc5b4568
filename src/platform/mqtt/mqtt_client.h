#pragma once

// An MQTT 5 client over plain TCP: one connection at a time, no automatic reconnection, no
// stored session, no offline buffering and no re-sending of its own. Whoever holds it decides
// when to connect again; each connection is a new one with clean start.
//
// Threads. Any thread may call the operations. The client answers on a thread of its own: it
// completes the tasks there (so continuations run there) and raises its three events there, one
// at a time, each raise awaited before the next, in the order the broker's packets came. Handlers
// must not block that thread; they may await anything, including this client's operations.
//
// Completion points. Connect: on CONNACK. Publish: on PUBACK (QoS 1), PUBCOMP (QoS 2), when sent
// (QoS 0). Subscribe: on SUBACK. Unsubscribe: on UNSUBACK; all topics go in one packet.
// Disconnect: when DISCONNECT (reason 0) went out and the connection is closed. Ping: at once,
// without a packet: it succeeds while connected and fails with `CommunicationError` otherwise.
// Every operation that waits for the broker fails with a time-out `CommunicationError` after the
// connect options' communication time-out, on the runtime's clock.
//
// Ends. When a connection or an attempt at one ends, the operations still waiting fail with
// `CommunicationError` first, and then `DisconnectedAsync` is raised once:
//   own DISCONNECT                 reason 0, wasConnected true
//   broker's DISCONNECT            its reason code and reason string, wasConnected true
//   connection lost without one    128, wasConnected true
//   failed or abandoned attempt    the CONNACK code when the broker refused, else 128;
//                                  wasConnected false
// Destroying the client, or `Close`, closes the connection, cancels what waits
// (`MqttCanceledError`), ends the client's thread and raises nothing more; after `Close` a
// connect fails with `MqttCanceledError` and the other operations as without a connection. A
// connection that is still up is dropped without a DISCONNECT (its socket is shut down before the
// library, which would send one, closes it); should its socket not be told apart from another
// connection to the same port made at the same time, the library's DISCONNECT goes out.
//
// The password is handed to the connection only; the client logs nothing of its options.

#include <memory>
#include <string>
#include <vector>

#include "platform/async/async_event.h"
#include "platform/async/cancellation.h"
#include "platform/async/task.h"
#include "platform/mqtt/mqtt_errors.h"
#include "platform/mqtt/mqtt_types.h"

namespace qm::mqtt {

namespace detail {
class MqttCore;
}

class MqttClient {
 public:
  MqttClient();
  ~MqttClient();
  MqttClient(const MqttClient&) = delete;
  MqttClient& operator=(const MqttClient&) = delete;

  // Fails with `ConnectRefusedError` when the broker refuses, `CommunicationError` when no
  // answer comes, `MqttCanceledError` on `cancel`, and `InvalidOperationError` while connected
  // or connecting.
  Task<ConnectResult> ConnectAsync(ConnectOptions options,
                                   CancellationToken cancel = CancellationToken::None());
  // Sends DISCONNECT with reason 0 and closes. Without a connection it does nothing; an attempt
  // in progress is abandoned. On `cancel` or time-out the connection is closed without waiting.
  Task<void> DisconnectAsync(CancellationToken cancel = CancellationToken::None());
  bool IsConnected() const;
  // True from a connect's start until its CONNACK or its failure.
  bool IsConnecting() const;
  // Operations (connect, publish, subscribe, ...) still waiting for the broker's answer.
  std::size_t PendingOperations() const;
  // Not from the client's own thread while it is needed there: it ends that thread.
  void Close();
  bool IsClosed() const;

  // `ProtocolError` for a bad topic, `ArgumentError` for a QoS outside 0 to 2 or a message too
  // large for a packet (packet_checks.h), `CommunicationError` when not connected or when the
  // connection breaks. Here and for the two below, a packet above the Maximum Packet Size of the
  // broker's CONNACK fails with `ArgumentError` and is not sent: the broker would close the
  // connection on it.
  Task<PublishResult> PublishAsync(ApplicationMessage message);
  // One SUBSCRIBE packet. `ProtocolError` for a bad filter, `ArgumentError` for a QoS, retain
  // handling or identifier out of range.
  Task<SubscribeResult> SubscribeAsync(SubscribeRequest request);
  // One UNSUBSCRIBE packet with every topic. `ArgumentError` for an empty list.
  Task<UnsubscribeResult> UnsubscribeAsync(std::vector<std::string> topics);
  Task<void> PingAsync(CancellationToken cancel = CancellationToken::None());

  // Raised after each successful connect, before its task completes.
  AsyncEvent<>& ConnectedAsync();
  AsyncEvent<DisconnectInfo>& DisconnectedAsync();
  AsyncEvent<ReceivedMessage>& ApplicationMessageReceivedAsync();

 private:
  std::shared_ptr<detail::MqttCore> core_;
};

}  // namespace qm::mqtt

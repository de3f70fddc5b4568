#pragma once

// One logical topic T of a `MessagingClient`: it receives what the broker sends to "c/" + T and
// publishes to "s/" + T, as its kind allows. Only the client makes receivers; the receiver id is
// also the subscription identifier that routes incoming messages to it.
//
// Threads. The receive events are raised on the MQTT client's receiving thread, one message at
// a time; handlers hand work to the main thread themselves. Publishing may be called from any
// thread; its task completes once the message is queued, and fails with `ObjectDisposedError`
// when the client is gone.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/async/task.h"
#include "platform/base/event.h"
#include "platform/json/binder.h"
#include "platform/mqtt/mqtt_types.h"

namespace Quillmarsh::Infra::Messaging {

class MessagingClient;
namespace detail {
struct MessagingCore;
}

using ReceivedMessageDelegate = void(const std::vector<std::uint8_t>& message,
                                     const std::optional<std::string>& mime);
using ReceivedStringMessageDelegate = void(const std::string& message,
                                           const std::optional<std::string>& mime);

class MessagingReceiver {
 public:
  MessagingReceiver(std::weak_ptr<detail::MessagingCore> client, std::uint32_t receiverId,
                    std::optional<std::string> subscribeTopic,
                    std::optional<std::string> publishTopic);

  // Every message for this receiver, as bytes.
  qm::Event<const std::vector<std::uint8_t>&, const std::optional<std::string>&> OnReceiveMessage;
  // The messages marked as UTF-8 character data, as text.
  qm::Event<const std::string&, const std::optional<std::string>&> OnReceiveStringMessage;

  // QoS 1 to the publish topic; payload format 0 when `binary`, else 1.
  qm::Task<void> Publish(std::span<const std::uint8_t> body, std::optional<std::string> mime,
                         bool binary);
  qm::Task<void> PublishText(const std::string& text, std::optional<std::string> mime);
  // The record's compact JSON text, as "application/json".
  template <class T>
  qm::Task<void> PublishJson(const T& body) {
    return PublishText(qm::json::Write(body), std::string("application/json"));
  }

  void NotifyReceivedMessage(const std::string& message, qm::mqtt::PayloadFormat format,
                             const std::optional<std::string>& mime);

 private:
  friend class MessagingClient;
  friend struct detail::MessagingCore;

  std::weak_ptr<detail::MessagingCore> Client;
  std::uint32_t ReceiverId;
  std::optional<std::string> SubscribeTopic;
  std::optional<std::string> PublishTopic;
};

}  // namespace Quillmarsh::Infra::Messaging

/*
 * Links one topic pair to the client's shared core in both directions. Outgoing text and bytes
 * both go through `Publish`, which hands the core its own copy; incoming payloads enter at
 * `NotifyReceivedMessage` and fan out to the byte and text events.
 */
#include "messaging/messaging_receiver.h"

#include "messaging/disposable.h"
#include "messaging/messaging_core.h"
#include "platform/text/utf.h"

namespace Quillmarsh::Infra::Messaging {

MessagingReceiver::MessagingReceiver(std::weak_ptr<detail::MessagingCore> client,
                                     std::uint32_t receiverId,
                                     std::optional<std::string> subscribeTopic,
                                     std::optional<std::string> publishTopic)
    : Client(std::move(client)),
      ReceiverId(receiverId),
      SubscribeTopic(std::move(subscribeTopic)),
      PublishTopic(std::move(publishTopic)) {}

qm::Task<void> MessagingReceiver::Publish(std::span<const std::uint8_t> body,
                                          std::optional<std::string> mime, bool binary) {
  // Weak because the core's `receivers` map owns the receivers: a strong pointer back would form a
  // cycle. The lock keeps the core alive during the call.
  auto client = Client.lock();
  if (!client) {
    return qm::Task<void>::FromException(
        std::make_exception_ptr(ObjectDisposedError("MessagingClient")));
  }
  // The body is copied before the call, so the caller's span need not outlive it. A missing
  // publish topic goes on as an empty string.
  return client->Publish(PublishTopic.value_or(""), std::string(body.begin(), body.end()), binary,
                         std::move(mime), 1);
}

qm::Task<void> MessagingReceiver::PublishText(const std::string& text,
                                              std::optional<std::string> mime) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // The length counts bytes, not characters: "é" in UTF-8 gives 2.
  return Publish(std::span<const std::uint8_t>(bytes, text.size()), std::move(mime), false);
}

void MessagingReceiver::NotifyReceivedMessage(const std::string& message,
                                              qm::mqtt::PayloadFormat format,
                                              const std::optional<std::string>& mime) {
  if (!OnReceiveMessage.Empty()) {
    const std::vector<std::uint8_t> bytes(message.begin(), message.end());
    OnReceiveMessage.Raise(bytes, mime);
  }
  // Text marked as UTF-8 raises both events, bytes first, so a handler attached to both sees it
  // twice.
  if (format == qm::mqtt::PayloadFormat::Utf8 && !OnReceiveStringMessage.Empty()) {
    OnReceiveStringMessage.Raise(qm::text::DecodeUtf8Lossy(message), mime);
  }
}

}  // namespace Quillmarsh::Infra::Messaging

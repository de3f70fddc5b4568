/*
 * Runs one MQTT connection and shares it among many receivers. `Open` numbers each receiver and
 * subscribes with that number as the identifier; the broker returns it with each matching message,
 * and `OnMessage` uses it to find the receiver again. `MessagingClient` is a thin front for a
 * shared `MessagingCore`, which owns the MQTT client, the receiver table and the events. Handlers
 * are attached at construction, before a connection can start, and `receiversLock` guards the
 * table.
 */
#include "messaging/messaging_client.h"

#include <utility>

#include "messaging/messaging_core.h"
#include "messaging/mqtt_net_logger.h"
#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/mqtt/reason_codes.h"
#include "platform/text/format.h"
#include "platform/text/random.h"

namespace Quillmarsh::Infra::Messaging {

namespace {

using MQTTClient::ConnectingFailedEventArgs;
using MQTTClient::ManagedMqttClientOptions;
using MQTTClient::ReconnectingMqttClient;

// One generator for every client of the process, made when the first client needs it.
struct ClientIdRandom {
  qm::Random random;
};

// An exception pointer can only be examined by rethrowing it. It must not be null, since
// rethrowing a null pointer is undefined.
std::string ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

namespace detail {

MessagingCore::MessagingCore(int gameId, std::string serverUrl)
    : gameId(gameId),
      serverUrl(std::move(serverUrl)),
      mqttClient(std::make_unique<ReconnectingMqttClient>(
          std::make_unique<qm::mqtt::MqttClient>(),
          std::make_shared<MQTTClient::MqttNetNullLogger>())) {}

void MessagingCore::AttachHandlers() {
  // This needs a `shared_ptr` that already owns the core, which is why attaching is a step of its
  // own and not part of the constructor. The handlers hold weak references because the core owns
  // the MQTT client: strong ones would form a cycle and keep both alive forever.
  auto weak = weak_from_this();
  handlers += mqttClient->ConnectedAsync().Subscribe([weak]() -> qm::Task<void> {
    if (auto self = weak.lock()) return self->OnConnected();
    return qm::CompletedTask();
  });
  handlers += mqttClient->ConnectingFailedAsync().Subscribe(
      [weak](ConnectingFailedEventArgs args) -> qm::Task<void> {
        if (auto self = weak.lock()) return self->OnConnectingFailed(std::move(args));
        return qm::CompletedTask();
      });
  handlers += mqttClient->DisconnectedAsync().Subscribe(
      [weak](qm::mqtt::DisconnectInfo info) -> qm::Task<void> {
        if (auto self = weak.lock()) return self->OnDisconnected(std::move(info));
        return qm::CompletedTask();
      });
  handlers += mqttClient->ApplicationMessageReceivedAsync().Subscribe(
      [weak](qm::mqtt::ReceivedMessage message) -> qm::Task<void> {
        if (auto self = weak.lock()) return self->OnMessage(std::move(message));
        return qm::CompletedTask();
      });
  handlers += mqttClient->ApplicationMessageProcessedAsync().Subscribe(
      [](MQTTClient::ApplicationMessageProcessedEventArgs) { return qm::CompletedTask(); });
  handlers += mqttClient->ApplicationMessageSkippedAsync().Subscribe(
      [](MQTTClient::ApplicationMessageSkippedEventArgs) { return qm::CompletedTask(); });
}

// The returned task is that of the enqueue, so its completion means the message was queued, not
// that the broker has it.
qm::Task<void> MessagingCore::Publish(std::string topic, std::string bytes, bool isBinary,
                                      std::optional<std::string> mime, int qos) {
  qm::mqtt::ApplicationMessage message;
  message.topic = std::move(topic);
  message.payload = std::move(bytes);
  message.qos = qos;
  // The broker does not keep the message for later subscribers.
  message.retain = false;
  message.contentType = std::move(mime);
  message.payloadFormat =
      isBinary ? qm::mqtt::PayloadFormat::Unspecified : qm::mqtt::PayloadFormat::Utf8;
  return mqttClient->EnqueueAsync(std::move(message));
}

qm::Task<void> MessagingCore::Disconnect() {
  auto self = shared_from_this();
  co_await self->mqttClient->StopAsync(true).ResumeAnywhere();
  // Declared before the lock so that it is destroyed after it: the receivers are swapped out under
  // the lock, and their last references go only once it is released.
  std::map<std::uint32_t, std::shared_ptr<MessagingReceiver>> dropped;
  std::lock_guard lock(self->receiversLock);
  dropped.swap(self->receivers);
}

// The prefixes keep the two directions apart: topic "room" is subscribed as "c/room" and published
// as "s/room". A missing topic counts as empty and gives "c/" and "s/".
std::shared_ptr<MessagingReceiver> MessagingCore::Open(const std::optional<std::string>& topic,
                                                       bool subscribes, bool publishes) {
  const auto id = subscriptionId.fetch_add(1);
  const std::string logical = topic.value_or("");
  auto receiver = std::make_shared<MessagingReceiver>(
      weak_from_this(), id, subscribes ? std::optional<std::string>("c/" + logical) : std::nullopt,
      publishes ? std::optional<std::string>("s/" + logical) : std::nullopt);
  bool added;
  {
    std::lock_guard lock(receiversLock);
    // The receiver enters the table before the subscribe request goes out, so even the first
    // message finds it. `emplace` never replaces an entry; if the number were already taken, no
    // subscription would be made. Receivers that only publish are stored too, and the table keeps
    // them alive until they are terminated or the client disconnects.
    added = receivers.emplace(id, receiver).second;
  }
  if (subscribes && added) {
    MQTTClient::MqttClientSubscribeOptions request;
    qm::mqtt::TopicFilter filter;
    filter.topic = *receiver->SubscribeTopic;
    // Quality of service 1 means at least once, so a receiver may see the same message twice.
    filter.qos = 1;
    filter.noLocal = false;
    filter.retainAsPublished = false;
    // Zero asks the broker to send retained messages whenever the subscription is made.
    filter.retainHandling = 0;
    request.TopicFilters.push_back(std::move(filter));
    request.SubscriptionIdentifier = id;
    mqttClient->SubscribeAsync(std::move(request));
  }
  return receiver;
}

// Returns a shared reference and releases the lock first, so a receiver being notified outlives
// its removal, and its handlers can open or terminate receivers without blocking on this lock.
std::shared_ptr<MessagingReceiver> MessagingCore::FindReceiver(std::uint32_t id) {
  std::lock_guard lock(receiversLock);
  const auto found = receivers.find(id);
  return found == receivers.end() ? nullptr : found->second;
}

qm::Task<void> MessagingCore::OnConnected() {
  qm::Log::Info("Connected to messageing broker");
  onConnectionSuccess.Raise();
  return qm::CompletedTask();
}

qm::Task<void> MessagingCore::OnConnectingFailed(ConnectingFailedEventArgs args) {
  qm::Log::Info(
      qm::text::Format("failed connecting to messageing broker: {0}", ErrorText(args.Exception)));
  // Stands for every failure that is not a refusal by the broker. A network error is thus reported
  // as `kServerUnavailable`, while a `ConnectRefusedError` replaces it with the broker's own code.
  int reason = qm::mqtt::ReasonCode::kServerUnavailable;
  try {
    std::rethrow_exception(args.Exception);
  } catch (const qm::mqtt::ConnectRefusedError& refused) {
    reason = refused.ResultCode();
  } catch (...) {
  }
  // Only this refusal stops the client; after other failures it stays started and can try again.
  if (reason == qm::mqtt::ReasonCode::kNotAuthorized) {
    // Not awaited: the stop ends only after the connection loop, which waits for this handler.
    mqttClient->StopAsync(true).Detach("stopping the messaging client after a refusal");
  }
  onConnectionFailed.Raise(reason);
  return qm::CompletedTask();
}

qm::Task<void> MessagingCore::OnDisconnected(qm::mqtt::DisconnectInfo info) {
  // Keeps the core alive across the stop below, since the calling lambda gives up its own
  // reference as soon as it returns.
  auto self = shared_from_this();
  qm::Log::Info(
      qm::text::Format("disconnected from mqtt server, reason: {0} {1}, wasConnected: {2}",
                       qm::mqtt::DisconnectReasonName(info.reason), info.reasonText,
                       info.wasConnected ? "True" : "False"));
  // After an administrative disconnect the client is stopped first, and listeners hear of it only
  // when the stop has finished.
  if (info.reason == qm::mqtt::ReasonCode::kAdministrativeAction) {
    co_await self->mqttClient->StopAsync(true).ResumeAnywhere();
  }
  self->onDisConnect.Raise(info.reason, info.wasConnected);
}

qm::Task<void> MessagingCore::OnMessage(qm::mqtt::ReceivedMessage message) {
  try {
    // Overlapping subscriptions can put several identifiers on one message, and each receiver
    // found gets the payload. An identifier whose receiver was already terminated is skipped. An
    // exception ends the loop and is logged here, so it does not reach the MQTT client.
    for (const auto id : message.subscriptionIdentifiers) {
      if (auto receiver = FindReceiver(id)) {
        receiver->NotifyReceivedMessage(message.payload, message.payloadFormat,
                                        message.contentType);
      }
    }
  } catch (...) {
    qm::Log::Warning("Unexpected exception when handling message");
    qm::Log::Warning(ErrorText(std::current_exception()));
  }
  return qm::CompletedTask();
}

}  // namespace detail

MessagingClient::MessagingClient(int gameId, std::string serverUrl)
    : core_(std::make_shared<detail::MessagingCore>(gameId, std::move(serverUrl))) {
  core_->AttachHandlers();
}

MessagingClient::~MessagingClient() = default;

qm::Task<void> MessagingClient::ConnectAsUser(std::int64_t uId, std::string token) {
  // The coroutine works on its own reference, so it can finish even if the `MessagingClient` is
  // destroyed while it is suspended.
  auto core = core_;
  const auto n = qm::Runtime::Current().Get<ClientIdRandom>().random.NextInt(0, 2147483646);
  // Game 7, user 42 and random number 1234 give "7_42_1234". A broker drops an existing connection
  // when another arrives with the same client id, so the random part lets one user be connected
  // more than once.
  const auto clientId = qm::text::Format("{0}_{1}_{2}", core->gameId, uId, n);
  // Reconnecting goes through `Disconnect`, which empties the receiver table, so receivers opened
  // earlier must be opened again. On a first connect this is skipped, and receivers opened
  // beforehand remain.
  if (core->mqttClient->IsStarted()) co_await core->Disconnect().ResumeAnywhere();

  qm::mqtt::ConnectOptions connect;
  connect.host = core->serverUrl;
  connect.port = 1883;
  connect.userName = std::to_string(uId);
  connect.password = std::move(token);
  if (!clientId.empty()) connect.clientId = clientId;
  ManagedMqttClientOptions options;
  options.ClientOptions = std::move(connect);
  co_await core->mqttClient->StartAsync(std::move(options)).ResumeAnywhere();
}

qm::Task<void> MessagingClient::Disconnect() {
  return core_->Disconnect();
}

void MessagingClient::Dispose() {
  core_->mqttClient->Dispose();
}

std::shared_ptr<MessagingReceiver> MessagingClient::OpenBidirectionalConnections(
    std::optional<std::string> topic) {
  // The flags are `subscribes` and then `publishes`.
  return core_->Open(topic, true, true);
}

std::shared_ptr<MessagingReceiver> MessagingClient::OpenSubscribingConnection(
    std::optional<std::string> topic) {
  return core_->Open(topic, true, false);
}

std::shared_ptr<MessagingReceiver> MessagingClient::OpenPublishingConnection(
    std::optional<std::string> topic) {
  // Sends no subscribe request and leaves `SubscribeTopic` empty, so terminating this receiver
  // later sends no unsubscribe either.
  return core_->Open(topic, false, true);
}

void MessagingClient::TerminateConnection(const std::shared_ptr<MessagingReceiver>& receiver) {
  // A receiver whose core is gone locks to null and is rejected just like one from another client.
  if (!receiver || receiver->Client.lock() != core_) {
    throw qm::InvalidOperationError("Receiver not created by this client");
  }
  {
    std::lock_guard lock(core_->receiversLock);
    // Removed before unsubscribing, so messages still under way find no receiver. Erasing a number
    // that is no longer there does nothing, for example after `Disconnect`.
    core_->receivers.erase(receiver->ReceiverId);
  }
  if (receiver->SubscribeTopic) core_->mqttClient->UnsubscribeAsync({*receiver->SubscribeTopic});
}

// Passes on the reason code chosen in `OnConnectingFailed`. The reference points into the core, so
// use it only while the client exists.
qm::Event<int>& MessagingClient::OnConnectionFailed() {
  return core_->onConnectionFailed;
}
qm::Event<>& MessagingClient::OnConnectionSuccess() {
  return core_->onConnectionSuccess;
}
// The arguments are the disconnect reason and whether the connection had been established before.
qm::Event<int, bool>& MessagingClient::OnDisConnect() {
  return core_->onDisConnect;
}

// Stopping the client through this reference leaves the receiver table as it is, whereas
// `Disconnect` clears it.
MQTTClient::ReconnectingMqttClient& MessagingClient::ManagedClient() {
  return *core_->mqttClient;
}

}  // namespace Quillmarsh::Infra::Messaging

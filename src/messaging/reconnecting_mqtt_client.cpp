#include "messaging/reconnecting_mqtt_client.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/async/blocking_queue.h"
#include "platform/async/sync.h"
#include "platform/async/thread_pool.h"
#include "platform/async/worker_thread.h"
#include "platform/base/runtime.h"
#include "platform/mqtt/packet_checks.h"
#include "platform/mqtt/reason_codes.h"
#include "platform/mqtt/topic_checks.h"
#include "platform/text/format.h"

namespace Quillmarsh::Infra::Messaging::MQTTClient {

namespace {

using qm::CancellationSource;
using qm::CancellationToken;
using qm::Task;
using qm::mqtt::CommunicationError;

constexpr const char* kObjectName = "ReconnectingMqttClient";

// Set while a handler of the inner client's events runs its synchronous part, so that a dispose
// from there does not wait for threads that may be waiting for that very thread.
thread_local int tInnerHandlerDepth = 0;

// Blocks the calling worker until `task` is done or `cancel` fires (`OperationCanceledError`).
// An abandoned task still ends some day; its outcome is then of no interest.
template <class T>
T AwaitBlocking(const Task<T>& task, CancellationToken cancel) {
  if (!task.IsDone()) {
    auto done = std::make_shared<qm::ManualResetSignal>();
    task.OnCompleted([done] { done->Set(); });
    try {
      done->Wait(cancel);
    } catch (...) {
      task.Shared()->MarkObserved();
      throw;
    }
  }
  return task.Get();
}

template <class... Args>
class Forwarded final : public IForwardedEvent<Args...> {
 public:
  explicit Forwarded(qm::AsyncEvent<Args...>& inner) : inner_(inner) {}

  qm::Subscription Subscribe(std::function<Task<void>(Args...)> handler) override {
    return inner_.Subscribe([handler = std::move(handler)](Args... args) {
      ++tInnerHandlerDepth;
      struct Leave {
        ~Leave() { --tInnerHandlerDepth; }
      } leave;
      return handler(std::move(args)...);
    });
  }

 private:
  qm::AsyncEvent<Args...>& inner_;
};

enum class ReconnectionResult { StillConnected, Reconnected, Recovered, NotConnected, Stopped };

// The loop's connections and the handlers of the inner client's events for them. The inner
// client raises its events one at a time, in order: connected, then the messages, then the end
// of each connection, whose number is its place in the order of connecting. After a lost
// connection the loop begins no connect until its end has been through the handlers of the
// disconnect event, since a handler may stop it for good (a server's DISCONNECT that ends the
// messaging client), and the inner client reports the end only after it has stopped counting as
// connected. Each start is a run of its own: its loop waits for the ends of its own connections
// only, so it does not wait while the events are held back by a handler of an event of a
// connection from before the start, or of a failed attempt, which may never complete.
class ConnectionEnds {
 public:
  static constexpr std::uint64_t kNoRun = 0;

  void Started(std::uint64_t run) {
    std::lock_guard lock(lock_);
    currentRun_ = run;
    changed_.Set();
  }
  // The loop's connect succeeded. Its end may have been heard already.
  void Opened(std::uint64_t run) {
    std::lock_guard lock(lock_);
    if (++opened_ > heard_) runs_[opened_] = run;
  }
  // A connection that a stop kept is the new run's from now on.
  void Adopt(std::uint64_t run) {
    std::lock_guard lock(lock_);
    if (auto it = runs_.find(opened_); it != runs_.end()) it->second = run;
    changed_.Set();
  }

  // The raise of an event begins and ends. `connection` is 0 for a failed attempt's end.
  std::uint64_t BeginConnected() {
    std::lock_guard lock(lock_);
    Begin(RunOf(++raisedConnected_));
    return raisedConnected_;
  }
  std::uint64_t BeginOfCurrentConnection() {
    std::lock_guard lock(lock_);
    Begin(RunOf(raisedConnected_));
    return raisedConnected_;
  }
  void BeginFailedAttempt() {
    std::lock_guard lock(lock_);
    Begin(kNoRun);
  }
  void End(std::uint64_t endedConnection = 0) {
    std::lock_guard lock(lock_);
    raising_ = false;
    if (endedConnection > heard_) heard_ = endedConnection;
    runs_.erase(runs_.begin(), runs_.upper_bound(heard_));
    changed_.Set();
  }

  void WaitSettled(std::uint64_t run, CancellationToken token) {
    for (;;) {
      changed_.Reset();
      if (Settled(run)) return;
      changed_.Wait(token);
    }
  }

 private:
  std::uint64_t RunOf(std::uint64_t connection) const {
    if (auto it = runs_.find(connection); it != runs_.end()) return it->second;
    // Raised before the loop, which still waits for the connect, counted it.
    return connection > opened_ ? currentRun_ : kNoRun;
  }
  void Begin(std::uint64_t run) {
    raising_ = true;
    raisingRun_ = run;
    changed_.Set();
  }
  bool Settled(std::uint64_t run) const {
    std::lock_guard lock(lock_);
    const bool ownOutstanding = std::any_of(runs_.begin(), runs_.end(),
                                            [&](const auto& entry) { return entry.second == run; });
    if (!ownOutstanding) return true;
    return raising_ && raisingRun_ != run;
  }

  mutable std::mutex lock_;
  std::uint64_t currentRun_ = kNoRun;
  std::uint64_t opened_ = 0;
  std::uint64_t raisedConnected_ = 0;
  std::uint64_t heard_ = 0;
  // Connections opened by a loop whose end has not yet been through the handlers, by number.
  std::map<std::uint64_t, std::uint64_t> runs_;
  bool raising_ = false;
  std::uint64_t raisingRun_ = kNoRun;
  qm::ManualResetSignal changed_{true};
};

// Hands an event of the inner client to this client's handlers, telling `ends` which
// connection's event is being raised and when its handlers have all run.
Task<void> RelayConnected(std::shared_ptr<qm::AsyncEvent<>> relay,
                          std::shared_ptr<ConnectionEnds> ends) {
  ends->BeginConnected();
  co_await relay->RaiseAsync().ResumeAnywhere();
  ends->End();
}

Task<void> RelayReceived(std::shared_ptr<qm::AsyncEvent<qm::mqtt::ReceivedMessage>> relay,
                         std::shared_ptr<ConnectionEnds> ends, qm::mqtt::ReceivedMessage message) {
  ends->BeginOfCurrentConnection();
  co_await relay->RaiseAsync(std::move(message)).ResumeAnywhere();
  ends->End();
}

Task<void> RelayDisconnect(std::shared_ptr<qm::AsyncEvent<qm::mqtt::DisconnectInfo>> relay,
                           std::shared_ptr<ConnectionEnds> ends, qm::mqtt::DisconnectInfo info) {
  std::uint64_t connection = 0;
  if (info.wasConnected) {
    connection = ends->BeginOfCurrentConnection();
  } else {
    ends->BeginFailedAttempt();
  }
  co_await relay->RaiseAsync(std::move(info)).ResumeAnywhere();
  ends->End(connection);
}

using SubscriptionList = std::vector<std::pair<std::string, MqttClientSubscribeOptions>>;

// The one SUBSCRIBE packet of a request of the tables, which hold one filter each.
qm::mqtt::SubscribeRequest Packet(const MqttClientSubscribeOptions& request) {
  qm::mqtt::SubscribeRequest packet;
  packet.filter = request.TopicFilters.front();
  packet.subscriptionIdentifier = request.SubscriptionIdentifier;
  return packet;
}

bool Same(const MqttClientSubscribeOptions& a, const MqttClientSubscribeOptions& b) {
  const auto& x = a.TopicFilters.front();
  const auto& y = b.TopicFilters.front();
  return a.SubscriptionIdentifier == b.SubscriptionIdentifier && x.topic == y.topic &&
         x.qos == y.qos && x.noLocal == y.noLocal && x.retainAsPublished == y.retainAsPublished &&
         x.retainHandling == y.retainHandling;
}

// Insertion order is kept: remembered requests go out again in the order they were first made.
void Put(SubscriptionList& list, const std::string& topic, MqttClientSubscribeOptions options) {
  for (auto& [key, value] : list) {
    if (key == topic) {
      value = std::move(options);
      return;
    }
  }
  list.emplace_back(topic, std::move(options));
}

void Erase(SubscriptionList& list, const std::string& topic) {
  std::erase_if(list, [&](const auto& entry) { return entry.first == topic; });
}

}  // namespace

namespace detail {

struct ManagedCore : std::enable_shared_from_this<ManagedCore> {
  ManagedCore(std::shared_ptr<qm::mqtt::MqttClient> mqttClient,
              std::shared_ptr<IMqttNetLogger> logger)
      : client(std::move(mqttClient)),
        log(std::move(logger), kObjectName),
        connected(*connectedRelay),
        disconnected(*disconnectRelay),
        received(*receivedRelay) {
    relayTokens += client->ConnectedAsync().Subscribe(
        [relay = connectedRelay, ends = connectionEnds] { return RelayConnected(relay, ends); });
    relayTokens += client->ApplicationMessageReceivedAsync().Subscribe(
        [relay = receivedRelay, ends = connectionEnds](qm::mqtt::ReceivedMessage message) {
          return RelayReceived(relay, ends, std::move(message));
        });
    relayTokens += client->DisconnectedAsync().Subscribe(
        [relay = disconnectRelay, ends = connectionEnds](qm::mqtt::DisconnectInfo info) {
          return RelayDisconnect(relay, ends, std::move(info));
        });
  }

  ~ManagedCore() {
    // A client that still runs is not ended from one of its own handlers, which its thread is
    // in: the pool ends it. A closed one holds no connection and no thread, and goes here; so
    // does every client once the runtime has ended, since its end closes them.
    if (tInnerHandlerDepth > 0 && !client->IsClosed() && qm::Runtime::TryCurrent() != nullptr) {
      qm::ThreadPool::Current().Post([keep = std::move(client)] {});
    }
  }

  std::shared_ptr<qm::mqtt::MqttClient> client;
  MqttNetSourceLogger log;

  qm::AsyncEvent<ApplicationMessageProcessedEventArgs> processed;
  qm::AsyncEvent<ApplicationMessageSkippedEventArgs> skipped;
  qm::AsyncEvent<ConnectingFailedEventArgs> connectingFailed;
  qm::AsyncEvent<> connectionStateChanged;
  qm::AsyncEvent<ManagedProcessFailedEventArgs> synchronizingFailed;
  // The inner client's events reach the handlers through relays, which tell the loop whose
  // event is being raised and when the handlers of a connection's end have all run.
  std::shared_ptr<qm::AsyncEvent<>> connectedRelay = std::make_shared<qm::AsyncEvent<>>();
  std::shared_ptr<qm::AsyncEvent<qm::mqtt::ReceivedMessage>> receivedRelay =
      std::make_shared<qm::AsyncEvent<qm::mqtt::ReceivedMessage>>();
  std::shared_ptr<qm::AsyncEvent<qm::mqtt::DisconnectInfo>> disconnectRelay =
      std::make_shared<qm::AsyncEvent<qm::mqtt::DisconnectInfo>>();
  std::shared_ptr<ConnectionEnds> connectionEnds = std::make_shared<ConnectionEnds>();
  qm::SubscriptionBag relayTokens;
  Forwarded<> connected;
  Forwarded<qm::mqtt::DisconnectInfo> disconnected;
  Forwarded<qm::mqtt::ReceivedMessage> received;

  // Shared, so that peeking at the head copies no payload.
  qm::BlockingQueue<std::shared_ptr<const ManagedMqttApplicationMessage>> messageQueue;
  std::mutex messageQueueLock;

  SubscriptionList reconnectSubscriptions;  // the loop's own
  std::mutex subscriptionsLock;
  SubscriptionList subscriptions;
  std::vector<std::string> unsubscriptions;
  qm::Semaphore subscriptionsQueuedSignal{0};

  // Guards the fields below.
  mutable std::mutex stateLock;
  std::optional<CancellationSource> connectionCancellation;
  std::optional<Task<void>> maintainConnectionTask;
  std::optional<CancellationSource> publishingCancellation;
  std::optional<ManagedMqttClientOptions> options;
  bool isCleanDisconnect = false;
  // Each start is a run of the loop, numbered from 1.
  std::uint64_t runs = 0;

  std::atomic<bool> disposed{false};
  // Ends the waits that the parts leave uncancellable (a connect in progress) when the runtime
  // ends, so that its threads can be joined.
  CancellationSource abort;

  qm::WorkerThread loopThread{"mqtt-connection"};
  qm::WorkerThread publisherThread{"mqtt-publisher"};

  bool OnOwnThread() const {
    return loopThread.IsCurrentThread() || publisherThread.IsCurrentThread() ||
           tInnerHandlerDepth > 0;
  }

  ManagedMqttClientOptions CurrentOptions() const {
    std::lock_guard lock(stateLock);
    return *options;
  }

  // --- the connection loop -----------------------------------------------------------------

  void MaintainConnection(CancellationToken token, std::uint64_t run) {
    try {
      // A stop without DISCONNECT keeps the connection: it is this run's from now on.
      if (client->IsConnected()) connectionEnds->Adopt(run);
      while (!token.IsCancellationRequested())
        TryMaintainConnection(token, run);
    } catch (const qm::OperationCanceledError&) {
    } catch (...) {
      log.Error("Error exception while maintaining connection.", std::current_exception());
    }
    FinalStep();
    // Disposed from one of its own threads, which could not wait: the loop's end lets go of the
    // connection and the inner client's thread.
    if (disposed.load()) client->Close();
  }

  void FinalStep() {
    // A connect that succeeded during the stop may have started a publisher.
    StopPublishing();
    if (!disposed.load()) {
      bool clean;
      {
        std::lock_guard lock(stateLock);
        clean = isCleanDisconnect;
      }
      if (clean) Disconnect();
      log.Info("Stopped");
    }
    reconnectSubscriptions.clear();
    std::lock_guard lock(subscriptionsLock);
    subscriptions.clear();
    unsubscriptions.clear();
  }

  void Disconnect() {
    try {
      CancellationSource timeout;
      timeout.CancelAfter(CurrentOptions().ClientOptions->communicationTimeout);
      AwaitBlocking(client->DisconnectAsync(timeout.Token()), abort.Token());
    } catch (const CommunicationError& error) {
      if (error.TimedOut()) {
        log.Warning("Timeout while sending DISCONNECT packet.", std::current_exception());
      } else {
        log.Error("Error while disconnecting.", std::current_exception());
      }
    } catch (const qm::OperationCanceledError&) {
      log.Warning("Timeout while sending DISCONNECT packet.", std::current_exception());
    } catch (...) {
      log.Error("Error while disconnecting.", std::current_exception());
    }
  }

  void TryMaintainConnection(CancellationToken token, std::uint64_t run) {
    try {
      const bool wasConnected = client->IsConnected();
      switch (ReconnectIfRequired(token, run)) {
        case ReconnectionResult::StillConnected:
          // A connection kept across a stop has no publisher of this run yet.
          if (!Publishing()) StartPublishing();
          PublishSubscriptions(CurrentOptions().ConnectionCheckInterval, token);
          break;
        case ReconnectionResult::Reconnected:
          PublishReconnectSubscriptions(token);
          StartPublishing();
          break;
        case ReconnectionResult::Recovered:
          StartPublishing();
          break;
        case ReconnectionResult::NotConnected: {
          StopPublishing();
          qm::ManualResetSignal never;
          never.Wait(CurrentOptions().AutoReconnectDelay, token);
          break;
        }
        case ReconnectionResult::Stopped:
          break;
      }
      if (client->IsConnected() != wasConnected) {
        AwaitBlocking(connectionStateChanged.RaiseAsync(), abort.Token());
      }
    } catch (const qm::OperationCanceledError&) {
      if (abort.IsCancellationRequested()) throw;
    } catch (const CommunicationError&) {
      log.Warning("Communication error while maintaining connection.", std::current_exception());
    } catch (...) {
      log.Error("Error exception while maintaining connection.", std::current_exception());
    }
  }

  ReconnectionResult ReconnectIfRequired(CancellationToken token, std::uint64_t run) {
    if (client->IsConnected()) return ReconnectionResult::StillConnected;
    connectionEnds->WaitSettled(run, token);
    std::optional<qm::mqtt::ConnectResult> result;
    std::exception_ptr failure;
    try {
      // Not tied to the loop's token: a stop waits for an attempt in progress.
      CancellationSource timeout;
      auto connecting = BeginConnect(token, timeout);
      if (!connecting) return ReconnectionResult::Stopped;
      result = AwaitBlocking(*connecting, abort.Token());
      connectionEnds->Opened(run);
      if (result->resultCode != qm::mqtt::ReasonCode::kSuccess) {
        throw CommunicationError(
            qm::text::Format("Client connected but server denied connection with reason '{0}'.",
                             qm::mqtt::ConnectReasonName(result->resultCode)));
      }
      return result->sessionPresent ? ReconnectionResult::Recovered
                                    : ReconnectionResult::Reconnected;
    } catch (...) {
      if (abort.IsCancellationRequested()) throw;
      failure = std::current_exception();
    }
    // A handler that fails is logged; the pass still waits before the next attempt.
    try {
      AwaitBlocking(connectingFailed.RaiseAsync({result, failure}), abort.Token());
    } catch (...) {
      if (abort.IsCancellationRequested()) throw;
      log.Error("Error exception while maintaining connection.", std::current_exception());
    }
    return ReconnectionResult::NotConnected;
  }

  // Begins a connect unless the loop has been stopped. Checked and begun under the lock that a
  // stop takes to end the loop, so a stop either comes first and no attempt goes out, or waits
  // for this attempt.
  std::optional<Task<qm::mqtt::ConnectResult>> BeginConnect(const CancellationToken& token,
                                                            CancellationSource& timeout) {
    std::lock_guard lock(stateLock);
    if (!connectionCancellation || token.IsCancellationRequested()) return std::nullopt;
    const auto& connectOptions = *options->ClientOptions;
    timeout.CancelAfter(connectOptions.communicationTimeout);
    return client->ConnectAsync(connectOptions, timeout.Token());
  }

  void PublishSubscriptions(qm::Clock::Duration timeout, CancellationToken token) {
    const auto end = qm::Clock::Current().SinceStart() + timeout;
    for (;;) {
      const auto remaining =
          std::max(qm::Clock::Duration::zero(), end - qm::Clock::Current().SinceStart());
      if (!subscriptionsQueuedSignal.Wait(remaining, token)) return;

      std::vector<MqttClientSubscribeOptions> added;
      std::vector<std::string> removed;
      {
        std::lock_guard lock(subscriptionsLock);
        for (auto& [topic, request] : subscriptions)
          added.push_back(std::move(request));
        subscriptions.clear();
        removed.swap(unsubscriptions);
      }
      if (added.empty() && removed.empty()) continue;

      log.Verbose(qm::text::Format("Publishing {0} added and {1} removed subscriptions",
                                   added.size(), removed.size()));
      for (const auto& topic : removed)
        Erase(reconnectSubscriptions, topic);
      for (const auto& request : added)
        Put(reconnectSubscriptions, request.TopicFilters.front().topic, request);

      const auto batchSize = static_cast<std::size_t>(
          std::max(1, CurrentOptions().MaxTopicFiltersInSubscribeUnsubscribePackets));
      std::vector<MqttClientSubscribeOptions> batch;
      for (auto& request : added) {
        batch.push_back(std::move(request));
        if (batch.size() >= batchSize) {
          SendSubscribeUnsubscribe(std::move(batch), {}, token);
          batch.clear();
        }
      }
      SendSubscribeUnsubscribe(std::move(batch), {}, token);

      std::vector<std::string> topics;
      for (auto& topic : removed) {
        topics.push_back(std::move(topic));
        if (topics.size() >= batchSize) {
          SendSubscribeUnsubscribe({}, std::move(topics), token);
          topics.clear();
        }
      }
      SendSubscribeUnsubscribe({}, std::move(topics), token);
    }
  }

  void PublishReconnectSubscriptions(CancellationToken token) {
    log.Info("Publishing subscriptions at reconnect");
    if (reconnectSubscriptions.empty()) return;
    const auto batchSize = static_cast<std::size_t>(
        std::max(1, CurrentOptions().MaxTopicFiltersInSubscribeUnsubscribePackets));
    std::vector<MqttClientSubscribeOptions> batch;
    for (const auto& [topic, request] : reconnectSubscriptions) {
      batch.push_back(request);
      if (batch.size() >= batchSize) {
        SendSubscribeUnsubscribe(std::move(batch), {}, token);
        batch.clear();
      }
    }
    SendSubscribeUnsubscribe(std::move(batch), {}, token);
  }

  // A request that is refused alone is reported and dropped, and the others go on; a lost
  // connection ends the step, and the remembered requests go out again after the next one.
  void SendSubscribeUnsubscribe(std::vector<MqttClientSubscribeOptions> added,
                                std::vector<std::string> removed, CancellationToken token) {
    try {
      if (!removed.empty()) {
        try {
          AwaitBlocking(client->UnsubscribeAsync(removed), token);
        } catch (const qm::OperationCanceledError&) {
          throw;
        } catch (const CommunicationError&) {
          throw;
        } catch (...) {
          // Refused as a whole (a packet too large for the broker): each topic goes alone, so
          // that only the one at fault stays subscribed.
          if (removed.size() == 1) {
            HandleSubscriptionException(std::current_exception());
          } else {
            for (auto& topic : removed)
              SendSubscribeUnsubscribe({}, {std::move(topic)}, token);
          }
        }
      }
      // One SUBSCRIBE each: an identifier belongs to a packet. Reason codes are not examined.
      for (const auto& request : added) {
        try {
          AwaitBlocking(client->SubscribeAsync(Packet(request)), token);
        } catch (const qm::OperationCanceledError&) {
          throw;
        } catch (const CommunicationError&) {
          throw;
        } catch (...) {
          const auto& topic = request.TopicFilters.front().topic;
          if (auto it = FindRemembered(topic);
              it != reconnectSubscriptions.end() && Same(it->second, request)) {
            reconnectSubscriptions.erase(it);
          }
          HandleSubscriptionException(std::current_exception());
        }
      }
    } catch (const qm::OperationCanceledError&) {
      throw;
    } catch (...) {
      HandleSubscriptionException(std::current_exception());
    }
  }

  SubscriptionList::iterator FindRemembered(const std::string& topic) {
    return std::find_if(reconnectSubscriptions.begin(), reconnectSubscriptions.end(),
                        [&](const auto& entry) { return entry.first == topic; });
  }

  void HandleSubscriptionException(std::exception_ptr error) {
    log.Warning("Synchronizing subscriptions failed.", error);
    if (synchronizingFailed.Count() > 0) {
      AwaitBlocking(synchronizingFailed.RaiseAsync({error}), abort.Token());
    }
  }

  // --- the publisher -----------------------------------------------------------------------

  void StartPublishing() {
    StopPublishing();
    CancellationToken token;
    {
      std::lock_guard lock(stateLock);
      publishingCancellation.emplace();
      token = publishingCancellation->Token();
    }
    // Runs after any earlier publisher has ended: the thread takes its work in order.
    publisherThread.Post([weak = weak_from_this(), token] {
      if (auto self = weak.lock()) self->PublishQueuedMessages(token);
    });
  }

  bool Publishing() const {
    std::lock_guard lock(stateLock);
    return publishingCancellation.has_value();
  }
  void StopPublishing() { CancelAndClear(publishingCancellation); }
  void StopMaintainingConnection() { CancelAndClear(connectionCancellation); }

  void CancelAndClear(std::optional<CancellationSource>& field) {
    std::optional<CancellationSource> source;
    {
      std::lock_guard lock(stateLock);
      source.swap(field);
    }
    if (!source) return;
    try {
      source->Cancel();
    } catch (...) {
      log.Error("Error while cancelling.", std::current_exception());
    }
  }

  void PublishQueuedMessages(CancellationToken token) {
    try {
      while (!token.IsCancellationRequested() && client->IsConnected()) {
        auto message = messageQueue.Peek(token);
        token.ThrowIfCancellationRequested();
        TryPublishQueuedMessage(*message, token);
      }
    } catch (const qm::OperationCanceledError&) {
    } catch (...) {
      log.Error("Error while publishing queued application messages.", std::current_exception());
    }
    log.Verbose("Stopped publishing messages.");
  }

  void TryPublishQueuedMessage(const ManagedMqttApplicationMessage& message,
                               CancellationToken token) {
    std::exception_ptr transmitError;
    try {
      // Before the copy that publishing makes: a message refused for good goes without it.
      qm::mqtt::CheckPublishMessage(message.ApplicationMessage);
      AwaitBlocking(client->PublishAsync(message.ApplicationMessage), token);
      RemoveHead(message.Id);
    } catch (const qm::OperationCanceledError&) {
      // The publisher was stopped: the message stays first for the next one.
      throw;
    } catch (const CommunicationError&) {
      transmitError = std::current_exception();
      log.Warning(
          qm::text::Format("Publishing application message ({0}) failed.", message.Id.ToString()),
          transmitError);
      // At most once: a lost QoS 0 message is not sent again.
      if (message.ApplicationMessage.qos == 0) RemoveHead(message.Id);
    } catch (...) {
      transmitError = std::current_exception();
      log.Error(qm::text::Format("Error while publishing application message ({0}).",
                                 message.Id.ToString()),
                transmitError);
      // Sending it again would fail the same way and hold up every later message.
      RemoveHead(message.Id);
    }
    if (processed.Count() > 0) {
      AwaitBlocking(processed.RaiseAsync({message, transmitError}), abort.Token());
    }
  }

  void RemoveHead(const qm::Guid& id) {
    std::lock_guard lock(messageQueueLock);
    // An overflow may have removed the message meanwhile.
    auto head = messageQueue.TryPeek();
    if (head && (*head)->Id == id) messageQueue.TryTake();
  }
};

}  // namespace detail

ReconnectingMqttClient::ReconnectingMqttClient(std::unique_ptr<qm::mqtt::MqttClient> mqttClient,
                                               std::shared_ptr<IMqttNetLogger> logger) {
  if (!mqttClient) throw qm::ArgumentError("Value cannot be null. (Parameter 'mqttClient')");
  if (!logger) throw qm::ArgumentError("Value cannot be null. (Parameter 'logger')");
  core_ = std::make_shared<detail::ManagedCore>(std::move(mqttClient), std::move(logger));
  // Ending the runtime ends the threads, also for a client that nobody disposed.
  if (auto* runtime = qm::Runtime::TryCurrent()) {
    runtime->OnStop([weak = std::weak_ptr<detail::ManagedCore>(core_),
                     weakClient = std::weak_ptr<qm::mqtt::MqttClient>(core_->client)] {
      auto core = weak.lock();
      if (!core) {
        // The managed client is going on one of the MQTT client's own threads, from a handler:
        // closing waits for that thread, so the runtime outlives what the going still reads.
        if (auto client = weakClient.lock()) client->Close();
        return;
      }
      core->abort.Cancel();
      core->StopPublishing();
      core->StopMaintainingConnection();
      core->loopThread.Stop();
      core->publisherThread.Stop();
      // Nothing of the connection outlives the runtime, whoever holds the client.
      core->client->Close();
    });
  }
}

ReconnectingMqttClient::~ReconnectingMqttClient() {
  Dispose();
}

void ReconnectingMqttClient::DisposeCore(bool disposing) {
  if (!disposing) return;
  auto& core = *core_;
  core.disposed.store(true);
  core.StopPublishing();
  core.StopMaintainingConnection();
  std::optional<Task<void>> loop;
  {
    std::lock_guard lock(core.stateLock);
    loop.swap(core.maintainConnectionTask);
  }
  if (core.OnOwnThread()) return;
  if (loop) loop->Wait();
  // The publisher thread runs its work in order: once this item ran, every publisher has ended.
  core.publisherThread.Run([] {}).Wait();
  core.messageQueue.Clear();
  core.loopThread.Stop();
  core.publisherThread.Stop();
  core.client->Close();
}

qm::Task<void> ReconnectingMqttClient::SubscribeAsync(MqttClientSubscribeOptions options) {
  ThrowIfDisposed(kObjectName);
  if (options.TopicFilters.size() != 1) {
    throw qm::ArgumentError("subscribe to a single topic");
  }
  const auto topic = options.TopicFilters.front().topic;
  // Checked in full now: a request that the inner client would refuse never reaches the tables.
  qm::mqtt::CheckSubscribeRequest(Packet(options));
  {
    std::lock_guard lock(core_->subscriptionsLock);
    Put(core_->subscriptions, topic, std::move(options));
    std::erase(core_->unsubscriptions, topic);
  }
  core_->subscriptionsQueuedSignal.Release();
  return qm::CompletedTask();
}

qm::Task<void> ReconnectingMqttClient::SubscribeAsync(
    std::vector<qm::mqtt::TopicFilter> topicFilters) {
  ThrowIfDisposed(kObjectName);
  std::vector<MqttClientSubscribeOptions> requests;
  for (auto& filter : topicFilters) {
    MqttClientSubscribeOptions request;
    request.TopicFilters.push_back(std::move(filter));
    // All are checked before any is recorded, as for an unsubscribe.
    qm::mqtt::CheckSubscribeRequest(Packet(request));
    requests.push_back(std::move(request));
  }
  for (auto& request : requests)
    SubscribeAsync(std::move(request));
  return qm::CompletedTask();
}

qm::Task<void> ReconnectingMqttClient::UnsubscribeAsync(std::vector<std::string> topics) {
  ThrowIfDisposed(kObjectName);
  // Checked before any is recorded: one bad topic would hold back the UNSUBSCRIBE of the rest.
  for (const auto& topic : topics)
    qm::mqtt::CheckTopicFilter(topic);
  {
    std::lock_guard lock(core_->subscriptionsLock);
    for (auto& topic : topics) {
      Erase(core_->subscriptions, topic);
      if (std::find(core_->unsubscriptions.begin(), core_->unsubscriptions.end(), topic) ==
          core_->unsubscriptions.end()) {
        core_->unsubscriptions.push_back(std::move(topic));
      }
    }
  }
  core_->subscriptionsQueuedSignal.Release();
  return qm::CompletedTask();
}

qm::AsyncEvent<ApplicationMessageProcessedEventArgs>&
ReconnectingMqttClient::ApplicationMessageProcessedAsync() {
  return core_->processed;
}
IForwardedEvent<qm::mqtt::ReceivedMessage>&
ReconnectingMqttClient::ApplicationMessageReceivedAsync() {
  return core_->received;
}
qm::AsyncEvent<ApplicationMessageSkippedEventArgs>&
ReconnectingMqttClient::ApplicationMessageSkippedAsync() {
  return core_->skipped;
}
IForwardedEvent<>& ReconnectingMqttClient::ConnectedAsync() {
  return core_->connected;
}
qm::AsyncEvent<ConnectingFailedEventArgs>& ReconnectingMqttClient::ConnectingFailedAsync() {
  return core_->connectingFailed;
}
qm::AsyncEvent<>& ReconnectingMqttClient::ConnectionStateChangedAsync() {
  return core_->connectionStateChanged;
}
IForwardedEvent<qm::mqtt::DisconnectInfo>& ReconnectingMqttClient::DisconnectedAsync() {
  return core_->disconnected;
}
qm::AsyncEvent<ManagedProcessFailedEventArgs>&
ReconnectingMqttClient::SynchronizingSubscriptionsFailedAsync() {
  return core_->synchronizingFailed;
}

qm::mqtt::MqttClient& ReconnectingMqttClient::InternalClient() const {
  if (core_->disposed.load()) throw ObjectDisposedError(kObjectName);
  return *core_->client;
}

bool ReconnectingMqttClient::IsConnected() const {
  return core_->client->IsConnected();
}

bool ReconnectingMqttClient::IsStarted() const {
  std::lock_guard lock(core_->stateLock);
  return core_->connectionCancellation.has_value();
}

std::optional<ManagedMqttClientOptions> ReconnectingMqttClient::Options() const {
  std::lock_guard lock(core_->stateLock);
  return core_->options;
}

int ReconnectingMqttClient::PendingApplicationMessagesCount() const {
  return static_cast<int>(core_->messageQueue.Count());
}

qm::Task<void> ReconnectingMqttClient::EnqueueAsync(
    qm::mqtt::ApplicationMessage applicationMessage) {
  ThrowIfDisposed(kObjectName);
  co_await EnqueueAsync(
      ManagedMqttApplicationMessage{qm::Guid::NewGuid(), std::move(applicationMessage)})
      .ResumeAnywhere();
}

qm::Task<void> ReconnectingMqttClient::EnqueueAsync(
    ManagedMqttApplicationMessage applicationMessage) {
  ThrowIfDisposed(kObjectName);
  auto core = core_;
  const auto options = Options();
  if (!options) throw qm::InvalidOperationError("call StartAsync before publishing messages");
  qm::mqtt::CheckPublishTopic(applicationMessage.ApplicationMessage.topic);

  std::optional<ManagedMqttApplicationMessage> skipped;
  std::exception_ptr failure;
  try {
    std::lock_guard lock(core->messageQueueLock);
    if (core->messageQueue.Count() >= static_cast<std::size_t>(options->MaxPendingMessages)) {
      if (options->PendingMessagesOverflowStrategy ==
          MqttPendingMessagesOverflowStrategy::DropNewMessage) {
        core->log.Verbose(
            "Skipping publish of new application message because internal queue is full.");
        skipped = std::move(applicationMessage);
      } else if (auto oldest = core->messageQueue.TryTake()) {
        skipped = **oldest;
        core->log.Verbose(
            "Removed oldest application message from internal queue because it is full.");
      }
    }
    if (!skipped || options->PendingMessagesOverflowStrategy ==
                        MqttPendingMessagesOverflowStrategy::DropOldestQueuedMessage) {
      core->messageQueue.Add(
          std::make_shared<const ManagedMqttApplicationMessage>(std::move(applicationMessage)));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (skipped && core->skipped.Count() > 0) {
    co_await core->skipped.RaiseAsync({std::move(*skipped)}).ResumeAnywhere();
  }
  if (failure) std::rethrow_exception(failure);
}

qm::Task<void> ReconnectingMqttClient::PingAsync(qm::CancellationToken cancel) {
  return InternalClient().PingAsync(std::move(cancel));
}

qm::Task<void> ReconnectingMqttClient::StartAsync(ManagedMqttClientOptions options) {
  ThrowIfDisposed(kObjectName);
  if (!options.ClientOptions) {
    throw qm::ArgumentError("The client options are not set. (Parameter 'options')");
  }
  auto core = core_;
  CancellationToken token;
  {
    std::lock_guard lock(core->stateLock);
    if (core->maintainConnectionTask && !core->maintainConnectionTask->IsDone()) {
      throw qm::InvalidOperationError("The managed client is already started.");
    }
    core->options = std::move(options);
    core->connectionCancellation.emplace();
    token = core->connectionCancellation->Token();
    const auto run = ++core->runs;
    core->connectionEnds->Started(run);
    core->maintainConnectionTask =
        core->loopThread.Run([weak = std::weak_ptr<detail::ManagedCore>(core), token, run] {
          if (auto self = weak.lock()) self->MaintainConnection(token, run);
        });
    core->maintainConnectionTask->Detach("the MQTT connection loop failed");
  }
  core->log.Info("Started");
  co_return;
}

qm::Task<void> ReconnectingMqttClient::StopAsync(bool cleanDisconnect) {
  ThrowIfDisposed(kObjectName);
  auto core = core_;
  {
    std::lock_guard lock(core->stateLock);
    core->isCleanDisconnect = cleanDisconnect;
  }
  core->StopPublishing();
  core->StopMaintainingConnection();
  core->messageQueue.Clear();
  std::optional<Task<void>> loop;
  {
    std::lock_guard lock(core->stateLock);
    loop = core->maintainConnectionTask;
  }
  if (!loop) co_return;
  try {
    co_await loop->ResumeAnywhere();
  } catch (...) {
    // Whatever its outcome: the loop has ended.
  }
  std::lock_guard lock(core->stateLock);
  if (core->maintainConnectionTask && core->maintainConnectionTask->Shared() == loop->Shared()) {
    core->maintainConnectionTask.reset();
  }
}

}  // namespace Quillmarsh::Infra::Messaging::MQTTClient

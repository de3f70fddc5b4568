#include "platform/mqtt/mqtt_client.h"

#include <MQTTAsync.h>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/async/timer_service.h"
#include "platform/async/worker_thread.h"
#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/mqtt/own_socket.h"
#include "platform/mqtt/packet_checks.h"
#include "platform/mqtt/paho_glue.h"
#include "platform/mqtt/paho_library.h"
#include "platform/mqtt/reason_codes.h"
#include "platform/mqtt/topic_checks.h"
#include "platform/time/clock.h"

namespace qm::mqtt {

namespace detail {

namespace {

std::exception_ptr NotConnected() {
  return std::make_exception_ptr(CommunicationError("Not connected to the MQTT broker."));
}

std::exception_ptr TimedOut(OpKind kind) {
  std::string what = "The MQTT operation";
  if (kind == OpKind::Connect) what = "Connecting to the MQTT broker";
  if (kind == OpKind::Disconnect) what = "Disconnecting from the MQTT broker";
  return std::make_exception_ptr(CommunicationError(what + " timed out.", /*timedOut=*/true));
}

std::string ServerUri(const ConnectOptions& options) {
  const bool ipv6 = options.host.find(':') != std::string::npos;
  const std::string host = ipv6 ? "[" + options.host + "]" : options.host;
  return "tcp://" + host + ":" + std::to_string(options.port);
}

}  // namespace

class MqttCore;

// One library handle: one connection or attempt. The library calls back with pointers to the
// session and its tickets, so both live until the handle has been destroyed.
struct Session;

// The context of one library command.
struct Ticket {
  Session* session;
  std::uint64_t opId;
  OpKind kind;
};

enum class Phase { Connecting, Connected, Disconnecting };

struct Session {
  MqttCore* core = nullptr;
  std::uint64_t id = 0;
  MQTTAsync handle = nullptr;
  ConnectOptions options;
  Phase phase = Phase::Connecting;
  // What the broker's CONNACK allows; 0 when it named no limit.
  std::uint32_t maximumPacketSize = 0;
  std::unordered_map<std::uint64_t, std::unique_ptr<Ticket>> tickets;
  // The connection's socket once connected (none when it could not be told), found among
  // those that were not open before the connect.
  std::vector<ino_t> socketsBefore;
  std::shared_ptr<HeldSocket> socket;

  ~Session() {
    DestroyHandle();
    socket.reset();
  }
  void DestroyHandle();
};

struct PendingOp {
  OpKind kind;
  std::uint64_t sessionId;
  Clock::Duration deadline;
  std::function<void(Outcome)> complete;
  Subscription cancelRegistration;
};

class MqttCore : public std::enable_shared_from_this<MqttCore> {
 public:
  AsyncEvent<> connected;
  AsyncEvent<DisconnectInfo> disconnected;
  AsyncEvent<ReceivedMessage> messageReceived;

  Task<ConnectResult> Connect(ConnectOptions options, CancellationToken cancel);
  Task<void> Disconnect(CancellationToken cancel);
  bool IsConnected() const;
  bool IsConnecting() const;
  std::size_t PendingOperations() const;
  Task<PublishResult> Publish(ApplicationMessage message);
  Task<SubscribeResult> Subscribe(SubscribeRequest request);
  Task<UnsubscribeResult> Unsubscribe(std::vector<std::string> topics);
  Task<void> Ping(CancellationToken cancel);
  // Closes (the library sends DISCONNECT on a live connection) and cancels what waits. Not on a
  // library thread.
  void Close();
  bool IsClosed() const;
  const PahoLibrary::Lifecycle& Lifecycle() const { return lifecycle_; }

  // From the library's threads: hand over to our own thread at once.
  void PostOutcome(std::uint64_t sessionId, std::uint64_t opId, Outcome outcome);
  void PostEnded(std::uint64_t sessionId, DisconnectInfo info);
  void PostMessage(std::uint64_t sessionId, ReceivedMessage message);

 private:
  // False when the client's thread has ended (closed): the work is dropped.
  template <class F>
  bool PostToWorker(F work) {
    return worker_.Post([weak = weak_from_this(), work = std::move(work)]() mutable {
      if (auto core = weak.lock()) work(*core);
    });
  }

  // Registers an operation and its ticket; call with `mutex_` held.
  std::uint64_t AddOpLocked(Session& session, OpKind kind, std::function<void(Outcome)> complete,
                            Ticket** ticket);
  std::optional<PendingOp> TakeOpLocked(std::uint64_t opId);
  void ArmSweepLocked();
  void Sweep();

  // On our own thread:
  void StartConnect(std::shared_ptr<TaskCompletionSource<ConnectResult>> source,
                    ConnectOptions options, CancellationToken cancel);
  void StartDisconnect(std::shared_ptr<TaskCompletionSource<>> source, CancellationToken cancel);
  void OnOutcome(std::uint64_t sessionId, std::uint64_t opId, Outcome outcome);
  void OnCanceled(std::uint64_t opId);
  void FinishOp(PendingOp op, Outcome outcome);
  // Ends the session: what waits fails with `error`, then `info` is raised.
  void EndSession(std::uint64_t sessionId, DisconnectInfo info, std::exception_ptr error);
  void EnqueueEvent(std::function<Task<void>()> raise);
  void RaiseNext();

  // Taken after `mutex_` where both are held.
  const PahoLibrary::Lifecycle lifecycle_ = PahoLibrary::Lock();

  mutable std::mutex mutex_;
  bool closed_ = false;
  std::unique_ptr<Session> session_;
  // The last ended session, its handle destroyed: kept for a while in case a library thread is
  // still on its way out of a callback with it.
  std::unique_ptr<Session> retired_;
  std::uint64_t lastSessionId_ = 0;
  std::uint64_t lastOpId_ = 0;
  std::map<std::uint64_t, PendingOp> ops_;
  bool sweepArmed_ = false;
  TimerService::Timer sweepTimer_;

  // Touched on our own thread only.
  std::deque<std::function<Task<void>()>> events_;
  bool raising_ = false;

  // Last: destroyed first, so the thread has ended before the rest goes.
  WorkerThread worker_{"mqtt"};
};

void Session::DestroyHandle() {
  if (handle == nullptr) return;
  std::lock_guard lifecycle(*core->Lifecycle());
  MQTTAsync_destroy(&handle);
  handle = nullptr;
}

namespace {

// The callbacks read what they need of the session first and touch it no more after that.
void OnLibrarySuccess(void* context, MQTTAsync_successData5* response) {
  const auto ticket = *static_cast<Ticket*>(context);
  auto* core = ticket.session->core;
  const auto sessionId = ticket.session->id;
  auto outcome = FromSuccess(response, ticket.kind);
  if (ticket.kind == OpKind::Connect) {
    // Written before the connect was handed over; nothing else touches them until it is done.
    outcome.socket = HoldNewSocketTo(ticket.session->socketsBefore, ticket.session->options.port);
  }
  core->PostOutcome(sessionId, ticket.opId, std::move(outcome));
}

void OnLibraryFailure(void* context, MQTTAsync_failureData5* response) {
  const auto ticket = *static_cast<Ticket*>(context);
  auto* core = ticket.session->core;
  const auto sessionId = ticket.session->id;
  core->PostOutcome(sessionId, ticket.opId, FromFailure(response, ticket.kind));
}

void OnConnectionLost(void* context, char* /*cause*/) {
  auto* session = static_cast<Session*>(context);
  auto* core = session->core;
  const auto sessionId = session->id;
  core->PostEnded(sessionId, {ReasonCode::kUnspecifiedError, {}, true});
}

void OnBrokerDisconnect(void* context, MQTTProperties* properties, MQTTReasonCodes reasonCode) {
  auto* session = static_cast<Session*>(context);
  auto* core = session->core;
  const auto sessionId = session->id;
  core->PostEnded(sessionId, {static_cast<int>(reasonCode), ReasonStringOf(properties), true});
}

int OnMessageArrived(void* context, char* topicName, int topicLen, MQTTAsync_message* message) {
  auto* session = static_cast<Session*>(context);
  auto* core = session->core;
  const auto sessionId = session->id;
  auto received = FromLibraryMessage(topicName, topicLen, message);
  MQTTAsync_freeMessage(&message);
  MQTTAsync_free(topicName);
  core->PostMessage(sessionId, std::move(received));
  return 1;
}

}  // namespace

std::uint64_t MqttCore::AddOpLocked(Session& session, OpKind kind,
                                    std::function<void(Outcome)> complete, Ticket** ticket) {
  const auto id = ++lastOpId_;
  const auto timeout =
      std::chrono::duration_cast<Clock::Duration>(session.options.communicationTimeout);
  ops_.emplace(
      id, PendingOp{
              kind, session.id, Clock::Current().SinceStart() + timeout, std::move(complete), {}});
  auto made = std::make_unique<Ticket>(Ticket{&session, id, kind});
  *ticket = made.get();
  session.tickets.emplace(id, std::move(made));
  ArmSweepLocked();
  return id;
}

std::optional<PendingOp> MqttCore::TakeOpLocked(std::uint64_t opId) {
  auto it = ops_.find(opId);
  if (it == ops_.end()) return std::nullopt;
  auto op = std::move(it->second);
  ops_.erase(it);
  return op;
}

// One timer for all time-outs: operations end long before theirs, so it is rarely re-armed.
void MqttCore::ArmSweepLocked() {
  if (sweepArmed_ || ops_.empty() || closed_) return;
  auto earliest = ops_.begin()->second.deadline;
  for (const auto& [id, op] : ops_)
    earliest = std::min(earliest, op.deadline);
  const auto delay = std::max(Clock::Duration::zero(), earliest - Clock::Current().SinceStart());
  sweepArmed_ = true;
  sweepTimer_ = TimerService::Current().Start(delay, [weak = weak_from_this()](bool fired) {
    // Not fired: cancelled, or the runtime is ending; no sweep is needed any more.
    if (!fired) return;
    auto core = weak.lock();
    if (!core) return;
    core->PostToWorker([](MqttCore& self) { self.Sweep(); });
  });
}

void MqttCore::Sweep() {
  std::vector<PendingOp> due;
  {
    std::lock_guard lock(mutex_);
    sweepArmed_ = false;
    const auto now = Clock::Current().SinceStart();
    for (auto it = ops_.begin(); it != ops_.end();) {
      if (it->second.deadline <= now) {
        due.push_back(std::move(it->second));
        it = ops_.erase(it);
      } else {
        ++it;
      }
    }
    ArmSweepLocked();
  }
  for (auto& op : due) {
    const auto kind = op.kind;
    const auto sessionId = op.sessionId;
    FinishOp(std::move(op), Failed(TimedOut(kind)));
    if (kind == OpKind::Connect) {
      EndSession(sessionId, {ReasonCode::kUnspecifiedError, {}, false}, TimedOut(kind));
    } else if (kind == OpKind::Disconnect) {
      EndSession(sessionId, {ReasonCode::kNormalDisconnection, {}, true}, NotConnected());
    }
  }
}

Task<ConnectResult> MqttCore::Connect(ConnectOptions options, CancellationToken cancel) {
  if (cancel.IsCancellationRequested()) {
    return Task<ConnectResult>::Canceled(std::make_exception_ptr(MqttCanceledError()));
  }
  if (options.host.empty()) {
    return Task<ConnectResult>::FromException(
        std::make_exception_ptr(ArgumentError("The MQTT connect options have no host.")));
  }
  if (options.port <= 0 || options.port > 65535) {
    return Task<ConnectResult>::FromException(
        std::make_exception_ptr(ArgumentError("The MQTT connect options' port is out of range.")));
  }
  if (IsClosed()) {
    return Task<ConnectResult>::Canceled(
        std::make_exception_ptr(MqttCanceledError("The MQTT client is closed.")));
  }
  auto source = std::make_shared<TaskCompletionSource<ConnectResult>>();
  auto task = source->Task();
  const bool posted =
      PostToWorker([source, options = std::move(options), cancel](MqttCore& self) mutable {
        self.StartConnect(source, std::move(options), std::move(cancel));
      });
  if (!posted) {
    source->TrySetException(
        std::make_exception_ptr(MqttCanceledError("The MQTT client is closed.")));
  }
  return task;
}

void MqttCore::StartConnect(std::shared_ptr<TaskCompletionSource<ConnectResult>> source,
                            ConnectOptions options, CancellationToken cancel) {
  std::unique_lock lock(mutex_);
  if (closed_) {
    lock.unlock();
    source->TrySetException(
        std::make_exception_ptr(MqttCanceledError("The MQTT client is closed.")));
    return;
  }
  if (session_) {
    source->TrySetException(std::make_exception_ptr(
        InvalidOperationError("The MQTT client is already connected or connecting.")));
    return;
  }
  auto session = std::make_unique<Session>();
  session->core = this;
  session->id = ++lastSessionId_;
  session->options = std::move(options);

  MQTTAsync_createOptions create = MQTTAsync_createOptions_initializer5;
  create.sendWhileDisconnected = 0;
  create.restoreMessages = 0;
  create.persistQoS0 = 0;
  const auto uri = ServerUri(session->options);
  int rc = MQTTASYNC_SUCCESS;
  // Held until the connect has been handed over: see PahoLibrary.
  std::unique_lock lifecycle(*lifecycle_);
  {
    const UncheckedByLeakChecker libraryCall;
    rc = MQTTAsync_createWithOptions(&session->handle, uri.c_str(),
                                     session->options.clientId.c_str(), MQTTCLIENT_PERSISTENCE_NONE,
                                     nullptr, &create);
    if (rc == MQTTASYNC_SUCCESS) {
      rc = MQTTAsync_setCallbacks(session->handle, session.get(), &OnConnectionLost,
                                  &OnMessageArrived, nullptr);
    }
    if (rc == MQTTASYNC_SUCCESS) {
      rc = MQTTAsync_setDisconnected(session->handle, session.get(), &OnBrokerDisconnect);
    }
  }
  if (rc != MQTTASYNC_SUCCESS) {
    lifecycle.unlock();
    lock.unlock();
    session.reset();
    source->TrySetException(FromReturnCode(rc, "Could not set up the MQTT connection"));
    return;
  }

  Ticket* ticket = nullptr;
  const auto sessionId = session->id;
  const auto opId = AddOpLocked(
      *session, OpKind::Connect,
      [source](Outcome outcome) {
        if (outcome.error) {
          source->TrySetException(outcome.error);
        } else {
          source->TrySetResult(ConnectResult{outcome.reasonCode, outcome.sessionPresent,
                                             std::move(outcome.reasonString)});
        }
      },
      &ticket);

  const auto& given = session->options;
  MQTTAsync_connectOptions connect = MQTTAsync_connectOptions_initializer5;
  connect.keepAliveInterval = static_cast<int>(given.keepAlive.count());
  connect.cleanstart = 1;
  connect.connectTimeout = static_cast<int>(given.communicationTimeout.count());
  connect.retryInterval = 0;
  connect.automaticReconnect = 0;
  connect.username = given.userName ? given.userName->c_str() : nullptr;
  if (given.password) {
    connect.binarypwd.data = given.password->data();
    connect.binarypwd.len = static_cast<int>(given.password->size());
  }
  connect.onSuccess5 = &OnLibrarySuccess;
  connect.onFailure5 = &OnLibraryFailure;
  connect.context = ticket;
  session->socketsBefore = OpenSockets();
  session_ = std::move(session);
  {
    const UncheckedByLeakChecker libraryCall;
    rc = MQTTAsync_connect(session_->handle, &connect);
  }
  lifecycle.unlock();
  if (rc != MQTTASYNC_SUCCESS) {
    auto op = TakeOpLocked(opId);
    lock.unlock();
    const auto error = FromReturnCode(rc, "Could not connect to the MQTT broker");
    if (op) FinishOp(std::move(*op), Failed(error));
    EndSession(sessionId, {ReasonCode::kUnspecifiedError, {}, false}, error);
    return;
  }
  lock.unlock();
  if (cancel.CanBeCanceled()) {
    auto registration = cancel.Register([weak = weak_from_this(), opId] {
      if (auto core = weak.lock()) {
        core->PostToWorker([opId](MqttCore& self) { self.OnCanceled(opId); });
      }
    });
    std::lock_guard relock(mutex_);
    auto it = ops_.find(opId);
    if (it != ops_.end()) it->second.cancelRegistration = std::move(registration);
  }
}

Task<void> MqttCore::Disconnect(CancellationToken cancel) {
  {
    std::lock_guard lock(mutex_);
    // Nothing to close: done at once, without our thread, so that a handler that waits for
    // a disconnect cannot stall it.
    if (!session_) return CompletedTask();
  }
  if (cancel.IsCancellationRequested()) {
    return Task<void>::Canceled(std::make_exception_ptr(MqttCanceledError()));
  }
  auto source = std::make_shared<TaskCompletionSource<>>();
  auto task = source->Task();
  const bool posted = PostToWorker([source, cancel](MqttCore& self) mutable {
    self.StartDisconnect(source, std::move(cancel));
  });
  // Closed meanwhile: nothing is left to close.
  if (!posted) source->TrySetResult();
  return task;
}

void MqttCore::StartDisconnect(std::shared_ptr<TaskCompletionSource<>> source,
                               CancellationToken cancel) {
  std::unique_lock lock(mutex_);
  if (!session_) {
    lock.unlock();
    source->TrySetResult();
    return;
  }
  auto& session = *session_;
  const auto sessionId = session.id;
  if (session.phase == Phase::Connecting) {
    // An attempt in progress is abandoned.
    lock.unlock();
    EndSession(sessionId, {ReasonCode::kUnspecifiedError, {}, false},
               std::make_exception_ptr(MqttCanceledError("The connection attempt was abandoned.")));
    source->TrySetResult();
    return;
  }
  Ticket* ticket = nullptr;
  const auto opId = AddOpLocked(
      session, OpKind::Disconnect,
      [source](Outcome outcome) {
        if (outcome.error) {
          source->TrySetException(outcome.error);
        } else {
          source->TrySetResult();
        }
      },
      &ticket);
  const bool alreadyDisconnecting = session.phase == Phase::Disconnecting;
  session.phase = Phase::Disconnecting;
  int rc = MQTTASYNC_SUCCESS;
  if (!alreadyDisconnecting) {
    MQTTAsync_disconnectOptions options = MQTTAsync_disconnectOptions_initializer5;
    options.timeout = 0;
    options.reasonCode = MQTTREASONCODE_NORMAL_DISCONNECTION;
    options.onSuccess5 = &OnLibrarySuccess;
    options.onFailure5 = &OnLibraryFailure;
    options.context = ticket;
    const UncheckedByLeakChecker libraryCall;
    rc = MQTTAsync_disconnect(session.handle, &options);
  }
  lock.unlock();
  if (rc != MQTTASYNC_SUCCESS) {
    // The library has no connection left to close: the session is over all the same.
    OnOutcome(sessionId, opId, Outcome{});
    return;
  }
  if (cancel.CanBeCanceled()) {
    auto registration = cancel.Register([weak = weak_from_this(), opId] {
      if (auto core = weak.lock()) {
        core->PostToWorker([opId](MqttCore& self) { self.OnCanceled(opId); });
      }
    });
    std::lock_guard relock(mutex_);
    auto it = ops_.find(opId);
    if (it != ops_.end()) it->second.cancelRegistration = std::move(registration);
  }
}

bool MqttCore::IsConnected() const {
  std::lock_guard lock(mutex_);
  return session_ && session_->phase == Phase::Connected;
}

bool MqttCore::IsConnecting() const {
  std::lock_guard lock(mutex_);
  return session_ && session_->phase == Phase::Connecting;
}

std::size_t MqttCore::PendingOperations() const {
  std::lock_guard lock(mutex_);
  return ops_.size();
}

Task<PublishResult> MqttCore::Publish(ApplicationMessage message) {
  using Result = Task<PublishResult>;
  try {
    CheckPublishMessage(message);
  } catch (...) {
    return Result::FromException(std::current_exception());
  }
  TaskCompletionSource<PublishResult> source;
  std::unique_lock lock(mutex_);
  if (!session_ || session_->phase != Phase::Connected)
    return Result::FromException(NotConnected());
  // The broker would close the connection on it.
  try {
    CheckFitsBroker(PublishPacketSize(message), session_->maximumPacketSize, "message");
  } catch (...) {
    return Result::FromException(std::current_exception());
  }
  // The library allocates the properties: only while its handle exists (see PahoLibrary), so
  // they are made under the lock that keeps the session and go before it is let go.
  Properties properties;
  if (message.contentType) {
    properties.AddString(MQTTPROPERTY_CODE_CONTENT_TYPE, *message.contentType);
  }
  properties.AddByte(MQTTPROPERTY_CODE_PAYLOAD_FORMAT_INDICATOR,
                     static_cast<int>(message.payloadFormat));
  MQTTAsync_message out = MQTTAsync_message_initializer;
  out.payload = message.payload.data();
  out.payloadlen = static_cast<int>(message.payload.size());
  out.qos = message.qos;
  out.retained = message.retain ? 1 : 0;
  out.properties = properties.Get();
  Ticket* ticket = nullptr;
  const auto opId = AddOpLocked(
      *session_, OpKind::Publish,
      [source](Outcome outcome) mutable {
        if (outcome.error) {
          source.TrySetException(outcome.error);
        } else {
          source.TrySetResult(PublishResult{outcome.reasonCode});
        }
      },
      &ticket);
  MQTTAsync_responseOptions response = MQTTAsync_responseOptions_initializer;
  response.onSuccess5 = &OnLibrarySuccess;
  response.onFailure5 = &OnLibraryFailure;
  response.context = ticket;
  int rc = MQTTASYNC_SUCCESS;
  {
    const UncheckedByLeakChecker libraryCall;
    rc = MQTTAsync_sendMessage(session_->handle, message.topic.c_str(), &out, &response);
  }
  if (rc != MQTTASYNC_SUCCESS) {
    session_->tickets.erase(opId);
    TakeOpLocked(opId);
    return Result::FromException(FromReturnCode(rc, "Could not publish the MQTT message"));
  }
  return source.Task();
}

Task<SubscribeResult> MqttCore::Subscribe(SubscribeRequest request) {
  using Result = Task<SubscribeResult>;
  const auto& filter = request.filter;
  try {
    CheckSubscribeRequest(request);
  } catch (...) {
    return Result::FromException(std::current_exception());
  }
  TaskCompletionSource<SubscribeResult> source;
  std::unique_lock lock(mutex_);
  if (!session_ || session_->phase != Phase::Connected)
    return Result::FromException(NotConnected());
  try {
    CheckFitsBroker(SubscribePacketSize(request), session_->maximumPacketSize, "subscription");
  } catch (...) {
    return Result::FromException(std::current_exception());
  }
  // Made and freed while the session is held, as in Publish.
  Properties properties;
  if (request.subscriptionIdentifier) {
    properties.AddInteger(MQTTPROPERTY_CODE_SUBSCRIPTION_IDENTIFIER,
                          static_cast<int>(*request.subscriptionIdentifier));
  }
  Ticket* ticket = nullptr;
  const auto opId = AddOpLocked(
      *session_, OpKind::Subscribe,
      [source](Outcome outcome) mutable {
        if (outcome.error) {
          source.TrySetException(outcome.error);
        } else {
          source.TrySetResult(SubscribeResult{outcome.reasonCode});
        }
      },
      &ticket);
  MQTTAsync_responseOptions response = MQTTAsync_responseOptions_initializer;
  response.onSuccess5 = &OnLibrarySuccess;
  response.onFailure5 = &OnLibraryFailure;
  response.context = ticket;
  response.properties = properties.Get();
  response.subscribeOptions.noLocal = filter.noLocal ? 1 : 0;
  response.subscribeOptions.retainAsPublished = filter.retainAsPublished ? 1 : 0;
  response.subscribeOptions.retainHandling = static_cast<unsigned char>(filter.retainHandling);
  int rc = MQTTASYNC_SUCCESS;
  {
    const UncheckedByLeakChecker libraryCall;
    rc = MQTTAsync_subscribe(session_->handle, filter.topic.c_str(), filter.qos, &response);
  }
  if (rc != MQTTASYNC_SUCCESS) {
    session_->tickets.erase(opId);
    TakeOpLocked(opId);
    return Result::FromException(FromReturnCode(rc, "Could not subscribe"));
  }
  return source.Task();
}

Task<UnsubscribeResult> MqttCore::Unsubscribe(std::vector<std::string> topics) {
  using Result = Task<UnsubscribeResult>;
  if (topics.empty()) {
    return Result::FromException(
        std::make_exception_ptr(ArgumentError("Unsubscribing needs at least one topic.")));
  }
  try {
    for (const auto& topic : topics)
      CheckTopicFilter(topic);
  } catch (...) {
    return Result::FromException(std::current_exception());
  }
  TaskCompletionSource<UnsubscribeResult> source;
  std::vector<char*> names;
  names.reserve(topics.size());
  for (auto& topic : topics)
    names.push_back(topic.data());
  const auto count = topics.size();
  std::unique_lock lock(mutex_);
  if (!session_ || session_->phase != Phase::Connected)
    return Result::FromException(NotConnected());
  try {
    CheckFitsBroker(UnsubscribePacketSize(topics), session_->maximumPacketSize, "unsubscription");
  } catch (...) {
    return Result::FromException(std::current_exception());
  }
  Ticket* ticket = nullptr;
  const auto opId = AddOpLocked(
      *session_, OpKind::Unsubscribe,
      [source, count](Outcome outcome) mutable {
        if (outcome.error) {
          source.TrySetException(outcome.error);
          return;
        }
        UnsubscribeResult result{std::move(outcome.reasonCodes)};
        if (result.reasonCodes.empty()) result.reasonCodes.assign(count, outcome.reasonCode);
        source.TrySetResult(std::move(result));
      },
      &ticket);
  MQTTAsync_responseOptions response = MQTTAsync_responseOptions_initializer;
  response.onSuccess5 = &OnLibrarySuccess;
  response.onFailure5 = &OnLibraryFailure;
  response.context = ticket;
  int rc = MQTTASYNC_SUCCESS;
  {
    const UncheckedByLeakChecker libraryCall;
    rc = MQTTAsync_unsubscribeMany(session_->handle, static_cast<int>(names.size()), names.data(),
                                   &response);
  }
  if (rc != MQTTASYNC_SUCCESS) {
    session_->tickets.erase(opId);
    TakeOpLocked(opId);
    return Result::FromException(FromReturnCode(rc, "Could not unsubscribe"));
  }
  return source.Task();
}

// MQTT's PINGREQ is the library's own business (keep-alive); it offers no call to send one. A
// live connection is the answer that a ping would give.
Task<void> MqttCore::Ping(CancellationToken cancel) {
  if (cancel.IsCancellationRequested()) {
    return Task<void>::Canceled(std::make_exception_ptr(MqttCanceledError()));
  }
  if (!IsConnected()) return Task<void>::FromException(NotConnected());
  return CompletedTask();
}

void MqttCore::PostOutcome(std::uint64_t sessionId, std::uint64_t opId, Outcome outcome) {
  PostToWorker([sessionId, opId, outcome = std::move(outcome)](MqttCore& self) mutable {
    self.OnOutcome(sessionId, opId, std::move(outcome));
  });
}

void MqttCore::PostEnded(std::uint64_t sessionId, DisconnectInfo info) {
  PostToWorker([sessionId, info = std::move(info)](MqttCore& self) mutable {
    std::string text =
        info.reason == ReasonCode::kUnspecifiedError && info.reasonText.empty()
            ? std::string("The connection to the MQTT broker was lost.")
            : "The MQTT broker closed the connection: " + DisconnectReasonName(info.reason) + " (" +
                  std::to_string(info.reason) + ")";
    if (!info.reasonText.empty()) text += ", \"" + info.reasonText + "\"";
    bool wasConnected = false;
    {
      std::lock_guard lock(self.mutex_);
      if (!self.session_ || self.session_->id != sessionId) return;
      wasConnected = self.session_->phase != Phase::Connecting;
    }
    info.wasConnected = wasConnected;
    self.EndSession(sessionId, std::move(info), std::make_exception_ptr(CommunicationError(text)));
  });
}

void MqttCore::PostMessage(std::uint64_t sessionId, ReceivedMessage message) {
  PostToWorker([sessionId, message = std::move(message)](MqttCore& self) mutable {
    {
      std::lock_guard lock(self.mutex_);
      if (!self.session_ || self.session_->id != sessionId) return;
    }
    self.EnqueueEvent(
        [&self, message = std::move(message)] { return self.messageReceived.RaiseAsync(message); });
  });
}

void MqttCore::OnOutcome(std::uint64_t sessionId, std::uint64_t opId, Outcome outcome) {
  std::optional<PendingOp> op;
  {
    std::lock_guard lock(mutex_);
    // The library calls a command back once: its ticket is no longer needed.
    if (session_ && session_->id == sessionId) session_->tickets.erase(opId);
    op = TakeOpLocked(opId);
    if (op && op->kind == OpKind::Connect && !outcome.error && session_ &&
        session_->id == sessionId) {
      session_->phase = Phase::Connected;
      session_->maximumPacketSize = outcome.maximumPacketSize;
      session_->socket = std::move(outcome.socket);
    }
  }
  if (!op) return;
  switch (op->kind) {
    case OpKind::Connect:
      if (outcome.error) {
        const int reason =
            outcome.brokerAnswered ? outcome.reasonCode : ReasonCode::kUnspecifiedError;
        DisconnectInfo info{reason, outcome.reasonString, false};
        const auto error = outcome.error;
        FinishOp(std::move(*op), std::move(outcome));
        EndSession(sessionId, std::move(info), error);
      } else {
        EnqueueEvent([this] { return connected.RaiseAsync(); });
        FinishOp(std::move(*op), std::move(outcome));
      }
      return;
    case OpKind::Disconnect:
      EndSession(sessionId, {ReasonCode::kNormalDisconnection, {}, true},
                 std::make_exception_ptr(
                     CommunicationError("The connection to the MQTT broker was closed.")));
      // Whatever the library says, the connection is closed now.
      FinishOp(std::move(*op), Outcome{});
      return;
    default:
      FinishOp(std::move(*op), std::move(outcome));
      return;
  }
}

void MqttCore::OnCanceled(std::uint64_t opId) {
  std::optional<PendingOp> op;
  {
    std::lock_guard lock(mutex_);
    op = TakeOpLocked(opId);
  }
  if (!op) return;
  const auto kind = op->kind;
  const auto sessionId = op->sessionId;
  FinishOp(std::move(*op), Failed(std::make_exception_ptr(MqttCanceledError())));
  if (kind == OpKind::Connect) {
    EndSession(sessionId, {ReasonCode::kUnspecifiedError, {}, false},
               std::make_exception_ptr(MqttCanceledError()));
  } else if (kind == OpKind::Disconnect) {
    EndSession(sessionId, {ReasonCode::kNormalDisconnection, {}, true}, NotConnected());
  }
}

void MqttCore::FinishOp(PendingOp op, Outcome outcome) {
  op.cancelRegistration.Reset();
  try {
    op.complete(std::move(outcome));
  } catch (...) {
    Log::Exception(std::current_exception(), "completing an MQTT operation failed");
  }
}

void MqttCore::EndSession(std::uint64_t sessionId, DisconnectInfo info, std::exception_ptr error) {
  std::unique_ptr<Session> ended;
  std::vector<PendingOp> waiting;
  {
    std::lock_guard lock(mutex_);
    if (!session_ || session_->id != sessionId) return;
    ended = std::move(session_);
    for (auto it = ops_.begin(); it != ops_.end();) {
      if (it->second.sessionId == sessionId) {
        waiting.push_back(std::move(it->second));
        it = ops_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // What waits fails before anyone hears of the end; a disconnect that waits has its wish.
  for (auto& op : waiting) {
    const bool wanted = op.kind == OpKind::Disconnect;
    FinishOp(std::move(op), wanted ? Outcome{} : Failed(error));
  }
  ended->DestroyHandle();
  // Held no longer: the library has closed its own descriptor, so the socket closes now.
  ended->socket.reset();
  {
    std::lock_guard lock(mutex_);
    std::swap(retired_, ended);
  }
  ended.reset();
  EnqueueEvent([this, info = std::move(info)] { return disconnected.RaiseAsync(info); });
}

void MqttCore::EnqueueEvent(std::function<Task<void>()> raise) {
  events_.push_back(std::move(raise));
  if (!raising_) RaiseNext();
}

// Raises queued events one at a time: the next waits until every handler of this one is done,
// without holding up our thread meanwhile.
void MqttCore::RaiseNext() {
  while (!events_.empty()) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) {
        events_.clear();
        break;
      }
    }
    raising_ = true;
    auto raise = std::move(events_.front());
    events_.pop_front();
    Task<void> raised;
    try {
      raised = raise();
    } catch (...) {
      Log::Exception(std::current_exception(), "raising an MQTT event failed");
      continue;
    }
    if (!raised.IsDone()) {
      raised.OnCompleted([weak = weak_from_this()] {
        if (auto core = weak.lock()) {
          core->PostToWorker([](MqttCore& self) {
            self.raising_ = false;
            self.RaiseNext();
          });
        }
      });
      return;
    }
  }
  raising_ = false;
}

void MqttCore::Close() {
  std::unique_ptr<Session> ended;
  std::unique_ptr<Session> retired;
  std::vector<PendingOp> waiting;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    ended = std::move(session_);
    retired = std::move(retired_);
    for (auto& [id, op] : ops_)
      waiting.push_back(std::move(op));
    ops_.clear();
  }
  sweepTimer_.Cancel();
  for (auto& op : waiting)
    FinishOp(std::move(op), Failed(std::make_exception_ptr(MqttCanceledError())));
  // The library would send DISCONNECT on a live connection as it destroys the handle; with the
  // socket shut down first, that write fails and the broker sees the connection drop.
  if (ended && ended->phase == Phase::Connected && ended->socket) ended->socket->ShutDown();
  ended.reset();
  worker_.Stop();
}

bool MqttCore::IsClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace detail

MqttClient::MqttClient() : core_(std::make_shared<detail::MqttCore>()) {}

MqttClient::~MqttClient() {
  core_->Close();
}

Task<ConnectResult> MqttClient::ConnectAsync(ConnectOptions options, CancellationToken cancel) {
  return core_->Connect(std::move(options), std::move(cancel));
}

Task<void> MqttClient::DisconnectAsync(CancellationToken cancel) {
  return core_->Disconnect(std::move(cancel));
}

bool MqttClient::IsConnected() const {
  return core_->IsConnected();
}

bool MqttClient::IsConnecting() const {
  return core_->IsConnecting();
}

std::size_t MqttClient::PendingOperations() const {
  return core_->PendingOperations();
}

void MqttClient::Close() {
  core_->Close();
}

bool MqttClient::IsClosed() const {
  return core_->IsClosed();
}

Task<PublishResult> MqttClient::PublishAsync(ApplicationMessage message) {
  return core_->Publish(std::move(message));
}

Task<SubscribeResult> MqttClient::SubscribeAsync(SubscribeRequest request) {
  return core_->Subscribe(std::move(request));
}

Task<UnsubscribeResult> MqttClient::UnsubscribeAsync(std::vector<std::string> topics) {
  return core_->Unsubscribe(std::move(topics));
}

Task<void> MqttClient::PingAsync(CancellationToken cancel) {
  return core_->Ping(std::move(cancel));
}

AsyncEvent<>& MqttClient::ConnectedAsync() {
  return core_->connected;
}

AsyncEvent<DisconnectInfo>& MqttClient::DisconnectedAsync() {
  return core_->disconnected;
}

AsyncEvent<ReceivedMessage>& MqttClient::ApplicationMessageReceivedAsync() {
  return core_->messageReceived;
}

}  // namespace qm::mqtt

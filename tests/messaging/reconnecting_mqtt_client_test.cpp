// The managed client against the scripted broker: the subscription table, the queue, the loop's
// waits and its ends.

#include "messaging/reconnecting_mqtt_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include "messaging_test_support.h"
#include "platform/mqtt/mqtt_errors.h"
#include "support/mqtt_brokers.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Infra::Messaging::MQTTClient {
namespace {

using qm::testing::ScriptedBroker;
using testing::FailureText;
using testing::Lines;
using testing::StepUntil;
using testing::WaitDone;
using Record = ScriptedBroker::Record;

// Turns each log entry into one line of the form "level source: message", so that a test can look
// for a whole entry by comparing strings. Lines does the locking, which matters because entries
// may come from the client's own threads while a test is reading.
class RecordingLogger final : public IMqttNetLogger {
 public:
  void Publish(MqttNetLogLevel level, std::string_view source, std::string_view message,
               std::exception_ptr) override {
    // The numeric value of the level picks the word, so the order here has to follow
    // MqttNetLogLevel, with values 0 to 3.
    static constexpr const char* kLevels[] = {"verbose", "info", "warning", "error"};
    lines.Add(std::string(kLevels[static_cast<int>(level)]) + " " + std::string(source) + ": " +
              std::string(message));
  }
  Lines lines;
};

// Builds a request that passes the client's checks as long as the topic does: one filter at QoS 1.
// Tests that need a bad request start from this one and spoil a single field.
MqttClientSubscribeOptions Request(const std::string& topic, std::optional<std::uint32_t> id) {
  MqttClientSubscribeOptions request;
  qm::mqtt::TopicFilter filter;
  filter.topic = topic;
  filter.qos = 1;
  request.TopicFilters.push_back(filter);
  request.SubscriptionIdentifier = id;
  return request;
}

// Every message goes to the same topic, so the payload is what tells them apart in `processed` and
// in the broker's record. The QoS is passed on unchecked, which lets a test queue an invalid one.
qm::mqtt::ApplicationMessage Message(const std::string& payload, int qos = 1) {
  qm::mqtt::ApplicationMessage message;
  message.topic = "s/n";
  message.payload = payload;
  message.qos = qos;
  return message;
}

// Flattens the recorded SUBSCRIBE packets into (topic, identifier) pairs in order of arrival.
// Looking only at the first filter is enough because the client is expected to send one filter per
// packet, and that is checked here for each packet.
std::vector<std::pair<std::string, std::optional<std::uint32_t>>> Subscribed(const Record& record) {
  std::vector<std::pair<std::string, std::optional<std::uint32_t>>> out;
  for (const auto& packet : record.subscribes) {
    EXPECT_EQ(packet.filters.size(), 1u);
    out.emplace_back(packet.filters.front().first, packet.subscriptionIdentifier);
  }
  return out;
}

// Gives each test a fresh broker, a stepped runtime and a client that is built but not started.
// Tests change the broker's behaviour or record subscriptions first, call Start, and then wait
// through BrokerSees or `processed`.
class ReconnectingMqttClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client =
        std::make_unique<ReconnectingMqttClient>(std::make_unique<qm::mqtt::MqttClient>(), logger);
    bag += client->ApplicationMessageProcessedAsync().Subscribe(
        [this](ApplicationMessageProcessedEventArgs args) {
          // One line per attempt, not per message: a publish that fails and is sent again gives
          // "m1 failed" and later "m1 ok".
          processed.Add(args.ApplicationMessage.ApplicationMessage.payload +
                        (args.Exception ? " failed" : " ok"));
          return qm::CompletedTask();
        });
  }
  // Removes the handlers before the client goes, while the broker and the runtime are still alive.
  // Tests whose handlers use their own locals have to do this earlier themselves, since those
  // locals are gone by now.
  void TearDown() override {
    bag.Clear();
    client.reset();
  }

  // Sets only the host and client id; the port and all delays and limits keep their defaults,
  // which some tests rely on.
  ManagedMqttClientOptions Options() const {
    ManagedMqttClientOptions options;
    qm::mqtt::ConnectOptions connect;
    connect.host = broker.Host();
    connect.clientId = "managed";
    options.ClientOptions = connect;
    return options;
  }

  // Waits for the start to be accepted, not for a connection: it completes even while the broker
  // withholds its CONNACK. Tests that need the connection wait for it separately. A failed
  // assertion here leaves only this function, so the calling test goes on.
  void Start() { ASSERT_EQ(FailureText(client->StartAsync(Options())), ""); }

  // Takes a new snapshot of the broker for each check and steps the clock between checks, so
  // reconnect delays pass quickly. Returns false once kLimit of real time is over.
  bool BrokerSees(const std::function<bool(const Record&)>& done) {
    return StepUntil(
        runtime.Clock(), [&] { return done(broker.Snapshot()); }, [&] { return Busy(); });
  }
  // A test may already have reset the client, hence the null check. When the broker withholds its
  // CONNACK this is false, so the clock keeps moving during such a connect.
  bool Busy() const { return client && testing::ConnectUnderWay(client->InternalClient(), broker); }

  // Members are destroyed in reverse order, so the runtime, declared first, outlives the client
  // and the broker.
  qm::testing::TestRuntime runtime;
  ScriptedBroker broker;
  std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
  std::unique_ptr<ReconnectingMqttClient> client;
  Lines processed;
  qm::SubscriptionBag bag;
};

TEST_F(ReconnectingMqttClientTest, RefusesBadArgumentsAndPublishingBeforeTheFirstStart) {
  EXPECT_THROW(ReconnectingMqttClient(nullptr, logger), qm::ArgumentError);
  EXPECT_THROW(ReconnectingMqttClient(std::make_unique<qm::mqtt::MqttClient>(), nullptr),
               qm::ArgumentError);

  // EnqueueAsync and StartAsync report refusals through their task, whereas SubscribeAsync throws
  // from the call itself, as the checks below show.
  EXPECT_EQ(FailureText(client->EnqueueAsync(Message("early"))),
            "call StartAsync before publishing messages");
  EXPECT_EQ(FailureText(client->StartAsync(ManagedMqttClientOptions{})),
            "The client options are not set. (Parameter 'options')");

  // The second filter is a copy of the first, so the request is refused for the number of filters
  // and not for their content.
  auto two = Request("c/a", 1);
  two.TopicFilters.push_back(two.TopicFilters.front());
  try {
    client->SubscribeAsync(two);
    ADD_FAILURE() << "two filters were taken";
  } catch (const qm::ArgumentError& error) {
    EXPECT_STREQ(error.what(), "subscribe to a single topic");
  }
  // In MQTT "#" may stand only as the last level of a filter, and a filter must have at least one
  // character.
  EXPECT_THROW(client->SubscribeAsync(Request("c/#/x", 1)), qm::mqtt::ProtocolError);
  EXPECT_THROW(client->SubscribeAsync(Request("", 1)), qm::mqtt::ProtocolError);
}

TEST_F(ReconnectingMqttClientTest, CoalescesChangesPerTopicAndTheLastCallWins) {
  // All before the loop runs: one wake-up drains them together.
  client->SubscribeAsync(Request("c/gone", 1));
  client->UnsubscribeAsync({"c/gone"});
  client->UnsubscribeAsync({"c/back"});
  client->SubscribeAsync(Request("c/back", 2));
  client->SubscribeAsync(Request("c/twice", 3));
  client->SubscribeAsync(Request("c/twice", 4));
  Start();

  ASSERT_TRUE(BrokerSees(
      [](const Record& r) { return r.subscribes.size() >= 2 && !r.unsubscribes.empty(); }));
  const auto record = broker.Snapshot();
  using Entry = std::pair<std::string, std::optional<std::uint32_t>>;
  // Only the last call for each topic counts: "c/back" was removed and then added, so it is only
  // subscribed; "c/twice" goes out once, with 4 and not 3.
  EXPECT_EQ(Subscribed(record), (std::vector<Entry>{{"c/back", 2u}, {"c/twice", 4u}}));
  ASSERT_EQ(record.unsubscribes.size(), 1u);
  // The removal of "c/gone" is still sent although its subscription never went out; the earlier
  // subscribe is what disappears. That makes the 2 added and 1 removed of the log line below.
  EXPECT_EQ(record.unsubscribes[0].topics, std::vector<std::string>{"c/gone"});
  EXPECT_EQ(record.subscribes[0].filters[0].second, 1);  // QoS 1, no flags
  EXPECT_TRUE(logger->lines.WaitFor(
      "verbose ReconnectingMqttClient: Publishing 2 added and 1 removed subscriptions"));
}

TEST_F(ReconnectingMqttClientTest, EveryRememberedTopicGetsItsOwnSubscribeAgainAfterAReconnect) {
  for (std::uint32_t id : {5u, 6u, 7u})
    client->SubscribeAsync(Request("c/t" + std::to_string(id), id));
  Start();
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 3; }));

  // The broker ends the connection, so the client has to reconnect and restore the three topics
  // without any new call.
  ASSERT_TRUE(broker.SendDisconnect(128, "bye"));
  // Three packets from the first connection plus three from the second.
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 6; }));
  const auto record = broker.Snapshot();
  EXPECT_EQ(record.connections, 2);
  using Entry = std::pair<std::string, std::optional<std::uint32_t>>;
  const std::vector<Entry> each{{"c/t5", 5u}, {"c/t6", 6u}, {"c/t7", 7u}};
  const auto all = Subscribed(record);
  // The first three and the last three entries must match one by one, so each topic keeps its own
  // identifier and its place in the order.
  EXPECT_EQ(std::vector<Entry>(all.begin(), all.begin() + 3), each);
  EXPECT_EQ(std::vector<Entry>(all.begin() + 3, all.end()), each);
  // Expected twice because the first connection goes through the same publishing of subscriptions
  // as the reconnect.
  EXPECT_TRUE(logger->lines.WaitFor(
      "info ReconnectingMqttClient: Publishing subscriptions at reconnect", 2));

  // A removal of three topics is one packet.
  client->UnsubscribeAsync({"c/t5", "c/t6", "c/t7"});
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.unsubscribes.size() == 1; }));
  EXPECT_EQ(broker.Snapshot().unsubscribes[0].topics,
            (std::vector<std::string>{"c/t5", "c/t6", "c/t7"}));
}

TEST_F(ReconnectingMqttClientTest, AFailedQos1PublishStaysFirstAndGoesOutAgainAfterReconnecting) {
  // Without the acknowledgement m1 stays in flight, which is the state the loss of the connection
  // has to hit.
  broker.WithholdPubAck(true);
  Start();
  ASSERT_EQ(FailureText(client->EnqueueAsync(Message("m1"))), "");
  ASSERT_EQ(FailureText(client->EnqueueAsync(Message("m2"))), "");
  // Both messages were queued, yet the broker has seen one publish.
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.publishes.size() == 1; }));
  // One in flight: m2 waits for m1's acknowledgement.
  EXPECT_EQ(client->PendingApplicationMessagesCount(), 2);

  // Acknowledgements are allowed again before the connection is cut, so that the second attempt at
  // m1 can succeed.
  broker.WithholdPubAck(false);
  ASSERT_TRUE(broker.SendDisconnect(128, ""));
  ASSERT_TRUE(StepUntil(
      runtime.Clock(), [&] { return processed.Count("m2 ok") == 1; }, [&] { return Busy(); }));
  // m1 is reported for both attempts and m2 only once, after m1 has succeeded: the failed message
  // kept its place at the head of the queue.
  EXPECT_EQ(processed.Get(), (std::vector<std::string>{"m1 failed", "m1 ok", "m2 ok"}));
  std::vector<std::string> payloads;
  for (const auto& packet : broker.Snapshot().publishes)
    payloads.push_back(packet.payload);
  EXPECT_EQ(payloads, (std::vector<std::string>{"m1", "m1", "m2"}));
  EXPECT_EQ(client->PendingApplicationMessagesCount(), 0);
  // A reconnect is part of the same run and does not log another start.
  EXPECT_EQ(logger->lines.Count("info ReconnectingMqttClient: Started"), 1u);
}

TEST_F(ReconnectingMqttClientTest, AMessageThatCanNeverBeSentIsReportedAndDropped) {
  Start();
  // QoS 3 does not exist in MQTT. The enqueue still succeeds, and the failure comes through the
  // processed event when the message has its turn.
  ASSERT_EQ(FailureText(client->EnqueueAsync(Message("bad qos", 3))), "");
  ASSERT_EQ(FailureText(client->EnqueueAsync(Message("next"))), "");
  ASSERT_TRUE(processed.WaitFor("next ok"));
  // Unlike a publish lost with its connection, this one is not tried again: there is a single
  // failed entry, and the next message follows.
  EXPECT_EQ(processed.Get(), (std::vector<std::string>{"bad qos failed", "next ok"}));
  ASSERT_EQ(broker.Snapshot().publishes.size(), 1u);
  EXPECT_EQ(broker.Snapshot().publishes[0].payload, "next");
}

// Each request is checked in full when it is taken or refused alone when it is sent: a bad one
// holds back none of the others.
TEST_F(ReconnectingMqttClientTest, ABadSubscribeRequestIsRefusedAtOnce) {
  struct Case {
    int qos;
    int retainHandling;
    std::optional<std::uint32_t> identifier;
  };
  // Each case spoils one field: QoS 3, retain handling 3 (0 to 2 are valid), identifier 0, and
  // identifier 268435456, which is one above the largest that MQTT allows. That largest value is
  // accepted further down.
  for (const auto& c : {Case{3, 0, 1u}, Case{1, 3, 1u}, Case{1, 0, 0u}, Case{1, 0, 268435456u}}) {
    auto request = Request("c/bad", c.identifier);
    request.TopicFilters[0].qos = c.qos;
    request.TopicFilters[0].retainHandling = c.retainHandling;
    EXPECT_THROW(client->SubscribeAsync(request), qm::ArgumentError) << c.qos << c.retainHandling;
  }
  // The form with several filters records none of them when one is refused.
  auto first = Request("c/first", std::nullopt).TopicFilters[0];
  auto bad = first;
  bad.topic = "c/third";
  bad.qos = 3;
  // The valid filter comes first, so a client that recorded filters while checking them would
  // already have taken "c/first" when the bad one is reached.
  EXPECT_THROW(client->SubscribeAsync(std::vector<qm::mqtt::TopicFilter>{first, bad}),
               qm::ArgumentError);
  client->SubscribeAsync(Request("c/good", 268435455u));
  Start();
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  // A reconnect sends every remembered topic again, so anything a refused call had left in the
  // table would show up in the second round.
  ASSERT_TRUE(broker.SendDisconnect(128, "again"));
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 2; }));
  using Entry = std::pair<std::string, std::optional<std::uint32_t>>;
  EXPECT_EQ(Subscribed(broker.Snapshot()),
            (std::vector<Entry>{{"c/good", 268435455u}, {"c/good", 268435455u}}));
}

TEST_F(ReconnectingMqttClientTest, ABadTopicHoldsBackNoOtherUnsubscribe) {
  for (const auto* topic : {"c/a", "c/b", "c/c"})
    client->SubscribeAsync(Request(topic, 1));
  Start();
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 3; }));

  client->UnsubscribeAsync({"c/a"});
  // "c/b" is valid and stands before the bad topic; the call has to be refused as a whole without
  // removing it.
  EXPECT_THROW(client->UnsubscribeAsync({"c/b", "c/#/x"}), qm::mqtt::ProtocolError);
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.unsubscribes.size() == 1; }));
  EXPECT_EQ(broker.Snapshot().unsubscribes[0].topics, std::vector<std::string>{"c/a"});

  // The refused call recorded nothing: c/b is still remembered.
  ASSERT_TRUE(broker.SendDisconnect(128, "again"));
  // Three subscribes from the first connection plus two after the reconnect, since "c/a" has been
  // removed.
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 5; }));
  const auto all = Subscribed(broker.Snapshot());
  EXPECT_EQ(all[3].first, "c/b");
  EXPECT_EQ(all[4].first, "c/c");
}

TEST_F(ReconnectingMqttClientTest, AMessageTooLargeForAnyPacketGoesAloneAndTheNextOneFollows) {
  // With the handlers gone `processed` stays empty, so this test judges by the broker's record and
  // the pending count instead.
  bag.Clear();  // the event would copy the message for every handler
  Start();
  auto large = Message("");
  // The payload alone uses up the whole remaining length, so with the topic in front of it the
  // packet is over the limit.
  large.payload.assign(268435455, 'x');  // MQTT's largest remaining length
  // Moved, so that the caller does not hold a second copy of about 256 MB.
  ASSERT_EQ(FailureText(client->EnqueueAsync(std::move(large))), "");
  ASSERT_EQ(FailureText(client->EnqueueAsync(Message("next"))), "");
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.publishes.size() == 1; }));
  EXPECT_EQ(broker.Snapshot().publishes[0].payload, "next");
  EXPECT_TRUE(
      StepUntil(runtime.Clock(), [&] { return client->PendingApplicationMessagesCount() == 0; }));
}

TEST_F(ReconnectingMqttClientTest, StartsOnceStopsCleanlyAndForgetsItsSubscriptions) {
  client->SubscribeAsync(Request("c/kept", 1));
  Start();
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  EXPECT_TRUE(client->IsStarted());
  // The second start is refused through its task and leaves the running client as it was.
  EXPECT_EQ(FailureText(client->StartAsync(Options())), "The managed client is already started.");

  // With true the stop sends a DISCONNECT, which the broker records with reason 0.
  ASSERT_EQ(FailureText(client->StopAsync(true)), "");
  EXPECT_FALSE(client->IsStarted());
  EXPECT_TRUE(BrokerSees([](const Record& r) { return r.disconnects == 1; }));
  EXPECT_EQ(broker.Snapshot().disconnectReasons, std::vector<int>{0});
  EXPECT_TRUE(logger->lines.WaitFor("info ReconnectingMqttClient: Stopped"));

  // Options stay: a message queued now waits for the next start.
  ASSERT_EQ(FailureText(client->EnqueueAsync(Message("later"))), "");
  Start();
  ASSERT_TRUE(processed.WaitFor("later ok"));
  EXPECT_EQ(broker.Snapshot().connections, 2);
  // Two connections but still one subscribe: the stop cleared "c/kept", so the second start had
  // nothing to restore. The queue and the table are treated differently here.
  EXPECT_EQ(broker.Snapshot().subscribes.size(), 1u);
}

// A handler of the inner client's events that never completes holds back every later event of
// that client, the ends of later connections among them; a stop and a new start are not held
// back by it, neither for their first connection nor for a reconnection after a loss.
enum class HeldEvent { Connected, Received, Disconnected };

// Runs the same sequence of stops and starts once for each inner event whose handler hangs.
// `holding` tells the test that the handler has been reached, and `never` is the task it is stuck
// on.
class HeldHandlerTest : public ReconnectingMqttClientTest,
                        public ::testing::WithParamInterface<HeldEvent> {
 protected:
  // The first call never completes while the test runs.
  qm::Task<void> Hold() {
    // exchange returns the old value, so exactly one call gets the open task and later calls
    // complete at once, even if two arrive together.
    if (holding.exchange(true)) return qm::CompletedTask();
    return never.Task();
  }
  void TearDown() override {
    // Lets the held handler finish before the base class takes the client down.
    never.TrySetResult();
    ReconnectingMqttClientTest::TearDown();
  }

  qm::TaskCompletionSource<void> never;
  std::atomic<bool> holding{false};
};

TEST_P(HeldHandlerTest, HoldsBackNoStartAfterAStop) {
  switch (GetParam()) {
    case HeldEvent::Connected:
      bag += client->ConnectedAsync().Subscribe([this] { return Hold(); });
      break;
    case HeldEvent::Received:
      bag += client->ApplicationMessageReceivedAsync().Subscribe(
          [this](qm::mqtt::ReceivedMessage) { return Hold(); });
      break;
    case HeldEvent::Disconnected:
      bag += client->DisconnectedAsync().Subscribe(
          [this](qm::mqtt::DisconnectInfo) { return Hold(); });
      break;
  }
  client->SubscribeAsync(Request("c/h", 1));
  Start();
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  // A received message has to be provoked by the broker. The other two events come from the start
  // and the stop themselves.
  if (GetParam() == HeldEvent::Received) {
    ASSERT_TRUE(broker.SendPublish("c/h", "x", {1}));
    ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return holding.load(); }));
  }
  ASSERT_EQ(FailureText(client->StopAsync(true)), "");
  // From here on the handler is held in all three cases; for Disconnected it is the stop above
  // that triggers it.
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return holding.load(); }));

  Start();
  // The connection count tracks the whole sequence: 1 for the first start, 2 for the restart, 3
  // after the loss. The kept connection adds none, the next loss makes 4, the stop with DISCONNECT
  // and restart 5, and the last loss 6.
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.connections == 2; }));
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return client->IsConnected(); }));
  ASSERT_TRUE(broker.SendDisconnect(128, "again"));
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.connections == 3; }));
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return client->IsConnected(); }));

  // Later cycles are not held back either: one whose stop keeps the connection, which the next
  // start takes over, and one more with DISCONNECT.
  ASSERT_EQ(FailureText(client->StopAsync(false)), "");
  Start();
  ASSERT_EQ(FailureText(client->EnqueueAsync(Message("kept"))), "");
  // A start on a kept connection adds no new one to count, so a message going through is the proof
  // that the client works again.
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return processed.Count("kept ok") == 1; }));
  ASSERT_TRUE(broker.SendDisconnect(128, "again"));
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.connections == 4; }));
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return client->IsConnected(); }));
  ASSERT_EQ(FailureText(client->StopAsync(true)), "");
  Start();
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.connections == 5; }));
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return client->IsConnected(); }));
  ASSERT_TRUE(broker.SendDisconnect(128, "again"));
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.connections == 6; }));
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return client->IsConnected(); }));
  // Being connected does not show that the queue is served, so the last cycle ends with a publish
  // as well.
  ASSERT_EQ(FailureText(client->EnqueueAsync(Message("late"))), "");
  EXPECT_TRUE(StepUntil(runtime.Clock(), [&] { return processed.Count("late ok") == 1; }));
}

// Each value gives a separate run with its own fixture, so one held handler does not affect the
// next case.
INSTANTIATE_TEST_SUITE_P(EachInnerEvent, HeldHandlerTest,
                         ::testing::Values(HeldEvent::Connected, HeldEvent::Received,
                                           HeldEvent::Disconnected));

// A stop without DISCONNECT keeps the connection; the next start publishes on it.
TEST_F(ReconnectingMqttClientTest, AStartOnAKeptConnectionPublishesTheQueue) {
  Start();
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return client->IsConnected(); }));
  ASSERT_EQ(FailureText(client->StopAsync(false)), "");
  ASSERT_TRUE(client->IsConnected());
  // Queued between the stop and the start, when the connection is up but the client is not
  // started; the start has to pick it up without a connected event to trigger it.
  ASSERT_EQ(FailureText(client->EnqueueAsync(Message("kept"))), "");
  Start();
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return processed.Count("kept ok") == 1; }));
  ASSERT_EQ(FailureText(client->EnqueueAsync(Message("after"))), "");
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return processed.Count("after ok") == 1; }));
  // Both messages went over the first connection.
  EXPECT_EQ(broker.Snapshot().connections, 1);
  EXPECT_EQ(broker.Snapshot().publishes.size(), 2u);
}

// A connect that succeeds while a dispose waits for it may start a publisher, which then waits
// for a message that never comes; the loop's end stops it, so the dispose, which waits for the
// publisher, ends. The same holds for a stop.
TEST_F(ReconnectingMqttClientTest, AConnectThatSucceedsDuringAStopOrDisposeLeavesNoPublisher) {
  broker.WithholdConnack(true);
  Start();
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.connects.size() == 1; }));
  // The task is not waited for yet: the CONNACK has to arrive while the stop is still under way.
  auto stopped = client->StopAsync(true);
  ASSERT_TRUE(broker.SendConnack());
  ASSERT_EQ(FailureText(stopped), "");
  EXPECT_FALSE(client->IsStarted());

  Start();
  // The broker still withholds its answer, so the second connect hangs in the same way as the
  // first.
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.connects.size() == 2; }));
  // Dispose blocks until the loop has ended, so it runs on another thread while this one sends the
  // CONNACK.
  auto disposed = std::async(std::launch::async, [this] { client->Dispose(); });
  ASSERT_TRUE(broker.SendConnack());
  EXPECT_EQ(disposed.wait_for(testing::kLimit), std::future_status::ready);
}

TEST_F(ReconnectingMqttClientTest, DisposeDropsTheConnectionWithoutADisconnect) {
  client->SubscribeAsync(Request("c/d", 1));
  Start();
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  client->Dispose();
  // The broker sees the connection close but no DISCONNECT packet, which is what sets a dispose
  // apart from StopAsync(true).
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.closed == 1; }));
  EXPECT_EQ(broker.Snapshot().disconnects, 0);
}

TEST_F(ReconnectingMqttClientTest, AStopBeforeAnyStartKeepsPendingSubscriptions) {
  client->SubscribeAsync(Request("c/early", 9));
  // A stop clears the subscriptions only of a client that was started. Here nothing runs yet, so
  // the request stays for the first start.
  ASSERT_EQ(FailureText(client->StopAsync(true)), "");
  Start();
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  EXPECT_EQ(broker.Snapshot().subscribes[0].subscriptionIdentifier, 9u);
}

TEST_F(ReconnectingMqttClientTest, AThrowingConnectingFailedHandlerStillGetsTheReconnectDelay) {
  // Every connect is refused with this code until the broker is told otherwise, so the client
  // keeps going through its failure path.
  broker.SetConnack(135);
  std::atomic<qm::Clock::Duration::rep> failedAt{0};
  Lines failures;
  bag += client->ConnectingFailedAsync().Subscribe([&](ConnectingFailedEventArgs args) {
    int code = -1;
    try {
      // Rethrown to reach the typed error and its code; any other failure would leave -1 and give
      // a line that the wait below does not match.
      std::rethrow_exception(args.Exception);
    } catch (const qm::mqtt::ConnectRefusedError& refused) {
      code = refused.ResultCode();
    } catch (...) {
    }
    // Stored before the line is added, so the time is there once WaitFor returns. The clock is not
    // stepped until BrokerSees, so no second attempt replaces the value before it is read.
    failedAt = qm::Clock::Current().SinceStart().count();
    failures.Add("refused " + std::to_string(code) + (args.ConnectResult ? " with result" : ""));
    // The exception leaves the handler that the loop is waiting for; the loop must still go
    // through its delay and not retry at once.
    throw std::runtime_error("handler failed");
    return qm::CompletedTask();
  });
  Start();
  ASSERT_TRUE(failures.WaitFor("refused 135"));
  const auto first = qm::Clock::Duration(failedAt.load());
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.connections >= 2; }));
  // Measured on the stepped clock: at 250 ms a step, five seconds take at least 20 steps. The
  // options leave the reconnect delay at its default.
  EXPECT_GE(runtime.Clock().SinceStart() - first, std::chrono::seconds(5));
  client.reset();  // before the locals that its handler uses
}

TEST_F(ReconnectingMqttClientTest, ADisposeFromAHandlerTheLoopAwaitsEndsWithoutDeadlock) {
  broker.SetConnack(136);
  Lines seen;
  bag += client->ConnectingFailedAsync().Subscribe([&](ConnectingFailedEventArgs) {
    // The loop is waiting for this handler, so a Dispose that waited for the loop to end from here
    // would wait for itself.
    client->Dispose();
    seen.Add("disposed");
    return qm::CompletedTask();
  });
  Start();
  ASSERT_TRUE(seen.WaitFor("disposed"));
  EXPECT_TRUE(client->IsDisposed());
  // After a dispose the same split holds as for bad arguments: subscribing throws, while starting
  // fails through its task.
  EXPECT_THROW(client->SubscribeAsync(Request("c/x", 1)), ObjectDisposedError);
  EXPECT_NE(FailureText(client->StartAsync(Options())).find("disposed"), std::string::npos);
  bag.Clear();
  client.reset();  // the loop's thread keeps what it needs until it ends
}

TEST_F(ReconnectingMqttClientTest, ADisposeFromAReceiveHandlerEndsWithoutDeadlock) {
  client->SubscribeAsync(Request("c/r", 3));
  Lines seen;
  bag += client->ApplicationMessageReceivedAsync().Subscribe([&](qm::mqtt::ReceivedMessage) {
    // Same danger as above on another path: here the call comes from the delivery of a message and
    // not from the connection loop.
    client->Dispose();
    seen.Add("disposed");
    return qm::CompletedTask();
  });
  Start();
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  ASSERT_TRUE(broker.SendPublish("c/r", "x", {3}));
  ASSERT_TRUE(seen.WaitFor("disposed"));
  bag.Clear();
  client.reset();
}

TEST_F(ReconnectingMqttClientTest, TheQueueLimitDropsTheNewOrTheOldestMessage) {
  broker.SetConnack(136);  // never connected: everything stays queued
  // Both rounds use the same client, so the stop at the end of each has to leave an empty queue
  // for the next.
  for (const auto strategy : {MqttPendingMessagesOverflowStrategy::DropNewMessage,
                              MqttPendingMessagesOverflowStrategy::DropOldestQueuedMessage}) {
    Lines skipped;
    // The token is declared after `skipped` and therefore goes first, so the handler is gone
    // before the list it writes to.
    auto token = client->ApplicationMessageSkippedAsync().Subscribe(
        [&](ApplicationMessageSkippedEventArgs args) {
          skipped.Add(args.ApplicationMessage.ApplicationMessage.payload);
          return qm::CompletedTask();
        });
    auto options = Options();
    // With room for one, "first" fills the queue and "second" overflows it. DropNewMessage skips
    // "second", DropOldestQueuedMessage skips "first", and one message is pending either way.
    options.MaxPendingMessages = 1;
    options.PendingMessagesOverflowStrategy = strategy;
    ASSERT_EQ(FailureText(client->StartAsync(options)), "");
    ASSERT_EQ(FailureText(client->EnqueueAsync(Message("first"))), "");
    // An overflow is not an error for the caller: the task succeeds and the loss is told only
    // through the skipped event.
    ASSERT_EQ(FailureText(client->EnqueueAsync(Message("second"))), "");
    EXPECT_EQ(client->PendingApplicationMessagesCount(), 1);
    const bool dropNew = strategy == MqttPendingMessagesOverflowStrategy::DropNewMessage;
    // Read without waiting, so the skipped event has to have been handled by the time the enqueue
    // is done.
    EXPECT_EQ(skipped.Get(), std::vector<std::string>{dropNew ? "second" : "first"});
    ASSERT_EQ(FailureText(client->StopAsync(false)), "");
    EXPECT_EQ(client->PendingApplicationMessagesCount(), 0);
  }
  EXPECT_EQ(broker.Snapshot().publishes.size(), 0u);
}

// Nothing of a connection outlives the runtime, whoever still holds the client: the runtime's end
// stops its threads and closes the connection, and the client can be let go of later.
TEST(ReconnectingMqttClientLifetimeTest, TheRuntimesEndClosesTheConnectionOfAClientThatOutlivesIt) {
  // Broker and client are declared outside the block so that both outlive the runtime, which ends
  // at the closing brace.
  ScriptedBroker broker;
  std::unique_ptr<ReconnectingMqttClient> client;
  {
    qm::testing::TestRuntime runtime;
    client = std::make_unique<ReconnectingMqttClient>(std::make_unique<qm::mqtt::MqttClient>(),
                                                      std::make_shared<MqttNetNullLogger>());
    ManagedMqttClientOptions options;
    options.ClientOptions.emplace();
    options.ClientOptions->host = broker.Host();
    ASSERT_EQ(FailureText(client->StartAsync(options)), "");
    ASSERT_TRUE(StepUntil(
        runtime.Clock(), [&] { return client->IsConnected(); },
        [&] { return testing::ConnectUnderWay(client->InternalClient(), broker); }));
  }
  // The stepped clock ended with the runtime, so this waits on the broker itself and not through
  // StepUntil.
  EXPECT_TRUE(broker.WaitFor([](const Record& r) { return r.closed == 1; }));
  EXPECT_FALSE(client->IsConnected());
  // Letting go of the client must also work with no runtime left.
  client.reset();
}

}  // namespace
}  // namespace Quillmarsh::Infra::Messaging::MQTTClient

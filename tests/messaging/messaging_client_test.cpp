// The messaging client and its receivers against the scripted broker, which listens on port 1883
// of a loopback address of its own, as the client always connects there.

#include "messaging/messaging_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "messaging/reconnecting_mqtt_client.h"
#include "messaging_test_support.h"
#include "platform/json/fields.h"
#include "platform/mqtt/mqtt_errors.h"
#include "support/mqtt_brokers.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Infra::Messaging {
namespace {

using qm::testing::ScriptedBroker;
using testing::FailureText;
using testing::Lines;
using testing::StepUntil;
using Record = ScriptedBroker::Record;

// Payload for PublishJson. The count is a 64-bit integer, which lets the test send
// 9007199254740993, one more than 2^53, and detect any rounding through a double.
struct Greeting {
  std::string text;
  std::int64_t count = 0;
  std::optional<std::string> extra;

  // The published JSON lists the members in this order. An unset extra is written as null and not
  // left out, as the expected payload in the first test shows.
  static constexpr auto kFields = qm::json::Fields(qm::json::Required("text", &Greeting::text),
                                                   qm::json::Required("count", &Greeting::count),
                                                   qm::json::Optional("extra", &Greeting::extra));
};

std::string Mime(const std::optional<std::string>& mime) {
  return mime ? *mime : "<none>";
}

// Connects a real client to the scripted broker and turns connection events and deliveries into
// text lines, so a test can wait for a line and compare their order. The client's loop works in
// the background on the stepped clock. A test therefore waits through BrokerSees or StepUntil for
// the packets the broker has recorded, and goes on from a known state.
class MessagingClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 7 comes back as the first part of the MQTT client id, which for user 42 begins with
    // "7_42_".
    client = std::make_unique<MessagingClient>(7, broker.Host());
    bag += client->OnConnectionSuccess().Subscribe([this] { events.Add("connected"); });
    bag += client->OnConnectionFailed().Subscribe(
        [this](int reason) { events.Add("failed " + std::to_string(reason)); });
    bag += client->OnDisConnect().Subscribe([this](int reason, bool wasConnected) {
      events.Add("disconnected " + std::to_string(reason) + (wasConnected ? " true" : " false"));
    });
  }
  void TearDown() override {
    bag.Clear();
    // Members are destroyed in reverse order, so without this the client would outlive events and
    // received, the lists its handlers write to.
    client.reset();
  }

  // Listens to both forms of a message. One marked as text arrives as bytes first and then as
  // text, giving two lines; one without that mark gives the bytes line alone.
  void Listen(const std::shared_ptr<MessagingReceiver>& receiver, const std::string& name) {
    bag += receiver->OnReceiveMessage.Subscribe([this, name](
                                                    const std::vector<std::uint8_t>& bytes,
                                                    const std::optional<std::string>& mime) {
      received.Add(name + " bytes " + std::string(bytes.begin(), bytes.end()) + " " + Mime(mime));
    });
    bag += receiver->OnReceiveStringMessage.Subscribe(
        [this, name](const std::string& text, const std::optional<std::string>& mime) {
          received.Add(name + " text " + text + " " + Mime(mime));
        });
  }

  // Takes a fresh snapshot for each check, so the predicate must judge the whole record so far,
  // including packets from earlier connections in the same test.
  bool BrokerSees(const std::function<bool(const Record&)>& done) {
    return StepUntil(
        runtime.Clock(), [&] { return done(broker.Snapshot()); }, [&] { return Busy(); });
  }

  // Tells StepUntil whether a connect is in progress. The first check covers a client that has
  // already been reset.
  bool Busy() const {
    return client && testing::ConnectUnderWay(client->ManagedClient().InternalClient(), broker);
  }

  qm::testing::TestRuntime runtime;
  ScriptedBroker broker;
  std::unique_ptr<MessagingClient> client;
  Lines events;
  Lines received;
  qm::SubscriptionBag bag;
};

TEST_F(MessagingClientTest, ConnectsSubscribesPerReceiverAndRoutesByIdentifier) {
  // Ids follow the order of opening, whatever the kind: a gets 1, b gets 2 and c gets 3. No
  // connection exists yet, so the subscriptions have to be kept until there is one.
  auto both = client->OpenBidirectionalConnections("a");
  auto publishing = client->OpenPublishingConnection("b");
  auto subscribing = client->OpenSubscribingConnection("c");
  Listen(both, "a");
  Listen(subscribing, "c");

  ASSERT_EQ(FailureText(client->ConnectAsUser(42, "tok")), "");
  ASSERT_TRUE(events.WaitFor("connected"));
  EXPECT_TRUE(runtime.Logged("Connected to messageing broker"));
  // Two packets for three receivers, as the publishing one has nothing to subscribe to.
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 2; }));

  const auto record = broker.Snapshot();
  ASSERT_EQ(record.connects.size(), 1u);
  const auto& connect = record.connects[0];
  EXPECT_EQ(connect.protocolVersion, 5);
  EXPECT_EQ(connect.clientId.rfind("7_42_", 0), 0u) << connect.clientId;
  // The first five characters are "7_42_"; the rest must be a number from 0 up to, but not
  // including, 2147483647.
  const auto n = std::stoll(connect.clientId.substr(5));
  EXPECT_GE(n, 0);
  EXPECT_LT(n, 2147483647);
  EXPECT_EQ(connect.userName, "42");
  EXPECT_EQ(connect.password, "tok");
  EXPECT_TRUE(connect.cleanStart);
  EXPECT_EQ(connect.keepAlive, 15);
  EXPECT_EQ(connect.propertiesLength, 0u);
  // One packet each, QoS 1 without flags, identifier = receiver id (the publisher took 2).
  ASSERT_EQ(record.subscribes[0].filters.size(), 1u);
  // Receivers listen on "c/" plus the name, while publishing goes to "s/" plus the name, so a
  // two-way connection does not hear its own messages.
  EXPECT_EQ(record.subscribes[0].filters[0], (std::pair<std::string, int>{"c/a", 1}));
  EXPECT_EQ(record.subscribes[0].subscriptionIdentifier, 1u);
  EXPECT_EQ(record.subscribes[1].filters[0], (std::pair<std::string, int>{"c/c", 1}));
  EXPECT_EQ(record.subscribes[1].subscriptionIdentifier, 3u);

  ASSERT_EQ(FailureText(publishing->PublishJson(Greeting{"hi", 9007199254740993, std::nullopt})),
            "");
  const std::uint8_t raw[] = {0, 1, 2};
  ASSERT_EQ(FailureText(both->Publish(raw, std::nullopt, true)), "");
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.publishes.size() == 2; }));
  const auto published = broker.Snapshot().publishes;
  EXPECT_EQ(published[0].topic, "s/b");
  EXPECT_EQ(published[0].payload, R"({"text":"hi","count":9007199254740993,"extra":null})");
  EXPECT_EQ(published[0].qos, 1);
  EXPECT_EQ(published[0].contentType, "application/json");
  EXPECT_EQ(published[0].payloadFormat, 1);
  EXPECT_EQ(published[1].topic, "s/a");
  // The payload starts with a zero byte, so the expected string needs its explicit length of 3;
  // built from the literal alone it would be empty.
  EXPECT_EQ(published[1].payload, std::string("\0\1\2", 3));
  EXPECT_EQ(published[1].contentType, std::nullopt);
  // In MQTT 5 an absent payload format means the same as 0, unspecified bytes, so either is
  // accepted.
  EXPECT_EQ(published[1].payloadFormat.value_or(0), 0);

  // Several identifiers reach their receivers in the message's order; unknown ones are dropped.
  ASSERT_TRUE(broker.SendPublish("c/any", "one", {3, 99, 1}, "text/plain", 1));
  // This is the last line the first message produces, so waiting for it keeps the two messages
  // from mixing in the list.
  ASSERT_TRUE(received.WaitFor("a text one text/plain"));
  ASSERT_TRUE(broker.SendPublish("c/a", "two", {1}, std::nullopt, 0));
  ASSERT_TRUE(received.WaitFor("a bytes two <none>"));
  EXPECT_EQ(received.Get(),
            (std::vector<std::string>{"c bytes one text/plain", "c text one text/plain",
                                      "a bytes one text/plain", "a text one text/plain",
                                      "a bytes two <none>"}));
}

TEST_F(MessagingClientTest, ReceiverIdsAreNeverReusedAndTerminateUnsubscribesByTopic) {
  // Besides showing that publishing needs a started client, this connection uses up id 1, so the
  // two receivers below get 2 and 3.
  EXPECT_EQ(FailureText(client->OpenPublishingConnection("p")->PublishText("x", std::nullopt)),
            "call StartAsync before publishing messages");
  auto first = client->OpenSubscribingConnection("same");
  auto second = client->OpenSubscribingConnection("same");
  Listen(first, "first");
  Listen(second, "second");
  // This client has not opened the receiver, so it must refuse to terminate it instead of touching
  // its own state.
  MessagingClient other(7, broker.Host());
  EXPECT_THROW(other.TerminateConnection(first), qm::InvalidOperationError);

  ASSERT_EQ(FailureText(client->ConnectAsUser(1, "t")), "");
  // The second request for the topic replaced the first before it went out.
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  // Of the two receivers on the same topic, the later one wins: first had id 2 and second has id
  // 3.
  EXPECT_EQ(broker.Snapshot().subscribes[0].subscriptionIdentifier, 3u);
  // A receiving connection has no topic to publish to, so the call fails even though the client is
  // started.
  EXPECT_NE(FailureText(first->PublishText("no topic", std::nullopt)).find("topic"),
            std::string::npos);

  client->TerminateConnection(first);
  // Its id is gone already, and its topic is asked to go once more: the loop sends that as a
  // second UNSUBSCRIBE when it took the first request before this call, else as the same one.
  client->TerminateConnection(first);
  ASSERT_TRUE(BrokerSees([](const Record& r) { return !r.unsubscribes.empty(); }));
  // One or two packets may have arrived by now, depending on when the loop took the first request;
  // whichever it is, each must name just this topic.
  for (const auto& packet : broker.Snapshot().unsubscribes)
    EXPECT_EQ(packet.topics, std::vector<std::string>{"c/same"});

  ASSERT_EQ(FailureText(client->Disconnect()), "");
  // Opened without a name, it gets the bare prefix "c/" as its topic. Its id is 4, because
  // numbering goes on after a disconnect instead of starting again at 1.
  auto next = client->OpenBidirectionalConnections(std::nullopt);
  ASSERT_EQ(FailureText(client->ConnectAsUser(1, "t")), "");
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 2; }));
  // The broker's record spans both connections, so the new packet is the last one. A total of two
  // also shows that the old topic was not subscribed again.
  const auto last = broker.Snapshot().subscribes.back();
  EXPECT_EQ(last.filters[0].first, "c/");
  EXPECT_EQ(last.subscriptionIdentifier, 4u);
}

TEST_F(MessagingClientTest, AThrowingCallbackIsLoggedAndSkipsTheMessagesOtherIds) {
  auto first = client->OpenSubscribingConnection("x");
  auto second = client->OpenSubscribingConnection("y");
  // This receiver has id 1 and comes first in the message sent to {1, 2}, so its exception is
  // raised before id 2 has been served.
  bag += first->OnReceiveMessage.Subscribe(
      [](const std::vector<std::uint8_t>&, const std::optional<std::string>&) {
        throw std::runtime_error("callback broke");
      });
  Listen(second, "second");
  ASSERT_EQ(FailureText(client->ConnectAsUser(1, "t")), "");
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 2; }));

  ASSERT_TRUE(broker.SendPublish("c/x", "m", {1, 2}));
  ASSERT_TRUE(broker.SendPublish("c/y", "after", {2}));
  ASSERT_TRUE(received.WaitFor("second bytes after <none>"));
  // "m" never reached the second receiver. Since "after" was sent later and has arrived, the first
  // message is known to be done with and not merely delayed.
  EXPECT_EQ(received.Get(), std::vector<std::string>{"second bytes after <none>"});
  EXPECT_TRUE(runtime.Logged("Warning: Unexpected exception when handling message"));
  EXPECT_TRUE(runtime.Logged("Warning: callback broke"));
  EXPECT_EQ(events.Count("connected"), 1u);  // the connection went on
}

TEST_F(MessagingClientTest, NotAuthorizedStopsTheClientWithoutFurtherAttempts) {
  broker.SetConnack(135);
  // The call succeeds although the broker will refuse: it starts the client, and the outcome of
  // the connection comes later as an event.
  ASSERT_EQ(FailureText(client->ConnectAsUser(42, "bad")), "");
  ASSERT_TRUE(events.WaitFor("failed 135"));
  EXPECT_TRUE(runtime.Logged("failed connecting to messageing broker: "));
  // The failure event may be seen before the client has stopped, so the stop is waited for
  // separately.
  ASSERT_TRUE(StepUntil(
      runtime.Clock(), [&] { return !client->ManagedClient().IsStarted(); },
      [&] { return Busy(); }));
  // Well past the reconnect delay: no second attempt.
  runtime.Clock().Advance(std::chrono::seconds(30));
  EXPECT_EQ(events.Count("failed 135"), 1u);
  EXPECT_EQ(broker.Snapshot().connections, 1);

  // Until the loop has ended, the client still counts as started.
  broker.SetConnack(0);
  // Kept outside the predicate so that the outcome of the last try can be checked once the
  // stepping ends.
  std::string failure;
  ASSERT_TRUE(StepUntil(
      runtime.Clock(),
      [&] {
        failure = FailureText(client->ConnectAsUser(42, "good"));
        // Any other outcome ends the stepping, a success included, so the client is not asked to
        // connect again after it has started.
        return failure != "The managed client is already started.";
      },
      [&] { return Busy(); }));
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(events.WaitFor("connected"));
}

TEST_F(MessagingClientTest, OtherRefusalsKeepTryingAndAnUnreachableBrokerGives136) {
  broker.SetConnack(134);
  ASSERT_EQ(FailureText(client->ConnectAsUser(42, "bad")), "");
  // A second failure proves that a retry took place. Unlike 135, the code 134 leaves the client
  // started.
  ASSERT_TRUE(StepUntil(
      runtime.Clock(), [&] { return events.Count("failed 134") >= 2; }, [&] { return Busy(); }));
  EXPECT_TRUE(client->ManagedClient().IsStarted());

  // Names under .invalid are reserved and do not resolve, so no broker ever answers. The 136
  // therefore comes from the client's side and not from a reply.
  MessagingClient nowhere(7, "unreachable.invalid");
  Lines failures;
  auto token = nowhere.OnConnectionFailed().Subscribe(
      [&](int reason) { failures.Add(std::to_string(reason)); });
  ASSERT_EQ(FailureText(nowhere.ConnectAsUser(1, "t")), "");
  EXPECT_TRUE(failures.WaitFor("136"));
  // failures is declared after this client and so destroyed before it; disposing here ends the
  // attempts while the list still exists.
  nowhere.Dispose();
  client.reset();
}

TEST_F(MessagingClientTest, AnAdministrativeDisconnectStopsTheClientBeforeTheEvent) {
  // Starts at -1, so a handler that has not run cannot be mistaken for one that saw the client
  // stopped. It is atomic because the event is raised on another thread, and shared so that the
  // handler's copy stays valid.
  auto startedAtEvent = std::make_shared<std::atomic<int>>(-1);
  bag += client->OnDisConnect().Subscribe([this, startedAtEvent](int, bool) {
    *startedAtEvent = client->ManagedClient().IsStarted() ? 1 : 0;
    // Added after the value is stored, so a test that has waited for this line can read the value.
    received.Add("state seen");
  });
  client->OpenSubscribingConnection("s");
  ASSERT_EQ(FailureText(client->ConnectAsUser(42, "tok")), "");
  // Once the subscription went out, the loop waits between its checks.
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  ASSERT_TRUE(broker.SendDisconnect(152, "kicked"));
  ASSERT_TRUE(events.WaitFor("disconnected 152 true"));
  // The event's other handler may still be on its way.
  ASSERT_TRUE(received.WaitFor("state seen"));
  EXPECT_EQ(startedAtEvent->load(), 0);
  EXPECT_TRUE(runtime.Logged(
      "disconnected from mqtt server, reason: AdministrativeAction kicked, wasConnected: True"));
  // Gives a reconnect ample time to come due; the connection count must stay at 1.
  runtime.Clock().Advance(std::chrono::seconds(30));
  EXPECT_EQ(broker.Snapshot().connections, 1);
}

TEST_F(MessagingClientTest, NoConnectionOvertakesAnAdministrativeDisconnectThatIsHeldUp) {
  auto& managed = client->ManagedClient();
  // The MQTT client raises its events one at a time: the disconnect waits behind a message whose
  // handler ends only when told, while the loop finds the connection gone.
  qm::TaskCompletionSource<void> release;
  Lines seen;
  // The task returned here stays unfinished until release is completed, and the MQTT client raises
  // no further event before then. The handler's copy of release shares its state with the test's
  // own.
  bag += managed.ApplicationMessageReceivedAsync().Subscribe(
      [release, &seen](qm::mqtt::ReceivedMessage) {
        seen.Add("message");
        return release.Task();
      });
  bag += managed.ConnectionStateChangedAsync().Subscribe([&seen] {
    seen.Add("state changed");
    return qm::CompletedTask();
  });
  client->OpenSubscribingConnection("s");
  ASSERT_EQ(FailureText(client->ConnectAsUser(42, "tok")), "");
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  // Connecting has already raised state changes, so the count before the disconnect is the
  // baseline. Waiting for any such line at all would succeed at once.
  const auto changes = seen.Count("state changed");
  ASSERT_TRUE(broker.SendPublish("c/s", "held", {1}));
  ASSERT_TRUE(seen.WaitFor("message"));
  ASSERT_TRUE(broker.SendDisconnect(152, "kicked"));
  // The loop's check finds the connection gone; its next pass would connect at once.
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return seen.Count("state changed") > changes; }));
  // The expected result is a timeout: for one second the broker must see no second connection,
  // although the client has not yet processed the disconnect that forbids one.
  EXPECT_FALSE(
      broker.WaitFor([](const Record& r) { return r.connections > 1; }, std::chrono::seconds(1)));

  // Ends the held message handler, so the queued disconnect can now be handled and the client
  // stopped for good.
  release.TrySetResult();
  ASSERT_TRUE(events.WaitFor("disconnected 152 true"));
  runtime.Clock().Advance(std::chrono::seconds(30));
  const auto record = broker.Snapshot();
  EXPECT_EQ(record.connections, 1);
  EXPECT_EQ(record.subscribes.size(), 1u);
  EXPECT_EQ(events.Count("connected"), 1u);
  EXPECT_FALSE(managed.IsStarted());
}

TEST_F(MessagingClientTest, ADisconnectBeforeAnyConnectDropsReceiversButKeepsTheirRequests) {
  // Opened with no connection, so its subscription request is merely waiting. The disconnect below
  // removes the receiver but leaves that request queued.
  auto early = client->OpenBidirectionalConnections("early");
  Listen(early, "early");
  ASSERT_EQ(FailureText(client->Disconnect()), "");
  ASSERT_EQ(FailureText(client->ConnectAsUser(1, "t")), "");
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  // The subscription goes out with id 1 even though no receiver stands behind that id any more.
  EXPECT_EQ(broker.Snapshot().subscribes[0].subscriptionIdentifier, 1u);
  // Text that is not UTF-8 arrives decoded with replacement characters.
  ASSERT_TRUE(broker.SendPublish("c/early", std::string("a\xff", 2), {1}, std::nullopt, 1));
  // Opened while connected, so its subscription is sent without a reconnect. Its message follows
  // the one for id 1, and the arrival of this later one shows that the earlier has been dealt
  // with.
  auto late = client->OpenSubscribingConnection("late");
  Listen(late, "late");
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 2; }));
  ASSERT_TRUE(broker.SendPublish("c/late", std::string("b\xff", 2), {2}, std::nullopt, 1));
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character: the single bad byte FF has
  // become one such character in the text form.
  ASSERT_TRUE(received.WaitFor("late text b\xEF\xBF\xBD <none>"));
  EXPECT_EQ(received.Count("early bytes a\xff <none>"), 0u) << "a dropped receiver hears nothing";
}

TEST_F(MessagingClientTest, DisposingFromAReceiveCallbackDoesNotDeadlock) {
  auto receiver = client->OpenSubscribingConnection("d");
  bag += receiver->OnReceiveMessage.Subscribe(
      [&](const std::vector<std::uint8_t>&, const std::optional<std::string>&) {
        // This runs inside the client's own message delivery. If disposing waited for running
        // callbacks to end, it would be waiting for itself, and the line "disposed" would never be
        // added.
        client->Dispose();
        received.Add("disposed");
      });
  ASSERT_EQ(FailureText(client->ConnectAsUser(1, "t")), "");
  ASSERT_TRUE(BrokerSees([](const Record& r) { return r.subscribes.size() == 1; }));
  ASSERT_TRUE(broker.SendPublish("c/d", "x", {1}));
  ASSERT_TRUE(received.WaitFor("disposed"));
  // A disposed client refuses to connect with a failure that says so. TearDown then destroys the
  // same client, so disposal has to cope with having been done already.
  EXPECT_NE(FailureText(client->ConnectAsUser(1, "t")).find("disposed"), std::string::npos);
}

}  // namespace
}  // namespace Quillmarsh::Infra::Messaging

// The client against a scripted broker, for what a real broker cannot be made to do.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

#include "mqtt_test_support.h"
#include "platform/mqtt/mqtt_client.h"
#include "platform/mqtt/packet_checks.h"
#include "support/mqtt_brokers.h"
#include "support/test_runtime.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
// The two conditions are nested because a preprocessor without __has_feature could not parse the
// inner one. Where the macro stays undefined, the leak test at the end skips itself.
#define QM_LEAK_CHECKED 1
#endif
#endif

namespace qm::mqtt {
namespace {

using qm::testing::ScriptedBroker;
using testing::EventLog;
using testing::FailsWith;
using testing::WaitDone;

// Gives each test its own runtime, broker, client and event log. Members are destroyed in reverse
// order of declaration, so the log outlives the client whose events call into it, and the broker
// and the runtime outlive both.
class ScriptedBrokerTest : public ::testing::Test {
 protected:
  // The client has to exist first, because the log subscribes to its events while being
  // constructed.
  void SetUp() override {
    client = std::make_unique<MqttClient>();
    log.emplace(*client);
  }
  void TearDown() override { client.reset(); }

  ConnectOptions Options() const {
    ConnectOptions options;
    options.host = broker.Host();  // the port stays the default
    options.clientId = "7_42_12345";
    options.userName = "42";
    options.password = "tok";
    return options;
  }

  // Blocks until the broker's answer is in and requires result code 0. It can be used again on the
  // same client once a connection has ended, as the later tests do.
  void Connect() {
    auto connected = client->ConnectAsync(Options());
    ASSERT_TRUE(WaitDone(connected));
    ASSERT_EQ(connected.Get().resultCode, 0);
  }

  // QoS 1 ties the returned task to the broker's PUBACK, so a test can hold the task open or
  // choose its result through the broker.
  Task<PublishResult> PublishQos1(const std::string& topic) {
    ApplicationMessage message;
    message.topic = topic;
    message.payload = "p";
    message.qos = 1;
    return client->PublishAsync(message);
  }

  qm::testing::TestRuntime runtime;
  ScriptedBroker broker;
  std::optional<EventLog> log;
  std::unique_ptr<MqttClient> client;
};

TEST_F(ScriptedBrokerTest, ConnectSendsOnlyWhatTheOptionsSay) {
  Connect();
  const auto connects = broker.Snapshot().connects;
  ASSERT_EQ(connects.size(), 1u);
  EXPECT_EQ(connects[0].protocolVersion, 5);
  EXPECT_EQ(connects[0].clientId, "7_42_12345");
  EXPECT_EQ(connects[0].userName, "42");
  EXPECT_EQ(connects[0].password, "tok");
  EXPECT_EQ(connects[0].keepAlive, 15);
  EXPECT_TRUE(connects[0].cleanStart);
  // A length of 0 means that the client put no property of its own into the CONNECT packet.
  EXPECT_EQ(connects[0].propertiesLength, 0u);
}

TEST_F(ScriptedBrokerTest, RefusedConnackThrowsConnectRefusedWithTheCode) {
  broker.SetConnack(135, "no entry");
  auto connected = client->ConnectAsync(Options());
  ASSERT_TRUE(FailsWith<ConnectRefusedError>(connected));
  try {
    // FailsWith has already waited for the task and rethrown its error once; this second Get is
    // there to look inside the error.
    connected.Get();
  } catch (const ConnectRefusedError& error) {
    EXPECT_EQ(error.ResultCode(), 135);
    EXPECT_TRUE(error.ReceivedAnswer());
  }
  // The library does not hand on the CONNACK's reason string.
  EXPECT_TRUE(log->WaitFor("disconnected 135  false"));
  EXPECT_FALSE(client->IsConnected());
}

TEST_F(ScriptedBrokerTest, UnansweredConnectEndsByTimeOutOrCancellation) {
  broker.WithholdConnack(true);
  auto timedOut = client->ConnectAsync(Options());
  // The clock moves only after the CONNECT has reached the broker, so the missing answer ends the
  // attempt, not a connection still being set up.
  ASSERT_TRUE(broker.WaitFor([](const auto& record) { return record.connects.size() == 1; }));
  runtime.Clock().Advance(std::chrono::seconds(100));
  ASSERT_TRUE(FailsWith<CommunicationError>(timedOut));
  // The two spaces enclose an empty reason text, and "false" says that the client had not been
  // connected.
  EXPECT_TRUE(log->WaitFor("disconnected 128  false"));

  CancellationSource cancel;
  auto canceled = client->ConnectAsync(Options(), cancel.Token());
  // The broker's record is cumulative: the attempt that timed out was the first CONNECT, this is
  // the second. The count of closed connections below likewise covers both attempts.
  ASSERT_TRUE(broker.WaitFor([](const auto& record) { return record.connects.size() == 2; }));
  cancel.Cancel();
  EXPECT_TRUE(FailsWith<MqttCanceledError>(canceled));
  EXPECT_TRUE(broker.WaitFor([](const auto& record) { return record.closed == 2; }));
  EXPECT_FALSE(client->IsConnected());
}

TEST_F(ScriptedBrokerTest, BrokerDisconnectFailsPendingWorkBeforeItIsRaised) {
  Connect();
  broker.WithholdPubAck(true);
  auto pending = PublishQos1("s/held");
  ASSERT_TRUE(broker.WaitFor([](const auto& record) { return record.publishes.size() == 1; }));
  std::atomic<bool> failedFirst{false};
  // Set before the broker sends anything, so the handler is in place when the event comes. The log
  // runs it before recording its line, so once WaitFor sees that line, failedFirst holds its final
  // value.
  log->onDisconnected = [&](const DisconnectInfo&) {
    failedFirst = pending.IsDone() && pending.IsFaulted();
  };

  ASSERT_TRUE(broker.SendDisconnect(152, "kicked by admin"));
  ASSERT_TRUE(log->WaitFor("disconnected 152 kicked by admin true"));
  EXPECT_TRUE(failedFirst);
  EXPECT_TRUE(FailsWith<CommunicationError>(pending));
  EXPECT_FALSE(client->IsConnected());
  // A later loss of the socket is the same end: raised once.
  EXPECT_EQ(log->Lines(),
            (std::vector<std::string>{"connected", "disconnected 152 kicked by admin true"}));
}

TEST_F(ScriptedBrokerTest, SubscribeSendsTheIdentifierAndMessagesKeepEveryId) {
  Connect();
  SubscribeRequest request;
  request.filter = {"c/a", 1, /*noLocal=*/true, /*retainAsPublished=*/true, 2};
  request.subscriptionIdentifier = 3;
  ASSERT_TRUE(WaitDone(client->SubscribeAsync(request)));
  const auto subscribes = broker.Snapshot().subscribes;
  ASSERT_EQ(subscribes.size(), 1u);
  // The options byte packs QoS into bits 0 and 1, no-local into bit 2, retain-as-published into
  // bit 3 and retain handling into bits 4 and 5: 1 + 4 + 8 + 32 = 45.
  EXPECT_EQ(subscribes[0].filters,
            (std::vector<std::pair<std::string, int>>{{"c/a", 1 | 4 | 8 | (2 << 4)}}));
  EXPECT_EQ(subscribes[0].subscriptionIdentifier, 3u);

  // The identifiers are sent out of numerical order, so the comparison below also catches sorting.
  // The second message has neither content type nor format, which must arrive as nullopt and
  // Unspecified, not as leftovers of the first.
  ASSERT_TRUE(broker.SendPublish("c/a", "two ids", {3, 1}, "application/json", 1));
  ASSERT_TRUE(broker.SendPublish("c/a", "bytes", {1}));
  ASSERT_TRUE(log->WaitForMessages(2));
  const auto messages = log->Messages();
  EXPECT_EQ(messages[0].payload, "two ids");
  EXPECT_EQ(messages[0].subscriptionIdentifiers, (std::vector<std::uint32_t>{3, 1}));
  EXPECT_EQ(messages[0].contentType, "application/json");
  EXPECT_EQ(messages[0].payloadFormat, PayloadFormat::Utf8);
  EXPECT_EQ(messages[1].subscriptionIdentifiers, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(messages[1].contentType, std::nullopt);
  EXPECT_EQ(messages[1].payloadFormat, PayloadFormat::Unspecified);
}

// A refusal in an acknowledgement is the broker's answer, not a failure of the connection.
TEST_F(ScriptedBrokerTest, RefusingAcknowledgementsAreResultsNotErrors) {
  Connect();
  // The first code answers the publish, the second the subscribe. Both tasks must still succeed
  // and carry the code as their reasonCode.
  broker.SetAckCodes(135, 143);
  auto published = PublishQos1("s/denied");
  ASSERT_TRUE(WaitDone(published));
  EXPECT_EQ(published.Get().reasonCode, 135);
  auto subscribed = client->SubscribeAsync({{"c/denied", 1}, std::nullopt});
  ASSERT_TRUE(WaitDone(subscribed));
  EXPECT_EQ(subscribed.Get().reasonCode, 143);
  EXPECT_TRUE(client->IsConnected());
}

TEST_F(ScriptedBrokerTest, MessagesAreRaisedOneAtATime) {
  Connect();
  TaskCompletionSource<> gate;
  auto raised = std::make_shared<std::atomic<int>>(0);
  auto second = std::make_shared<std::promise<void>>();
  auto secondRaised = second->get_future();
  // The first call returns the gate's task, which stays pending until SetResult; the next call
  // fulfils the promise and finishes at once. The captures are copies or shared pointers, so the
  // handler does not depend on the test's local variables.
  auto holding =
      client->ApplicationMessageReceivedAsync().Subscribe([gate, raised, second](ReceivedMessage) {
        if ((*raised)++ == 0) return gate.Task();
        second->set_value();
        return CompletedTask();
      });
  ASSERT_TRUE(broker.SendPublish("c/1", "a", {1}));
  ASSERT_TRUE(broker.SendPublish("c/2", "b", {1}));
  // The SUBACK comes after both messages, so once it is in, both have arrived.
  ASSERT_TRUE(WaitDone(client->SubscribeAsync({{"c/x", 1}, std::nullopt})));
  ASSERT_TRUE(log->WaitFor("message c/1"));
  // The second message is already at the client but has to wait for the handler of the first, so
  // the count must be exactly 1 until the gate opens.
  EXPECT_EQ(log->Messages().size(), 1u);
  gate.SetResult();
  ASSERT_EQ(secondRaised.wait_for(testing::kLimit), std::future_status::ready);
  EXPECT_TRUE(log->WaitFor("message c/2"));
}

TEST_F(ScriptedBrokerTest, UnsubscribeGoesInOnePacket) {
  Connect();
  ASSERT_TRUE(WaitDone(client->UnsubscribeAsync({"c/a", "c/b", "c/c"})));
  const auto unsubscribes = broker.Snapshot().unsubscribes;
  ASSERT_EQ(unsubscribes.size(), 1u);
  EXPECT_EQ(unsubscribes[0].topics, (std::vector<std::string>{"c/a", "c/b", "c/c"}));
}

TEST_F(ScriptedBrokerTest, WithheldPubAckFailsByTimeOutOnTheRuntimeClock) {
  Connect();
  broker.WithholdPubAck(true);
  auto pending = PublishQos1("s/slow");
  ASSERT_TRUE(broker.WaitFor([](const auto& record) { return record.publishes.size() == 1; }));
  EXPECT_FALSE(pending.IsDone());
  // The limit is 100 seconds on the test clock: 99 leave the task pending and 1 more fails it. No
  // real time has to pass.
  runtime.Clock().Advance(std::chrono::seconds(99));
  EXPECT_FALSE(pending.IsDone());
  runtime.Clock().Advance(std::chrono::seconds(1));
  ASSERT_TRUE(FailsWith<CommunicationError>(pending));
  try {
    pending.Get();
  } catch (const CommunicationError& error) {
    EXPECT_TRUE(error.TimedOut());
  }
  // The connection itself stays.
  EXPECT_TRUE(client->IsConnected());
  // A new publish must be acknowledged on the same connection, although the earlier one was never
  // answered.
  broker.WithholdPubAck(false);
  EXPECT_TRUE(WaitDone(PublishQos1("s/next")));
}

// The smallest fill whose packet, as `size` counts it, is `bytes` long.
template <class Size>
std::string FillTo(std::size_t bytes, Size size) {
  std::string fill;
  // The size is measured again after each byte because it does not always grow by one. When the
  // remaining length goes from 127 to 128 its own field takes a second byte, and the packet jumps
  // from 129 to 131 bytes. Around 300 each byte adds exactly one, so the fill hits the wanted
  // size.
  while (size(fill) < bytes)
    fill.push_back('f');
  return fill;
}

// A broker's Maximum Packet Size counts the whole packet: one of exactly that size goes out, as
// the broker measures it, and one a byte larger fails alone, unsent, and the connection stays.
TEST_F(ScriptedBrokerTest, PacketsAboveTheBrokersMaximumPacketSizeAreRefusedUnsent) {
  constexpr std::size_t kLimit = 300;
  broker.SetMaximumPacketSize(kLimit);
  Connect();
  for (int qos = 0; qos <= 2; ++qos) {
    for (const bool typed : {false, true}) {
      SCOPED_TRACE(std::to_string(qos) + (typed ? " typed" : ""));
      ApplicationMessage message;
      message.topic = "s/limit";
      message.qos = qos;
      if (typed) message.contentType = "text/plain";
      for (const std::size_t bytes : {kLimit, kLimit + 1}) {
        // Measures a copy that differs from the message only in its payload, so topic, QoS and
        // content type count with the values that are really sent.
        message.payload = FillTo(bytes, [&](const std::string& fill) {
          auto probe = message;
          probe.payload = fill;
          return PublishPacketSize(probe);
        });
        // Publishes from earlier rounds stay in the record, so the wait below looks for one more
        // than this count.
        const auto before = broker.Snapshot().publishes.size();
        auto published = client->PublishAsync(message);
        if (bytes == kLimit) {
          ASSERT_TRUE(WaitDone(published));
          ASSERT_NO_THROW(published.Get());
          // QoS 0 is done once sent.
          ASSERT_TRUE(
              broker.WaitFor([&](const auto& r) { return r.publishes.size() == before + 1; }));
          EXPECT_EQ(broker.Snapshot().publishes.back().size, kLimit);
        } else {
          EXPECT_TRUE(FailsWith<ArgumentError>(published));
        }
      }
    }
  }
  // An identifier above 127 needs two bytes in variable-length form, so 300 checks that the size
  // is computed from the encoded width. The empty case covers a packet without the property.
  for (const std::optional<std::uint32_t> identifier :
       {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{300}}) {
    for (const std::size_t bytes : {kLimit, kLimit + 1}) {
      SubscribeRequest request;
      request.subscriptionIdentifier = identifier;
      // The "c/" prefix has to be the same in the probe and in the real topic, or the measured
      // size would not be that of the packet sent.
      request.filter.topic = "c/" + FillTo(bytes, [&](const std::string& fill) {
                               auto probe = request;
                               probe.filter.topic = "c/" + fill;
                               return SubscribePacketSize(probe);
                             });
      auto subscribed = client->SubscribeAsync(request);
      if (bytes == kLimit) {
        ASSERT_TRUE(WaitDone(subscribed));
        EXPECT_EQ(broker.Snapshot().subscribes.back().size, kLimit);
      } else {
        EXPECT_TRUE(FailsWith<ArgumentError>(subscribed));
      }
    }
  }
  for (const std::size_t bytes : {kLimit, kLimit + 1}) {
    // The first topic is constant and is counted in the probe too; only the second grows to fill
    // the packet.
    const std::vector<std::string> topics = {"c/a",
                                             "c/" + FillTo(bytes, [](const std::string& fill) {
                                               return UnsubscribePacketSize({"c/a", "c/" + fill});
                                             })};
    auto unsubscribed = client->UnsubscribeAsync(topics);
    if (bytes == kLimit) {
      ASSERT_TRUE(WaitDone(unsubscribed));
      EXPECT_EQ(broker.Snapshot().unsubscribes.back().size, kLimit);
    } else {
      EXPECT_TRUE(FailsWith<ArgumentError>(unsubscribed));
    }
  }
  const auto record = broker.Snapshot();
  // Only packets of exactly 300 bytes may appear: 3 QoS levels times 2 content type variants make
  // 6 publishes, the 2 identifier variants make 2 subscribes, and there is 1 unsubscribe. A
  // refused packet that went out after all would raise a total.
  EXPECT_EQ(record.publishes.size(), 6u);
  EXPECT_EQ(record.subscribes.size(), 2u);
  EXPECT_EQ(record.unsubscribes.size(), 1u);
  // A count of 1 rules out that the client lost the connection and quietly made a new one.
  EXPECT_EQ(record.connections, 1);
  EXPECT_TRUE(client->IsConnected());
}

TEST_F(ScriptedBrokerTest, BadTopicsFailWithProtocolErrorAndSendNothing) {
  Connect();
  // The error has to arrive through the task: an exception thrown by the call itself would escape
  // FailsWith and fail the test.
  EXPECT_TRUE(FailsWith<ProtocolError>(PublishQos1("s/+")));
  EXPECT_TRUE(FailsWith<ProtocolError>(client->SubscribeAsync({{"c/#/x", 1}, std::nullopt})));
  EXPECT_TRUE(broker.Snapshot().publishes.empty());
  EXPECT_TRUE(broker.Snapshot().subscribes.empty());
}

TEST_F(ScriptedBrokerTest, HandlerMayDestroyItsOwnClient) {
  Connect();
  auto destroyed = std::make_shared<std::promise<void>>();
  auto done = destroyed->get_future();
  auto subscription = client->DisconnectedAsync().Subscribe([this, destroyed](DisconnectInfo) {
    // The client is destroyed while its own event is still being raised, so nothing that runs
    // after this handler may rely on it.
    client.reset();
    destroyed->set_value();
    return CompletedTask();
  });
  ASSERT_TRUE(broker.SendDisconnect(152, "bye"));
  // Keeps the test thread away from `client` until the handler has reset it; TearDown then finds
  // it empty.
  ASSERT_EQ(done.wait_for(testing::kLimit), std::future_status::ready);
  EXPECT_TRUE(log->WaitFor("disconnected 152 bye true"));
}

TEST_F(ScriptedBrokerTest, DisconnectSendsReasonZeroButDestroyingDropsTheConnectionSilently) {
  using Record = ScriptedBroker::Record;
  Connect();
  ASSERT_TRUE(WaitDone(client->DisconnectAsync()));
  ASSERT_TRUE(broker.WaitFor([](const Record& r) { return r.closed == 1; }));
  EXPECT_EQ(broker.Snapshot().disconnectReasons, std::vector<int>{0});

  Connect();
  client.reset();
  // Waiting for the close makes the next count final, since a DISCONNECT packet would have arrived
  // before the end of the stream.
  ASSERT_TRUE(broker.WaitFor([](const Record& r) { return r.closed == 2; }));
  EXPECT_EQ(broker.Snapshot().disconnects, 1);
}

// While a large PUBLISH is still being written, the library keeps later ones in its own queue;
// a connection lost then strands them there. Their copies are only seen as leaked once the
// library has shut down and started again, which the next connection does here.
TEST_F(ScriptedBrokerTest, PublishesStrandedByALostConnectionLeaveNoLeak) {
#ifndef QM_LEAK_CHECKED
  GTEST_SKIP() << "built without the leak checker";
#else
  Connect();
  // With the broker no longer reading, the socket buffers fill up and the 32 MiB payload below
  // cannot be written completely. The large publish must therefore come first, so that the two
  // small ones queue behind it.
  broker.StopReading();
  ApplicationMessage large;
  large.topic = "t/large";
  large.payload.assign(std::size_t{32} << 20, 'x');
  large.qos = 1;
  auto first = client->PublishAsync(large);
  auto second = PublishQos1("t/queued");
  auto third = PublishQos1("t/queued");
  ASSERT_TRUE(broker.DropConnection());
  EXPECT_TRUE(FailsWith<CommunicationError>(first));
  EXPECT_TRUE(FailsWith<CommunicationError>(second));
  EXPECT_TRUE(FailsWith<CommunicationError>(third));
  // The connection had been up, hence "true", and an abrupt loss carries no reason text, hence the
  // two spaces.
  ASSERT_TRUE(log->WaitFor("disconnected 128  true"));

  Connect();
  // Returns nonzero if leaks are found and, being the recoverable form, lets the process go on, so
  // a leak shows as an ordinary test failure.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace
}  // namespace qm::mqtt

// The client against a real broker.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "mqtt_test_support.h"
#include "platform/mqtt/mqtt_client.h"
#include "support/mqtt_brokers.h"
#include "support/test_runtime.h"

namespace qm::mqtt {
namespace {

using testing::EventLog;
using testing::FailsWith;
using testing::WaitDone;

// Gives a test its own broker, a client and a log of the client's events. Members are destroyed in
// reverse order of declaration, so the client goes before the log, the broker and the runtime;
// TearDown already drops it while those three still stand.
class MosquittoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves SetUp at once and the test body does not run. TearDown still does, and
    // resetting the empty client pointer does nothing.
    if (!qm::testing::MosquittoBroker::Available()) GTEST_SKIP() << "mosquitto is not installed";
    broker.emplace();
    client = std::make_unique<MqttClient>();
    // The log is attached before any connect, so it also sees the first "connected" event.
    log.emplace(*client);
  }
  void TearDown() override { client.reset(); }

  ConnectOptions Options(const std::string& clientId = "qm-test") const {
    ConnectOptions options;
    options.host = broker->Host();
    options.port = broker->Port();
    options.clientId = clientId;
    options.userName = "42";
    options.password = "secret-token";
    return options;
  }

  // ASSERT macros need a void function and return from that function alone: a failure here ends
  // the helper, not the test that called it.
  void Connect() {
    auto connected = client->ConnectAsync(Options());
    ASSERT_TRUE(WaitDone(connected));
    ASSERT_EQ(connected.Get().resultCode, 0);
  }

  void Subscribe(const std::string& topic, std::optional<std::uint32_t> id = std::nullopt,
                 bool noLocal = false) {
    SubscribeRequest request;
    request.filter.topic = topic;
    // A broker delivers at the lower of the published and the subscribed QoS, so asking for 2 lets
    // messages arrive at the QoS they were sent with.
    request.filter.qos = 2;
    request.filter.noLocal = noLocal;
    request.subscriptionIdentifier = id;
    auto subscribed = client->SubscribeAsync(request);
    ASSERT_TRUE(WaitDone(subscribed));
    // Codes below 128 grant the subscription; 128 and above are MQTT's failures.
    ASSERT_LT(subscribed.Get().reasonCode, 128);
  }

  // Hands back the task without waiting, so a caller can wait for success or expect an error.
  Task<PublishResult> Publish(const std::string& topic, const std::string& payload, int qos = 1) {
    ApplicationMessage message;
    message.topic = topic;
    message.payload = payload;
    message.qos = qos;
    return client->PublishAsync(message);
  }

  qm::testing::TestRuntime runtime;
  std::optional<qm::testing::MosquittoBroker> broker;
  std::optional<EventLog> log;
  std::unique_ptr<MqttClient> client;
};

TEST_F(MosquittoTest, ConnectsAndRaisesConnectedBeforeTheTaskCompletes) {
  auto connected = client->ConnectAsync(Options());
  ASSERT_TRUE(WaitDone(connected));
  EXPECT_EQ(connected.Get().resultCode, 0);
  EXPECT_FALSE(connected.Get().sessionPresent);
  EXPECT_TRUE(client->IsConnected());
  // Read without waiting: the event must already be in the log once the task is done.
  EXPECT_EQ(log->Lines(), std::vector<std::string>{"connected"});
  EXPECT_TRUE(WaitDone(client->PingAsync()));
  // A connected client refuses a second connect, even under another client id.
  EXPECT_TRUE(FailsWith<InvalidOperationError>(client->ConnectAsync(Options("other"))));
}

TEST_F(MosquittoTest, PublishesAndReceivesAtEveryQoS) {
  Connect();
  Subscribe("rt/#", 7);
  for (int qos = 0; qos <= 2; ++qos) {
    ApplicationMessage message;
    message.topic = "rt/" + std::to_string(qos);
    // The explicit length keeps the NUL inside the payload: 5 + 1 + 7 = 13 bytes. Without it the
    // string would end at "bytes".
    message.payload = std::string("bytes\0of qos ", 13) + std::to_string(qos);
    message.qos = qos;
    message.contentType = "text/plain";
    message.payloadFormat = qos == 1 ? PayloadFormat::Utf8 : PayloadFormat::Unspecified;
    auto published = client->PublishAsync(message);
    ASSERT_TRUE(WaitDone(published)) << qos;
    EXPECT_EQ(published.Get().reasonCode, 0) << qos;
    // The end of the publish task says nothing about delivery back to this client, so the log is
    // awaited before its last message is read.
    ASSERT_TRUE(log->WaitFor("message rt/" + std::to_string(qos)));
    const auto received = log->Messages().back();
    EXPECT_EQ(received.payload, message.payload);
    EXPECT_EQ(received.qos, qos);
    EXPECT_EQ(received.contentType, "text/plain");
    EXPECT_EQ(received.payloadFormat, message.payloadFormat);
    EXPECT_EQ(received.subscriptionIdentifiers, std::vector<std::uint32_t>{7});
  }
}

TEST_F(MosquittoTest, UnsubscribesManyTopicsInOnePacket) {
  Connect();
  for (const char* topic : {"u/a", "u/b", "u/c", "u/keep"})
    Subscribe(topic);
  auto unsubscribed = client->UnsubscribeAsync({"u/a", "u/b", "u/c"});
  ASSERT_TRUE(WaitDone(unsubscribed));
  // One UNSUBACK answers for all three.
  EXPECT_EQ(unsubscribed.Get().reasonCodes, (std::vector<int>{0, 0, 0}));
  // u/keep is published last, so once its message is in, a message on one of the dropped topics
  // would be expected in the log as well.
  for (const char* topic : {"u/a", "u/b", "u/c", "u/keep"})
    ASSERT_TRUE(WaitDone(Publish(topic, "x")));
  ASSERT_TRUE(log->WaitFor("message u/keep"));
  EXPECT_EQ(log->Messages().size(), 1u);
}

TEST_F(MosquittoTest, NoLocalKeepsOwnMessagesAway) {
  Connect();
  Subscribe("nl/own", std::nullopt, /*noLocal=*/true);
  // The marker topic has no such option and is published second; its arrival shows that delivery
  // works and bounds the wait for a message that must not come.
  Subscribe("nl/marker");
  ASSERT_TRUE(WaitDone(Publish("nl/own", "mine")));
  ASSERT_TRUE(WaitDone(Publish("nl/marker", "after")));
  ASSERT_TRUE(log->WaitFor("message nl/marker"));
  EXPECT_EQ(log->Messages().size(), 1u);
}

TEST_F(MosquittoTest, DisconnectEndsTheConnectionAndAllowsANewOne) {
  Connect();
  ASSERT_TRUE(WaitDone(client->DisconnectAsync()));
  // The number is the reason, 0 for a normal close, and the flag tells whether the client had been
  // connected; a failed attempt logs false.
  EXPECT_TRUE(log->WaitFor("disconnected 0  true"));
  EXPECT_FALSE(client->IsConnected());
  EXPECT_TRUE(FailsWith<CommunicationError>(client->PingAsync()));
  EXPECT_TRUE(FailsWith<CommunicationError>(Publish("d/x", "late")));
  // Nothing to close: done at once.
  EXPECT_TRUE(WaitDone(client->DisconnectAsync()));

  Connect();
  EXPECT_TRUE(client->IsConnected());
}

TEST_F(MosquittoTest, LostBrokerReports128AndAFailedAttemptIsNotConnected) {
  Connect();
  broker->Stop(/*kill=*/true);
  // Waits until the client has noticed the loss, because a connect made while it still counts as
  // connected is refused with a different error.
  ASSERT_TRUE(log->WaitFor("disconnected 128  true"));
  EXPECT_FALSE(client->IsConnected());

  auto attempt = client->ConnectAsync(Options());
  EXPECT_TRUE(FailsWith<CommunicationError>(attempt));
  // A failed attempt raises the disconnected event too, besides failing its task.
  EXPECT_TRUE(log->WaitFor("disconnected 128  false"));

  // Back on the same port: a new connection, on a new handle.
  broker->Start();
  Connect();
  EXPECT_TRUE(client->IsConnected());
}

}  // namespace
}  // namespace qm::mqtt

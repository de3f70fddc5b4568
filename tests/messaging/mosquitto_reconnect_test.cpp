// The managed client against a real broker: killed and started again while it publishes, and
// with a packet limit of its own.

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "messaging/reconnecting_mqtt_client.h"
#include "messaging_test_support.h"
#include "support/mqtt_brokers.h"
#include "support/test_runtime.h"

namespace Quillmarsh::Infra::Messaging::MQTTClient {
namespace {

using testing::FailureText;
using testing::StepUntil;

// What the managed client needs to reach `broker` as `clientId`.
ManagedMqttClientOptions OptionsFor(const qm::testing::MosquittoBroker& broker,
                                    const std::string& clientId) {
  ManagedMqttClientOptions options;
  options.ClientOptions.emplace();
  options.ClientOptions->host = broker.Host();
  options.ClientOptions->port = broker.Port();
  options.ClientOptions->clientId = clientId;
  return options;
}

TEST(MosquittoReconnectTest, ThousandQos1MessagesGoOutInOrderAcrossBrokerRestarts) {
  if (!qm::testing::MosquittoBroker::Available()) GTEST_SKIP() << "mosquitto is not installed";
  qm::testing::TestRuntime runtime;
  qm::testing::MosquittoBroker broker;
  ReconnectingMqttClient client(std::make_unique<qm::mqtt::MqttClient>(),
                                std::make_shared<MqttNetNullLogger>());

  std::mutex mutex;
  std::vector<int> acknowledged;
  std::vector<int> received;
  int failedAttempts = 0;
  qm::SubscriptionBag bag;
  bag += client.ApplicationMessageProcessedAsync().Subscribe(
      [&](ApplicationMessageProcessedEventArgs args) {
        std::lock_guard lock(mutex);
        if (!args.Exception) {
          acknowledged.push_back(std::stoi(args.ApplicationMessage.ApplicationMessage.payload));
        }
        return qm::CompletedTask();
      });
  bag += client.ApplicationMessageReceivedAsync().Subscribe([&](qm::mqtt::ReceivedMessage message) {
    std::lock_guard lock(mutex);
    if (message.subscriptionIdentifiers == std::vector<std::uint32_t>{5}) {
      received.push_back(std::stoi(message.payload));
    }
    return qm::CompletedTask();
  });
  bag += client.ConnectingFailedAsync().Subscribe([&](ConnectingFailedEventArgs) {
    std::lock_guard lock(mutex);
    ++failedAttempts;
    return qm::CompletedTask();
  });
  const auto count = [&](const std::vector<int>& list) {
    std::lock_guard lock(mutex);
    return list.size();
  };

  MqttClientSubscribeOptions request;
  request.TopicFilters.push_back({.topic = "n/#", .qos = 1});
  request.SubscriptionIdentifier = 5;
  client.SubscribeAsync(request);

  ASSERT_EQ(FailureText(client.StartAsync(OptionsFor(broker, "numbered"))), "");
  for (int n = 0; n < 1000; ++n) {
    qm::mqtt::ApplicationMessage message;
    message.topic = "n/x";
    message.payload = std::to_string(n);
    message.qos = 1;
    ASSERT_EQ(FailureText(client.EnqueueAsync(message)), "");
  }

  // The broker answers everything while it runs: no stepping while it has an answer to give.
  const auto busy = [&] {
    const auto& inner = client.InternalClient();
    return inner.IsConnecting() || inner.PendingOperations() > 0;
  };
  for (int restart = 1; restart <= 4; ++restart) {
    ASSERT_TRUE(StepUntil(
        runtime.Clock(), [&] { return count(acknowledged) >= 200u * restart; }, busy))
        << restart;
    const auto receivedBefore = count(received);
    broker.Stop(/*kill=*/true);
    ASSERT_TRUE(StepUntil(
        runtime.Clock(),
        [&] {
          std::lock_guard lock(mutex);
          return failedAttempts >= restart;
        },
        busy));
    broker.Start();
    // The subscription comes back with its identifier.
    ASSERT_TRUE(StepUntil(
        runtime.Clock(), [&] { return count(received) > receivedBefore + 10; }, busy))
        << restart;
  }
  ASSERT_TRUE(StepUntil(runtime.Clock(), [&] { return count(acknowledged) == 1000u; }, busy));

  std::lock_guard lock(mutex);
  for (int n = 0; n < 1000; ++n)
    ASSERT_EQ(acknowledged[n], n);
  // At least once: a message whose acknowledgement was lost comes again, never out of order.
  for (std::size_t i = 1; i < received.size(); ++i)
    ASSERT_LE(received[i - 1], received[i]) << i;
  EXPECT_EQ(received.back(), 999);
  bag.Clear();
}

// A broker may allow smaller packets than MQTT does, and closes the connection on a larger one:
// such a request is refused alone when its turn comes, without costing the connection, and the
// requests after it go out in their order.
TEST(MosquittoReconnectTest, ARequestTooLargeForTheBrokerIsRefusedAloneAndTheOthersGoOn) {
  if (!qm::testing::MosquittoBroker::Available()) GTEST_SKIP() << "mosquitto is not installed";
  qm::testing::TestRuntime runtime;
  qm::testing::MosquittoBroker broker("max_packet_size 2000\n");
  ReconnectingMqttClient client(std::make_unique<qm::mqtt::MqttClient>(),
                                std::make_shared<MqttNetNullLogger>());
  testing::Lines lines;
  qm::SubscriptionBag bag;
  bag += client.ApplicationMessageProcessedAsync().Subscribe(
      [&](ApplicationMessageProcessedEventArgs args) {
        const auto& message = args.ApplicationMessage.ApplicationMessage;
        lines.Add("processed " + message.payload.substr(0, 5) +
                  (args.Exception ? " failed" : " ok"));
        return qm::CompletedTask();
      });
  bag += client.ApplicationMessageReceivedAsync().Subscribe([&](qm::mqtt::ReceivedMessage message) {
    lines.Add("received " + message.topic + " " + message.payload.substr(0, 5));
    return qm::CompletedTask();
  });
  bag += client.ConnectedAsync().Subscribe([&] {
    lines.Add("connected");
    return qm::CompletedTask();
  });
  bag +=
      client.SynchronizingSubscriptionsFailedAsync().Subscribe([&](ManagedProcessFailedEventArgs) {
        lines.Add("subscription refused");
        return qm::CompletedTask();
      });
  const auto subscribe = [&](const std::string& topic, std::uint32_t id) {
    MqttClientSubscribeOptions request;
    request.TopicFilters.push_back({.topic = topic, .qos = 1});
    request.SubscriptionIdentifier = id;
    client.SubscribeAsync(request);
  };
  const std::string longFilter = "big/" + std::string(3000, 'f');
  subscribe("n/#", 1);
  subscribe("u/1", 2);
  subscribe(longFilter, 3);
  subscribe("u/2", 4);

  ASSERT_EQ(FailureText(client.StartAsync(OptionsFor(broker, "limited"))), "");
  const auto busy = [&] {
    const auto& inner = client.InternalClient();
    return inner.IsConnecting() || inner.PendingOperations() > 0;
  };
  // The subscriptions before the long one are in place once it has been refused.
  ASSERT_TRUE(
      StepUntil(runtime.Clock(), [&] { return lines.Count("subscription refused") == 1u; }, busy));
  for (int qos = 0; qos <= 2; ++qos) {
    qm::mqtt::ApplicationMessage large;
    large.topic = "n/x";
    large.payload = "large" + std::string(3000, 'x');
    large.qos = qos;
    ASSERT_EQ(FailureText(client.EnqueueAsync(large)), "");
    qm::mqtt::ApplicationMessage small = large;
    small.payload = "after" + std::to_string(qos);
    ASSERT_EQ(FailureText(client.EnqueueAsync(small)), "");
  }
  ASSERT_TRUE(StepUntil(
      runtime.Clock(), [&] { return client.PendingApplicationMessagesCount() == 0; }, busy));
  EXPECT_EQ(lines.Count("processed large failed"), 3u);
  EXPECT_EQ(lines.Count("processed after ok"), 3u);
  ASSERT_TRUE(lines.WaitFor("received n/x after", 3));
  EXPECT_EQ(lines.Count("subscription refused"), 1u);

  // The long topic in a removal is refused alone; the others are removed.
  client.UnsubscribeAsync({"u/1", longFilter, "u/2"});
  ASSERT_TRUE(
      StepUntil(runtime.Clock(), [&] { return lines.Count("subscription refused") == 2u; }, busy));
  for (const char* topic : {"u/1", "u/2", "n/marker"}) {
    qm::mqtt::ApplicationMessage message;
    message.topic = topic;
    message.payload = "late";
    message.qos = 1;
    ASSERT_EQ(FailureText(client.EnqueueAsync(message)), "");
  }
  ASSERT_TRUE(lines.WaitFor("received n/marker late"));
  EXPECT_EQ(lines.Count("received u/1 late") + lines.Count("received u/2 late"), 0u);
  // No request cost the connection.
  EXPECT_EQ(lines.Count("connected"), 1u);
  bag.Clear();
}

}  // namespace
}  // namespace Quillmarsh::Infra::Messaging::MQTTClient

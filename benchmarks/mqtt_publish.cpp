// QoS 1 publishing with one message in flight: the platform's MQTT client beside the bare
// asynchronous MQTT C library, both MQTT 5, to one Mosquitto broker on loopback, each on its own
// connection, in alternating rounds. Prints the median messages per second of each.

#include <MQTTAsync.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "budget_line.h"
#include "platform/mqtt/mqtt_client.h"
#include "support/async_pump.h"
#include "support/mqtt_brokers.h"
#include "support/test_runtime.h"

namespace qm::bench {
namespace {

const std::string kPayload(256, 'p');

// The bare library: publish, wait on the success callback, publish the next.
class BarePublisher {
 public:
  BarePublisher(const std::string& address) {
    MQTTAsync_createOptions create = MQTTAsync_createOptions_initializer5;
    MQTTAsync_createWithOptions(&client_, address.c_str(), "bench-bare",
                                MQTTCLIENT_PERSISTENCE_NONE, nullptr, &create);
  }
  ~BarePublisher() {
    MQTTAsync_disconnectOptions options = MQTTAsync_disconnectOptions_initializer5;
    MQTTAsync_disconnect(client_, &options);
    MQTTAsync_destroy(&client_);
  }
  bool Connect() {
    MQTTAsync_connectOptions options = MQTTAsync_connectOptions_initializer5;
    options.cleanstart = 1;
    options.keepAliveInterval = 15;
    options.onSuccess5 = &Succeeded;
    options.onFailure5 = &Failed;
    options.context = this;
    Begin();
    if (MQTTAsync_connect(client_, &options) != MQTTASYNC_SUCCESS) return false;
    return End();
  }
  bool Publish() {
    MQTTAsync_responseOptions options = MQTTAsync_responseOptions_initializer;
    options.onSuccess5 = &Succeeded;
    options.onFailure5 = &Failed;
    options.context = this;
    MQTTAsync_message message = MQTTAsync_message_initializer;
    message.payload = const_cast<char*>(kPayload.data());
    message.payloadlen = static_cast<int>(kPayload.size());
    message.qos = 1;
    Begin();
    if (MQTTAsync_sendMessage(client_, "bench/bare", &message, &options) != MQTTASYNC_SUCCESS)
      return false;
    return End();
  }

 private:
  void Begin() {
    std::lock_guard lock(mutex_);
    done_ = false;
  }
  bool End() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_; });
    return ok_;
  }
  void Finish(bool ok) {
    std::lock_guard lock(mutex_);
    ok_ = ok;
    done_ = true;
    changed_.notify_one();
  }
  static void Succeeded(void* context, MQTTAsync_successData5*) {
    static_cast<BarePublisher*>(context)->Finish(true);
  }
  static void Failed(void* context, MQTTAsync_failureData5*) {
    static_cast<BarePublisher*>(context)->Finish(false);
  }

  MQTTAsync client_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  bool ok_ = false;
};

// Connecting and disconnecting: waits on the main thread running its queue; the runtime's clock
// is stepped, so the client's own time-outs never fire here, and no answer ends the measurement.
template <class T>
T Await(Task<T> task) {
  if (!testing::PumpUntilDone(task, std::chrono::seconds(20))) {
    std::fprintf(stderr, "QoS 1 publishing: no answer in 20 s\n");
    std::exit(1);
  }
  return task.Get();
}

// Waits for a publish as the bare publisher does, asleep until the completing thread signals:
// a main thread that spins on its queue would save our client a wake-up that the bare one pays,
// and hide the cost of our hand-over when processors are free.
template <class T>
T AwaitBlocking(Task<T> task) {
  auto mutex = std::make_shared<std::mutex>();
  auto changed = std::make_shared<std::condition_variable>();
  auto done = std::make_shared<bool>(false);
  task.OnCompleted([mutex, changed, done] {
    std::lock_guard lock(*mutex);
    *done = true;
    changed->notify_one();
  });
  std::unique_lock lock(*mutex);
  if (!changed->wait_for(lock, std::chrono::seconds(20), [&] { return *done; })) {
    std::fprintf(stderr, "QoS 1 publishing: no answer in 20 s\n");
    std::exit(1);
  }
  return task.Get();
}

int Run() {
  if (!testing::MosquittoBroker::Available()) {
    std::fprintf(stderr, "QoS 1 publishing: mosquitto is not installed\n");
    return 1;
  }
  testing::TestRuntime runtime;
  testing::MosquittoBroker broker;
  broker.Start();

  mqtt::MqttClient ours;
  mqtt::ConnectOptions connect;
  connect.host = broker.Host();
  connect.port = broker.Port();
  connect.clientId = "bench-ours";
  Await(ours.ConnectAsync(connect));
  BarePublisher bare("tcp://" + broker.Host() + ":" + std::to_string(broker.Port()));
  if (!bare.Connect()) {
    std::fprintf(stderr, "QoS 1 publishing: the bare client did not connect\n");
    return 1;
  }
  const auto publishOurs = [&] {
    mqtt::ApplicationMessage message;
    message.topic = "bench/ours";
    message.payload = kPayload;
    message.qos = 1;
    AwaitBlocking(ours.PublishAsync(std::move(message)));
  };
  for (int i = 0; i < 500; ++i) {
    publishOurs();
    bare.Publish();
  }
  constexpr int kRounds = 15;
  constexpr int kMessages = 1000;
  std::vector<double> oursRates, bareRates;
  for (int round = 0; round < kRounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMessages; ++i)
      publishOurs();
    oursRates.push_back(kMessages / SecondsSince(start));
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMessages; ++i)
      bare.Publish();
    bareRates.push_back(kMessages / SecondsSince(start));
  }
  Await(ours.DisconnectAsync());
  const double oursRate = Median(oursRates);
  const double bareRate = Median(bareRates);
  const double ratio = oursRate / bareRate;
  PrintBudget("QoS 1 publishing", Format("%.0f msg/s", oursRate), Format("%.0f msg/s", bareRate),
              ratio, ">= 0.8 x bare MQTT library", ratio >= 0.8);
  return 0;
}

}  // namespace
}  // namespace qm::bench

int main() {
  try {
    return qm::bench::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "QoS 1 publishing: %s\n", e.what());
    return 1;
  }
}

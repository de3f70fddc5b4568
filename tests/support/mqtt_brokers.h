#pragma once

// MQTT brokers for tests, on loopback only.
//
// `MosquittoBroker` runs the real broker as a child process on a free port of a loopback address
// of its own (127.x.y.z, not 127.0.0.1) with a generated configuration (anonymous, no
// persistence). `Stop` ends it (abruptly with `kill`), `Start` runs it again on the same address
// and port; the destructor ends it.
//
// `ScriptedBroker` speaks just enough MQTT 5 for what a real broker cannot be made to do: it
// answers CONNECT with a chosen CONNACK code (and, on request, a Maximum Packet Size), acknowledges
// SUBSCRIBE, UNSUBSCRIBE, PINGREQ and PUBLISH (PUBACK may be withheld), records every packet, and
// on request sends a PUBLISH with any subscription identifiers, or a DISCONNECT with a reason code
// and text. It listens on port 1883 of a loopback address of its own (127.x.y.z), so clients need
// no port setting. One client at a time; its own thread reads and answers.
//
// Waits give up after a generous real-time limit; none sleeps, but for the pause between the
// attempts of a restart that finds its port still in use.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qm::testing {

class TempFolder;

class MosquittoBroker {
 public:
  // `extraConfig`: lines added to the generated configuration (limits, for example).
  explicit MosquittoBroker(std::string extraConfig = {});
  ~MosquittoBroker();
  MosquittoBroker(const MosquittoBroker&) = delete;
  MosquittoBroker& operator=(const MosquittoBroker&) = delete;

  // True when the broker program is installed.
  static bool Available();

  const std::string& Host() const { return host_; }
  int Port() const { return port_; }
  bool Running() const { return pid_ > 0; }

  // Starts it (again); returns once it listens.
  void Start();
  // Ends it: SIGTERM, or SIGKILL when `kill`; waits for the process.
  void Stop(bool kill = false);

 private:
  // One run of the program; false (and the run ended) when it did not come to listen.
  bool Spawn(const std::string& program, const std::string& config, std::string& seen);

  std::string host_;
  int port_ = 0;
  std::unique_ptr<TempFolder> folder_;
  std::string extraConfig_;
  pid_t pid_ = -1;
  std::thread drain_;
};

class ScriptedBroker {
 public:
  struct ConnectPacket {
    int protocolVersion = 0;
    std::string clientId;
    std::optional<std::string> userName;
    std::optional<std::string> password;
    int keepAlive = 0;
    bool cleanStart = false;
    std::size_t propertiesLength = 0;
  };
  // `size`: the whole packet as read, fixed header included.
  struct SubscribePacket {
    std::size_t size = 0;
    int packetId = 0;
    std::vector<std::pair<std::string, int>> filters;  // topic, options byte
    std::optional<std::uint32_t> subscriptionIdentifier;
  };
  struct UnsubscribePacket {
    std::size_t size = 0;
    int packetId = 0;
    std::vector<std::string> topics;
  };
  struct PublishPacket {
    std::size_t size = 0;
    std::string topic;
    std::string payload;
    int qos = 0;
    int packetId = 0;
    std::optional<std::string> contentType;
    std::optional<int> payloadFormat;
  };
  struct Record {
    std::vector<ConnectPacket> connects;
    std::vector<SubscribePacket> subscribes;
    std::vector<UnsubscribePacket> unsubscribes;
    std::vector<PublishPacket> publishes;
    int disconnects = 0;                 // DISCONNECT packets from the client
    std::vector<int> disconnectReasons;  // their reason codes
    int pings = 0;
    int connections = 0;  // accepted
    int closed = 0;       // connections that ended
  };

  ScriptedBroker();
  ~ScriptedBroker();
  ScriptedBroker(const ScriptedBroker&) = delete;
  ScriptedBroker& operator=(const ScriptedBroker&) = delete;

  const std::string& Host() const { return host_; }
  int Port() const { return 1883; }

  // The CONNACK for the next CONNECTs; a code of 128 and up closes the connection after it.
  void SetConnack(int reasonCode, std::string reasonString = {});
  // The Maximum Packet Size that later CONNACKs name; 0 names none.
  void SetMaximumPacketSize(std::uint32_t bytes);
  // While set, QoS 1 PUBLISH packets get no PUBACK.
  void WithholdPubAck(bool withhold);
  // The reason code of later PUBACKs and SUBACKs (0: success, the granted QoS).
  void SetAckCodes(int pubAckCode, int subAckCode);
  // While set, CONNECT gets no CONNACK.
  void WithholdConnack(bool withhold);
  bool WithholdsConnack() const;

  // To the current client. False when none is connected.
  bool SendPublish(const std::string& topic, const std::string& payload,
                   const std::vector<std::uint32_t>& subscriptionIdentifiers,
                   std::optional<std::string> contentType = std::nullopt,
                   std::optional<int> payloadFormat = std::nullopt);
  // A successful CONNACK, for a CONNECT whose answer was withheld.
  bool SendConnack();
  // Sends DISCONNECT with `reasonCode` and `reasonText` (when not empty), then closes.
  bool SendDisconnect(int reasonCode, const std::string& reasonText);
  // Leaves the current connection's later bytes unread, so that the client's writes back up
  // once the socket buffers are full. The next connection is read again.
  void StopReading();
  // Closes the current connection without a DISCONNECT, as a broker that died would.
  bool DropConnection();

  Record Snapshot() const;
  // Waits until `done(record)` holds; false after `limit`.
  bool WaitFor(const std::function<bool(const Record&)>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

 private:
  void Run();
  void Serve(int client);
  bool Handle(int client, int type, int flags, const std::string& body);
  bool Write(int client, const std::string& bytes);
  void Changed();

  std::string host_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Record record_;
  int client_ = -1;
  int connackCode_ = 0;
  std::string connackReason_;
  std::uint32_t maximumPacketSize_ = 0;
  bool withholdPubAck_ = false;
  bool withholdConnack_ = false;
  bool stopReading_ = false;
  int pubAckCode_ = 0;
  int subAckCode_ = 0;
  // Taken before `mutex_`: serialises writes and the closing of the client's socket.
  std::mutex writeMutex_;
};

}  // namespace qm::testing

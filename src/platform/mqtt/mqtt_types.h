#pragma once

// The records that the MQTT client takes and gives: connect options and result, the message to
// publish, the message received, subscribe requests and the acknowledgements' reason codes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::mqtt {

// MQTT 5 over plain TCP. Clean start is always set; no will, session expiry, user properties or
// TLS are sent.
struct ConnectOptions {
  std::string host;
  int port = 1883;
  std::string clientId;
  std::optional<std::string> userName;
  // Sent as the password's bytes; never logged.
  std::optional<std::string> password;
  std::chrono::seconds keepAlive{15};
  // Bounds connecting, disconnecting and every operation that waits for the broker.
  std::chrono::seconds communicationTimeout{100};
};

// What the broker's CONNACK said.
struct ConnectResult {
  int resultCode = 0;
  bool sessionPresent = false;
  std::string reasonString;
};

enum class PayloadFormat : std::uint8_t {
  Unspecified = 0,  // bytes
  Utf8 = 1,         // UTF-8 character data
};

struct ApplicationMessage {
  std::string topic;
  std::string payload;  // bytes
  int qos = 0;          // 0, 1 or 2
  bool retain = false;
  std::optional<std::string> contentType;
  PayloadFormat payloadFormat = PayloadFormat::Unspecified;
};

struct ReceivedMessage {
  std::string topic;
  std::string payload;  // bytes
  int qos = 0;
  bool retain = false;
  std::optional<std::string> contentType;
  PayloadFormat payloadFormat = PayloadFormat::Unspecified;
  // Every subscription identifier of the PUBLISH, in the order the broker sent them.
  std::vector<std::uint32_t> subscriptionIdentifiers;
};

struct TopicFilter {
  std::string topic;
  int qos = 0;
  bool noLocal = false;
  bool retainAsPublished = false;
  int retainHandling = 0;  // 0 send retained, 1 only for a new subscription, 2 never
};

// One SUBSCRIBE packet: one filter and, optionally, its subscription identifier (1 to 268435455).
struct SubscribeRequest {
  TopicFilter filter;
  std::optional<std::uint32_t> subscriptionIdentifier;
};

// The reason code of PUBACK or PUBCOMP (0 for QoS 0, which has no acknowledgement).
struct PublishResult {
  int reasonCode = 0;
};

// The reason code that SUBACK gave the filter (the granted QoS, or a refusal of 128 and up).
struct SubscribeResult {
  int reasonCode = 0;
};

// UNSUBACK's reason codes, one per topic, in order, as far as the library reports them.
struct UnsubscribeResult {
  std::vector<int> reasonCodes;
};

// Why a connection, or an attempt at one, ended.
struct DisconnectInfo {
  int reason = 0;
  std::string reasonText;
  bool wasConnected = false;
};

}  // namespace qm::mqtt

/*
 * Hands requests and messages built in place to CheckSubscribeRequest and CheckPublishMessage,
 * with no client or broker involved, and expects either no exception or one of two errors. Numbers
 * out of range and oversized fields or packets give ArgumentError, while a malformed topic or
 * filter gives ProtocolError. Where a limit is tested, the last accepted value is followed by the
 * first refused one.
 */
#include "platform/mqtt/packet_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/errors.h"
#include "platform/mqtt/mqtt_errors.h"

namespace qm::mqtt {
namespace {

TEST(PacketChecks, SubscribeRequestsOutsideMqttsRangesAreRefused) {
  struct Case {
    int qos;
    int retainHandling;
    std::optional<std::uint32_t> identifier;
    bool ok;
  };
  // No identifier at all is accepted but 0 is not. The top is 268435455, which is 2^28 - 1, the
  // most that MQTT's four-byte variable-length integer can hold, so 268435456 must throw.
  const Case cases[] = {
      {0, 0, std::nullopt, true},   {2, 2, 1u, true},
      {1, 1, 268435455u, true},     {3, 0, std::nullopt, false},
      {-1, 0, std::nullopt, false}, {0, 3, std::nullopt, false},
      {0, -1, std::nullopt, false}, {0, 0, 0u, false},
      {0, 0, 268435456u, false},    {0, 0, 0xFFFFFFFFu, false},
  };
  for (const auto& c : cases) {
    SubscribeRequest request;
    request.filter.topic = "a/+";
    request.filter.qos = c.qos;
    request.filter.retainHandling = c.retainHandling;
    request.subscriptionIdentifier = c.identifier;
    SCOPED_TRACE(std::to_string(c.qos) + " " + std::to_string(c.retainHandling));
    if (c.ok) {
      EXPECT_NO_THROW(CheckSubscribeRequest(request));
    } else {
      EXPECT_THROW(CheckSubscribeRequest(request), ArgumentError);
    }
  }
  SubscribeRequest badFilter;
  badFilter.filter.topic = "a/#/b";
  EXPECT_THROW(CheckSubscribeRequest(badFilter), ProtocolError);
}

// The largest remaining length counts topic, packet identifier, properties and payload.
TEST(PacketChecks, APublishPacketMustFitMqttsLargestRemainingLength) {
  ApplicationMessage message;
  message.topic = "s/n";
  message.qos = 1;
  message.contentType = "text/plain";
  // 2 + 3 topic, 2 packet identifier, 1 + 15 properties (format 2, content type 3 + 10).
  const std::size_t head = 2 + 3 + 2 + 1 + 15;
  message.payload.assign(kMaxRemainingLength - head, 'x');
  EXPECT_NO_THROW(CheckPublishMessage(message));
  message.payload.push_back('x');
  EXPECT_THROW(CheckPublishMessage(message), ArgumentError);
  message.qos = 0;  // no packet identifier: fits again
  EXPECT_NO_THROW(CheckPublishMessage(message));
  // Asks for the buffer of about 256 MB back, since clear alone keeps the capacity. With no
  // payload left, size cannot be what makes the checks below throw.
  message.payload.clear();
  message.payload.shrink_to_fit();

  message.qos = 3;
  EXPECT_THROW(CheckPublishMessage(message), ArgumentError);
  message.qos = 1;
  // One byte more than the two-byte length prefix of an MQTT string can express.
  message.contentType = std::string(65536, 't');
  EXPECT_THROW(CheckPublishMessage(message), ArgumentError);
  message.contentType.reset();
  message.topic = "s/+";
  EXPECT_THROW(CheckPublishMessage(message), ProtocolError);
}

}  // namespace
}  // namespace qm::mqtt

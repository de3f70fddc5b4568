/*
 * Runs the MQTT topic rules and the reason code names over fixed strings and numbers, without a
 * client. Each topic in the table goes through both the publish check and the filter check,
 * because the two agree on emptiness, NUL, UTF-8 and length but part ways on wildcards and shared
 * subscriptions. A refusal is a ProtocolError, whose text must also be fit for a log.
 */
#include "platform/mqtt/topic_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/mqtt/mqtt_errors.h"
#include "platform/mqtt/reason_codes.h"
#include "platform/text/utf.h"

namespace qm::mqtt {
namespace {

struct TopicCase {
  std::string topic;
  bool publishOk;
  bool filterOk;
};

TEST(TopicChecks, PublishTopicsAndFiltersFollowMqttRules) {
  // The explicit length keeps the NUL and the "b"; without it the string would end after "a".
  const std::string nul("a\0b", 3);
  // 65535 bytes is the most that a two-byte length prefix allows. "$share//a" and "$share/g" may
  // be published to but are no filters, since a shared filter needs a group name and a filter
  // after it.
  const TopicCase cases[] = {
      {"s/chat", true, true},
      {"/", true, true},
      {"", false, false},
      {nul, false, false},
      {"\xC3\x28", false, false},  // broken UTF-8
      {std::string(65535, 'a'), true, true},
      {std::string(65536, 'a'), false, false},
      {"a/+", false, true},
      {"+", false, true},
      {"a/#", false, true},
      {"#", false, true},
      {"a+/b", false, false},
      {"a/#/b", false, false},
      {"a#", false, false},
      {"$share/g/a/+", false, true},
      {"$share//a", true, false},
      {"$share/g", true, false},
      {"$share/g+/a", false, false},
  };
  for (const auto& each : cases) {
    // Keeps a failure readable when the topic is 65536 bytes long.
    const auto shown = each.topic.substr(0, 20);
    if (each.publishOk) {
      EXPECT_NO_THROW(CheckPublishTopic(each.topic)) << shown;
    } else {
      EXPECT_THROW(CheckPublishTopic(each.topic), ProtocolError) << shown;
    }
    if (each.filterOk) {
      EXPECT_NO_THROW(CheckTopicFilter(each.topic)) << shown;
    } else {
      EXPECT_THROW(CheckTopicFilter(each.topic), ProtocolError) << shown;
    }
  }
}

TEST(TopicChecks, MessageNamesTheTopicAndTheRule) {
  try {
    CheckPublishTopic("s/+");
    FAIL();
  } catch (const ProtocolError& error) {
    EXPECT_NE(std::string(error.what()).find("\"s/+\""), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("wildcard"), std::string::npos);
  }
  // A topic that is not printable text is not shown: no stray byte reaches the log.
  for (const std::string& topic :
       {std::string("a\xC3\x28"), std::string("a\0b", 3), std::string("a\x1b[2J+")}) {
    try {
      CheckPublishTopic(topic);
      FAIL();
    } catch (const ProtocolError& error) {
      const std::string message = error.what();
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(message.rfind("Invalid MQTT topic: ", 0), 0u) << message;
      EXPECT_TRUE(text::IsPrintableText(message)) << message;
    }
  }
}

TEST(ReasonCodes, NamesForLogs) {
  EXPECT_EQ(ConnectReasonName(0), "Success");
  EXPECT_EQ(DisconnectReasonName(0), "NormalDisconnection");
  EXPECT_EQ(ConnectReasonName(135), "NotAuthorized");
  EXPECT_EQ(ConnectReasonName(136), "ServerUnavailable");
  EXPECT_EQ(DisconnectReasonName(141), "KeepAliveTimeout");
  EXPECT_EQ(DisconnectReasonName(152), "AdministrativeAction");
  // A code without a name is shown as its number.
  EXPECT_EQ(DisconnectReasonName(99), "99");
  EXPECT_EQ(ConnectRefusedError(128, "", false).ResultCode(), 128);
}

}  // namespace
}  // namespace qm::mqtt

#include "platform/mqtt/paho_glue.h"

#include "platform/mqtt/mqtt_errors.h"

namespace qm::mqtt::detail {

namespace {

// MQTT control packet types, as the library reports them in failures.
constexpr int kPubAck = 4;
constexpr int kPubRec = 5;
constexpr int kPubComp = 7;
constexpr int kSubAck = 9;
constexpr int kUnsubAck = 11;

std::string LibraryText(int code, const char* message) {
  std::string text;
  if (message != nullptr && *message != '\0') {
    text = message;
  } else if (const char* known = MQTTAsync_strerror(code)) {
    text = known;
  } else {
    text = "error " + std::to_string(code);
  }
  return text;
}

std::string StringOf(const MQTTLenString& value) {
  if (value.data == nullptr || value.len <= 0) return {};
  return std::string(value.data, static_cast<std::size_t>(value.len));
}

}  // namespace

std::string ReasonStringOf(const MQTTProperties* properties) {
  if (properties == nullptr) return {};
  for (int i = 0; i < properties->count; ++i) {
    const auto& property = properties->array[i];
    if (property.identifier == MQTTPROPERTY_CODE_REASON_STRING) {
      return StringOf(property.value.data);
    }
  }
  return {};
}

Outcome FromSuccess(const MQTTAsync_successData5* response, OpKind kind) {
  Outcome outcome;
  if (response == nullptr) return outcome;
  outcome.brokerAnswered = true;
  outcome.reasonCode = response->reasonCode;
  outcome.reasonString = ReasonStringOf(&response->properties);
  if (kind == OpKind::Connect) {
    outcome.sessionPresent = response->alt.connect.sessionPresent != 0;
    const auto& properties = response->properties;
    for (int i = 0; i < properties.count; ++i) {
      if (properties.array[i].identifier == MQTTPROPERTY_CODE_MAXIMUM_PACKET_SIZE) {
        outcome.maximumPacketSize = properties.array[i].value.integer4;
      }
    }
  } else if (kind == OpKind::Unsubscribe && response->alt.unsub.reasonCodes != nullptr) {
    for (int i = 0; i < response->alt.unsub.reasonCodeCount; ++i)
      outcome.reasonCodes.push_back(response->alt.unsub.reasonCodes[i]);
  }
  return outcome;
}

Outcome FromFailure(const MQTTAsync_failureData5* response, OpKind kind) {
  const bool isConnect = kind == OpKind::Connect;
  Outcome outcome;
  if (response == nullptr) {
    outcome.error = std::make_exception_ptr(CommunicationError("The MQTT operation failed."));
    return outcome;
  }
  outcome.reasonString = ReasonStringOf(&response->properties);
  // The library puts a refusing CONNACK's reason code in `code` (`reasonCode` reads 0), and
  // hands on none of its properties: its reason string is lost.
  const int brokerCode = response->code > 0 ? response->code : response->reasonCode;
  if (isConnect) {
    if (brokerCode >= 128) {
      outcome.brokerAnswered = true;
      outcome.reasonCode = brokerCode;
      outcome.error = std::make_exception_ptr(
          ConnectRefusedError(brokerCode, outcome.reasonString, /*receivedAnswer=*/true));
    } else {
      outcome.error = std::make_exception_ptr(
          CommunicationError("Could not connect to the MQTT broker: " +
                             LibraryText(response->code, response->message)));
    }
    return outcome;
  }
  // A refusing SUBACK comes without its packet type; library errors have negative codes.
  const int packet = response->packet_type;
  const bool acknowledgement = packet == kPubAck || packet == kPubRec || packet == kPubComp ||
                               packet == kSubAck || packet == kUnsubAck ||
                               response->code == MQTTASYNC_SUCCESS;
  if (acknowledgement && brokerCode >= 128) {
    outcome.brokerAnswered = true;
    outcome.reasonCode = brokerCode;
    outcome.reasonCodes.push_back(brokerCode);
    return outcome;
  }
  outcome.error = std::make_exception_ptr(CommunicationError(
      "The MQTT operation failed: " + LibraryText(response->code, response->message)));
  return outcome;
}

std::exception_ptr FromReturnCode(int rc, const std::string& what) {
  const std::string text = what + ": " + LibraryText(rc, nullptr);
  switch (rc) {
    case MQTTASYNC_BAD_UTF8_STRING:
    case MQTTASYNC_NULL_PARAMETER:
    case MQTTASYNC_TOPICNAME_TRUNCATED:
    case MQTTASYNC_BAD_QOS:
    case MQTTASYNC_BAD_STRUCTURE:
    case MQTTASYNC_BAD_MQTT_OPTION:
      return std::make_exception_ptr(ProtocolError(text));
    default:
      return std::make_exception_ptr(CommunicationError(text));
  }
}

ReceivedMessage FromLibraryMessage(const char* topicName, int topicLen,
                                   const MQTTAsync_message* message) {
  ReceivedMessage received;
  if (topicName != nullptr) {
    received.topic = topicLen > 0 ? std::string(topicName, static_cast<std::size_t>(topicLen))
                                  : std::string(topicName);
  }
  if (message == nullptr) return received;
  if (message->payload != nullptr && message->payloadlen > 0) {
    received.payload.assign(static_cast<const char*>(message->payload),
                            static_cast<std::size_t>(message->payloadlen));
  }
  received.qos = message->qos;
  received.retain = message->retained != 0;
  const auto& properties = message->properties;
  for (int i = 0; i < properties.count; ++i) {
    const auto& property = properties.array[i];
    switch (property.identifier) {
      case MQTTPROPERTY_CODE_SUBSCRIPTION_IDENTIFIER:
        received.subscriptionIdentifiers.push_back(property.value.integer4);
        break;
      case MQTTPROPERTY_CODE_CONTENT_TYPE:
        received.contentType = StringOf(property.value.data);
        break;
      case MQTTPROPERTY_CODE_PAYLOAD_FORMAT_INDICATOR:
        received.payloadFormat =
            property.value.byte == 1 ? PayloadFormat::Utf8 : PayloadFormat::Unspecified;
        break;
      default:
        break;
    }
  }
  return received;
}

void Properties::AddByte(MQTTPropertyCodes code, int value) {
  MQTTProperty property{};
  property.identifier = code;
  property.value.byte = static_cast<unsigned char>(value);
  MQTTProperties_add(&value_, &property);
}

void Properties::AddInteger(MQTTPropertyCodes code, int value) {
  MQTTProperty property{};
  property.identifier = code;
  property.value.integer4 = static_cast<unsigned int>(value);
  MQTTProperties_add(&value_, &property);
}

void Properties::AddString(MQTTPropertyCodes code, const std::string& value) {
  MQTTProperty property{};
  property.identifier = code;
  // The library copies the bytes.
  property.value.data.data = const_cast<char*>(value.data());
  property.value.data.len = static_cast<int>(value.size());
  MQTTProperties_add(&value_, &property);
}

}  // namespace qm::mqtt::detail

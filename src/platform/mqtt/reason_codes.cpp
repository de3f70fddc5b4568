/*
 * Turns a numeric MQTT 5 reason code into a name. Both public functions go through one lookup over
 * a fixed table and differ only in the name they pass for 0, so a code above 0 reads the same
 * whichever packet carried it. A number that is not in the table comes back as decimal text, so
 * the caller gets something to print for it too.
 */
#include "platform/mqtt/reason_codes.h"

#include <string_view>

namespace qm::mqtt {

namespace {

struct NamedCode {
  int code;
  std::string_view name;
};

// The reason codes above 0 of the MQTT 5 standard, in order.
constexpr NamedCode kNames[] = {
    {1, "GrantedQoS1"},
    {2, "GrantedQoS2"},
    {4, "DisconnectWithWillMessage"},
    {16, "NoMatchingSubscribers"},
    {17, "NoSubscriptionExisted"},
    {24, "ContinueAuthentication"},
    {25, "ReAuthenticate"},
    {128, "UnspecifiedError"},
    {129, "MalformedPacket"},
    {130, "ProtocolError"},
    {131, "ImplementationSpecificError"},
    {132, "UnsupportedProtocolVersion"},
    {133, "ClientIdentifierNotValid"},
    {134, "BadUserNameOrPassword"},
    {135, "NotAuthorized"},
    {136, "ServerUnavailable"},
    {137, "ServerBusy"},
    {138, "Banned"},
    {139, "ServerShuttingDown"},
    {140, "BadAuthenticationMethod"},
    {141, "KeepAliveTimeout"},
    {142, "SessionTakenOver"},
    {143, "TopicFilterInvalid"},
    {144, "TopicNameInvalid"},
    {145, "PacketIdentifierInUse"},
    {146, "PacketIdentifierNotFound"},
    {147, "ReceiveMaximumExceeded"},
    {148, "TopicAliasInvalid"},
    {149, "PacketTooLarge"},
    {150, "MessageRateTooHigh"},
    {151, "QuotaExceeded"},
    {152, "AdministrativeAction"},
    {153, "PayloadFormatInvalid"},
    {154, "RetainNotSupported"},
    {155, "QoSNotSupported"},
    {156, "UseAnotherServer"},
    {157, "ServerMoved"},
    {158, "SharedSubscriptionsNotSupported"},
    {159, "ConnectionRateExceeded"},
    {160, "MaximumConnectTime"},
    {161, "SubscriptionIdentifiersNotSupported"},
    {162, "WildcardSubscriptionsNotSupported"},
};

// Zero is settled before the scan because its name depends on the packet, and the table has no
// entry for it. The scan stops at the first match; a gap such as 3 matches nothing and gives "3".
std::string NameOf(int code, std::string_view zeroName) {
  if (code == 0) return std::string(zeroName);
  for (const auto& entry : kNames) {
    if (entry.code == code) return std::string(entry.name);
  }
  return std::to_string(code);
}

}  // namespace

std::string ConnectReasonName(int code) {
  return NameOf(code, "Success");
}

std::string DisconnectReasonName(int code) {
  return NameOf(code, "NormalDisconnection");
}

}  // namespace qm::mqtt

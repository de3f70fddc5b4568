#include "platform/mqtt/mqtt_errors.h"

#include "platform/mqtt/reason_codes.h"

namespace qm::mqtt {

namespace {

std::string RefusalText(int resultCode, const std::string& reasonString, bool receivedAnswer) {
  std::string text = receivedAnswer ? "The broker refused the connection: "
                                    : "The connection ended before the broker answered: ";
  text += ConnectReasonName(resultCode);
  text += " (" + std::to_string(resultCode) + ")";
  if (!reasonString.empty()) text += ", \"" + reasonString + "\"";
  return text;
}

}  // namespace

ConnectRefusedError::ConnectRefusedError(int resultCode, std::string reasonString,
                                         bool receivedAnswer)
    : MqttError(RefusalText(resultCode, reasonString, receivedAnswer)),
      resultCode_(resultCode),
      reasonString_(std::move(reasonString)),
      receivedAnswer_(receivedAnswer) {}

}  // namespace qm::mqtt

#pragma once

// The failures of the MQTT client, one type for each way an operation can end without success:
//
//   ConnectRefusedError   the broker answered CONNECT with a refusal (its reason code), or the
//                         connection ended before any answer was read (code 128)
//   CommunicationError    the connection could not be made, broke, was closed while the
//                         operation waited, or the operation ran out of time
//   ProtocolError         the request breaks MQTT's rules (a bad topic or filter) and was not sent
//   MqttCanceledError     the caller's token was cancelled, or the client was destroyed
//
// The cancellation derives from `OperationCanceledError`, the others from `MqttError`.

#include <stdexcept>
#include <string>

#include "platform/async/async_errors.h"

namespace qm::mqtt {

class MqttError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ConnectRefusedError : public MqttError {
 public:
  // `resultCode` is the CONNACK reason code; 128 (unspecified error) when none was received.
  ConnectRefusedError(int resultCode, std::string reasonString, bool receivedAnswer);

  int ResultCode() const { return resultCode_; }
  // The broker's reason string; empty when it sent none.
  const std::string& ReasonString() const { return reasonString_; }
  // False when the error carries no answer of the broker.
  bool ReceivedAnswer() const { return receivedAnswer_; }

 private:
  int resultCode_;
  std::string reasonString_;
  bool receivedAnswer_;
};

class CommunicationError : public MqttError {
 public:
  // `timedOut` marks the failures that are time-outs.
  explicit CommunicationError(const std::string& message, bool timedOut = false)
      : MqttError(message), timedOut_(timedOut) {}

  bool TimedOut() const { return timedOut_; }

 private:
  bool timedOut_;
};

class ProtocolError : public MqttError {
 public:
  using MqttError::MqttError;
};

class MqttCanceledError : public OperationCanceledError {
 public:
  MqttCanceledError() : OperationCanceledError("the MQTT operation was canceled") {}
  using OperationCanceledError::OperationCanceledError;
};

}  // namespace qm::mqtt

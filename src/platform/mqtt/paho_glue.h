#pragma once

// Conversions between the client's records and the C library's structures. Internal to the
// MQTT client; only its .cpp files include the library's headers.

#include <MQTTAsync.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QM_MQTT_LEAK_CHECKED 1
#endif
#endif

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/mqtt/mqtt_types.h"
#include "platform/mqtt/own_socket.h"

namespace qm::mqtt::detail {

enum class OpKind { Connect, Disconnect, Publish, Subscribe, Unsubscribe };

// What a finished library command reported, copied out of the library's structures.
struct Outcome {
  std::exception_ptr error;
  int reasonCode = 0;
  std::vector<int> reasonCodes;
  bool sessionPresent = false;
  // A successful connect: the broker's Maximum Packet Size, 0 when it named none.
  std::uint32_t maximumPacketSize = 0;
  std::string reasonString;
  // The broker answered (CONNACK, or an acknowledgement with a refusing reason code).
  bool brokerAnswered = false;
  // A successful connect's socket, when it could be told.
  std::shared_ptr<HeldSocket> socket;
};

inline Outcome Failed(std::exception_ptr error) {
  Outcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

Outcome FromSuccess(const MQTTAsync_successData5* response, OpKind kind);
// A failure; acknowledgements that carry a refusing reason code count as answers, not errors.
Outcome FromFailure(const MQTTAsync_failureData5* response, OpKind kind);
// An error for a library return code of a call that was refused at once.
std::exception_ptr FromReturnCode(int rc, const std::string& what);

ReceivedMessage FromLibraryMessage(const char* topicName, int topicLen,
                                   const MQTTAsync_message* message);
std::string ReasonStringOf(const MQTTProperties* properties);

// Keeps what the library allocates during one of our calls into it out of the leak checker's
// reports. `MQTTAsync_destroy` lets go of the topic and payload copies of a PUBLISH still waiting
// in the library's own queue (a connection lost while the message waited behind another write,
// or before the library's sending thread took it) without freeing them, and the library has no
// call that completes or discards such a command. The library records its allocations in a tree
// whose nodes it moves from one allocation to another, so the copies may hang from nodes made in
// other calls: every call that creates, connects or hands work to a handle is covered (nodes made
// on the library's own threads are not, and can still show up, rarely). None of them hands memory
// to us or calls back into our code, so nothing of ours goes unchecked; what the library hands us
// (received messages) is allocated on its own threads and stays checked. Does nothing without the
// leak checker.
class UncheckedByLeakChecker {
 public:
  UncheckedByLeakChecker() {
#ifdef QM_MQTT_LEAK_CHECKED
    __lsan_disable();
#endif
  }
  ~UncheckedByLeakChecker() {
#ifdef QM_MQTT_LEAK_CHECKED
    __lsan_enable();
#endif
  }
  UncheckedByLeakChecker(const UncheckedByLeakChecker&) = delete;
  UncheckedByLeakChecker& operator=(const UncheckedByLeakChecker&) = delete;
};

// Owns the properties handed to a library call, which copies them.
class Properties {
 public:
  Properties() = default;
  ~Properties() { MQTTProperties_free(&value_); }
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;

  void AddByte(MQTTPropertyCodes code, int value);
  void AddInteger(MQTTPropertyCodes code, int value);
  void AddString(MQTTPropertyCodes code, const std::string& value);
  MQTTProperties& Get() { return value_; }

 private:
  MQTTProperties value_ = MQTTProperties_initializer;
};

}  // namespace qm::mqtt::detail

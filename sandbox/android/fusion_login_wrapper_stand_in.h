#pragma once

// The aggregated-login wrapper on the Android side, the Java class
// "com.quillmarsh.sdk.agent.FusionLoginWrapper" with its two static methods: "init"(receiver,
// access token) answers the receiver "OnAccessTokenSuccess" or "OnAccessTokenFailed"(error), and
// "callLogin"() answers "OnFusionLoginSuccess"(login token) or "OnFusionLoginFailed"(error).
// Answers are engine messages queued for the main thread, never sent inside the call. A login
// before any accepted "init" fails with "not initialised".
//
// Any thread; the Java calls run on the calling thread.

#include <memory>
#include <string>

#include "sandbox/java/fake_java_bridge.h"

namespace qm::sandbox {

class FusionLoginWrapperStandIn {
 public:
  static constexpr const char* kClassName = "com.quillmarsh.sdk.agent.FusionLoginWrapper";

  explicit FusionLoginWrapperStandIn(FakeJavaBridge& bridge);

  // "init" refuses the token with `error` from now on; an empty error accepts it again.
  void RefuseToken(const std::string& error);
  // Logins succeed with this login token (by default a random one per login).
  void SucceedWith(const std::string& loginToken);
  void FailLogins(const std::string& error);
  // Logins answer nothing.
  void StaySilent();

  // The receiver and the access token of the last "init"; empty before one.
  std::string Receiver() const;
  std::string AccessToken() const;
  int InitCalls() const;
  int LoginCalls() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qm::sandbox

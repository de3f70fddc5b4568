#include "sandbox/android/fusion_login_wrapper_stand_in.h"

#include <openssl/rand.h>

#include <mutex>
#include <optional>

namespace qm::sandbox {

namespace {

enum class Outcome { Success, Fail, Silent };

std::string Text(const FakeJavaCall& call, std::size_t index) {
  if (index >= call.args.size()) {
    throw java::JavaException("java.lang.NoSuchMethodError", call.className + "." + call.member);
  }
  return call.args[index].As<std::string>();
}

std::string RandomToken() {
  unsigned char raw[12];
  if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "fusion-";
  for (const auto b : raw) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

}  // namespace

struct FusionLoginWrapperStandIn::State {
  std::mutex mutex;
  std::string receiver;
  std::string accessToken;
  bool initialised = false;
  std::string tokenError;
  Outcome outcome = Outcome::Success;
  std::optional<std::string> loginToken;
  std::string loginError;
  int initCalls = 0;
  int loginCalls = 0;
};

FusionLoginWrapperStandIn::FusionLoginWrapperStandIn(FakeJavaBridge& bridge)
    : state_(std::make_shared<State>()) {
  auto state = state_;
  bridge.DefineClass(kClassName)
      .Static("init",
              [state](FakeJavaCall& call) -> java::JavaValue {
                const auto receiver = Text(call, 0);
                const auto token = Text(call, 1);
                std::string error;
                {
                  std::lock_guard lock(state->mutex);
                  ++state->initCalls;
                  state->receiver = receiver;
                  state->accessToken = token;
                  error = token.empty() ? "empty access token" : state->tokenError;
                  state->initialised = error.empty();
                }
                if (error.empty()) {
                  call.bridge.SendMessage(receiver, "OnAccessTokenSuccess", std::nullopt);
                } else {
                  call.bridge.SendMessage(receiver, "OnAccessTokenFailed", error);
                }
                return {};
              })
      .Static("callLogin", [state](FakeJavaCall& call) -> java::JavaValue {
        std::string receiver;
        std::string method;
        std::string argument;
        {
          std::lock_guard lock(state->mutex);
          ++state->loginCalls;
          receiver = state->receiver;
          if (receiver.empty() || state->outcome == Outcome::Silent) return {};
          if (!state->initialised) {
            method = "OnFusionLoginFailed";
            argument = "not initialised";
          } else if (state->outcome == Outcome::Fail) {
            method = "OnFusionLoginFailed";
            argument = state->loginError;
          } else {
            method = "OnFusionLoginSuccess";
            argument = state->loginToken.value_or(RandomToken());
          }
        }
        call.bridge.SendMessage(receiver, method, argument);
        return {};
      });
}

void FusionLoginWrapperStandIn::RefuseToken(const std::string& error) {
  std::lock_guard lock(state_->mutex);
  state_->tokenError = error;
}

void FusionLoginWrapperStandIn::SucceedWith(const std::string& loginToken) {
  std::lock_guard lock(state_->mutex);
  state_->outcome = Outcome::Success;
  state_->loginToken = loginToken;
}

void FusionLoginWrapperStandIn::FailLogins(const std::string& error) {
  std::lock_guard lock(state_->mutex);
  state_->outcome = Outcome::Fail;
  state_->loginError = error;
}

void FusionLoginWrapperStandIn::StaySilent() {
  std::lock_guard lock(state_->mutex);
  state_->outcome = Outcome::Silent;
}

std::string FusionLoginWrapperStandIn::Receiver() const {
  std::lock_guard lock(state_->mutex);
  return state_->receiver;
}

std::string FusionLoginWrapperStandIn::AccessToken() const {
  std::lock_guard lock(state_->mutex);
  return state_->accessToken;
}

int FusionLoginWrapperStandIn::InitCalls() const {
  std::lock_guard lock(state_->mutex);
  return state_->initCalls;
}

int FusionLoginWrapperStandIn::LoginCalls() const {
  std::lock_guard lock(state_->mutex);
  return state_->loginCalls;
}

}  // namespace qm::sandbox

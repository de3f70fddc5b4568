#include "launcher/states/init.h"

#include <string>

#include "launcher/framework/constants.h"
#include "launcher/framework/debugger.h"
#include "launcher/framework/singleton_creator.h"
#include "launcher/hotfix/global.h"
#include "launcher/hotfix/system_helper.h"
#include "launcher/states/builtin_sdk_manager.h"
#include "launcher/states/morvel_sdk.h"
#include "platform/async/delay.h"
#include "platform/base/errors.h"
#include "platform/engine/device_port.h"
#include "platform/engine/localization.h"
#include "platform/text/numbers.h"

namespace Builtin::Runtime::Util {

using Builtin::Common::Constants;

void Init::Util() {
  Common::Framework::SingletonCreator::Initialized();
}

void Init::SetConstantStatic() {
  std::string text;
  if (!Common::BuiltinSdkManager::TryGetParams("isConsole", text)) return;
  const auto value = qm::text::ParseBool(text);
  if (!value) {
    throw qm::ArgumentError("The app parameter \"isConsole\" is no Boolean");
  }
  if (*value) Constants::isConsole() = true;
}

qm::Task<bool> Init::Sdk() {
  SetConstantStatic();
  const std::string baseUrl =
      Constants::isConsole() ? Constants::consoleUrl() : Constants::releaseUrl();
  const auto language = qm::engine::Localization::Current().CurrentLanguage() == "Chinese"
                            ? qm::engine::SystemLanguage::Chinese
                            : qm::engine::SystemLanguage::English;
  // Each step below completes on the main thread, so resuming where it completes saves a frame
  // per step; the switch back costs nothing there and keeps the rest on the main thread anyway.
  auto sdk = co_await Common::MorvelSdk::Bootstrap(baseUrl, language).ResumeAnywhere();
  co_await qm::SwitchToMainThread();
  Global::Current().sdk = sdk;
  sdk->AddAgreementIntegration(baseUrl);
  const bool agreed = co_await sdk->AgreementSetup().ResumeAnywhere();
  co_await qm::SwitchToMainThread();
  if (!agreed) {
    Log::Debugger::Error("Sdk AgreementSetup 失败", "Sdk");
    Common::Util::SystemHelper::QuitApplication();
    // Cleaning, download and the game's entry must not go on while the app ends.
    co_return false;
  }
  co_return true;
}

}  // namespace Builtin::Runtime::Util

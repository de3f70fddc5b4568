#pragma once

// The company's OAID class "com.quillmarsh.sdk.wrapper.AndroidOAIDWrapper": `Init` starts it
// once per process (whether or not the distribution lists `AndroidOAID`), `GetOAID` reads the
// device's OAID when the kind is listed and started. Failures log and give null. Any thread.

#include <optional>
#include <string>

#include "sdk_foundation/config/agent_types.h"

namespace ZaraDuz::Wrapper {

class AndroidOAIDWrapper {
 public:
  static constexpr Config::NuvraSdkType SdkType = Config::NuvraSdkType::AndroidOAID;
  static constexpr const char* kJavaClass = "com.quillmarsh.sdk.wrapper.AndroidOAIDWrapper";

  static bool Enable();
  static bool Ready();

  static void Init();
  static std::optional<std::string> GetOAID();
};

}  // namespace ZaraDuz::Wrapper

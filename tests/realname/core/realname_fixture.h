#pragma once

// A runtime with an engine on the stepped clock, the settings the caches need and a distribution
// written into the streaming assets, for the real-name component's tests.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/device_files.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/engine_fixture.h"

namespace realname_test {

inline constexpr const char* kConfigKey = "qmtest";

class RealNameRuntime : public qm::testing::EngineRuntime {
 public:
  RealNameRuntime() {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    settings.configKey = kConfigKey;
    settings.realNameCacheKey = "rn-cache-key";
    qm::Settings::Install(Get(), settings);
    Engine().RegisterScene("first", [](qm::engine::Scene&) {});
    Engine().Start("first");
  }

  static void PutDistro(const std::string& json) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(json, kConfigKey);
  }
};

}  // namespace realname_test

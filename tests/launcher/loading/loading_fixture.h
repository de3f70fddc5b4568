#pragma once

// A phone for the loading screen's tests: an engine runtime with the UI and the loading types
// registered over the project's resources, a distribution of a chosen channel type in the
// streaming assets, and a started scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/loading/loading_types.h"
#include "platform/engine/engine.h"
#include "platform/engine/templates.h"
#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/files/resources.h"
#include "platform/settings/settings.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_system.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/engine_fixture.h"

namespace Builtin::Runtime::testing {

inline constexpr const char* kConfigKey = "qmtest";

class LoadingTest : public ::testing::Test {
 protected:
  LoadingTest() {
    qm::Settings settings;
    settings.cipherIv = "12345678";
    settings.configKey = kConfigKey;
    qm::Settings::Install(runtime.Get(), settings);
    qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
    RegisterLoadingTypes(qm::engine::TypeRegistry::Current());
    runtime.Engine().RegisterScene("first", [](qm::engine::Scene&) {});
    runtime.Engine().Start("first");
    qm::ui::UiSystem::Current().SetScreenSize(720, 1280);
  }

  // A distribution whose build configuration holds `build`.
  static void PutBuild(const std::string& build) {
    const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
        << ZaraDuz::Util::EncryptHandler::Encrypt(
               R"({"distro": {"id": "d1", "buildConfig": )" + build + "}}", kConfigKey);
  }

  static qm::engine::GameObject& Make(const std::string& path) {
    return qm::engine::Templates::Current().Instantiate(path);
  }

  qm::testing::EngineRuntime runtime;
};

}  // namespace Builtin::Runtime::testing

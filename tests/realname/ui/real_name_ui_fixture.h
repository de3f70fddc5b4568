#pragma once

// What a test of the real-name windows sets up before it opens one: the settings that decrypt the
// build configuration, the UI with its templates and types, a started scene on a 720 x 1280
// screen, and `distro` as the streaming assets' encrypted build configuration. Main thread.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/type_registry.h"
#include "platform/files/device_files.h"
#include "platform/settings/settings.h"
#include "platform/ui/template_loader.h"
#include "platform/ui/ui_system.h"
#include "realname/ui/real_name_ui_setup.h"
#include "sdk_foundation/ui/sdk_ui_types.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "support/engine_fixture.h"

namespace realname_test {

inline void SetUpRealNameUi(qm::testing::EngineRuntime& runtime, const std::string& distro) {
  qm::Settings settings;
  settings.cipherIv = "12345678";
  settings.configKey = "qmtest";
  qm::Settings::Install(runtime.Get(), settings);
  qm::ui::InstallUi(qm::testing::SourceFolder() / "resources");
  ZaraDuz::RegisterSdkUiTypes(qm::engine::TypeRegistry::Current());
  Quillmarsh::RealName::UI::RegisterRealNameUiTypes(qm::engine::TypeRegistry::Current());
  runtime.Engine().RegisterScene("first", [](qm::engine::Scene&) {});
  runtime.Engine().Start("first");
  qm::ui::UiSystem::Current().SetScreenSize(720, 1280);
  const auto folder = qm::files::DeviceFiles::Current().StreamingAssetsFolder();
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "distroConfig.bytes", std::ios::binary)
      << ZaraDuz::Util::EncryptHandler::Encrypt(distro, settings.configKey);
}

}  // namespace realname_test

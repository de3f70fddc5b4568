#include "sandbox/distributions/sample_distributions.h"

#include <array>
#include <string>

#include "platform/base/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/device_files.h"
#include "platform/files/file_reader.h"
#include "platform/settings/settings.h"
#include "sdk_foundation/config/game_config.h"
#include "sdk_foundation/config/project_config.h"
#include "sdk_foundation/util/encrypt_handler.h"
#include "sdk_foundation/util/json_util.h"

namespace qm::sandbox {

namespace samples {
extern const std::string_view kGlobal;
extern const std::string_view kChina;
extern const std::string_view kVietnam;
extern const std::string_view kProject;
}  // namespace samples

namespace {

constexpr std::array<std::string_view, 3> kNames = {"global", "china", "vietnam"};

const std::string& RequireSetting(const std::string& value, std::string_view key) {
  if (value.empty()) {
    throw InvalidOperationError("the settings have no \"" + std::string(key) +
                                "\": the sample distribution cannot be enciphered");
  }
  return value;
}

}  // namespace

std::span<const std::string_view> SampleDistributionNames() {
  return kNames;
}

std::optional<std::string_view> SampleDistributionText(std::string_view name) {
  if (name == "global") return samples::kGlobal;
  if (name == "china") return samples::kChina;
  if (name == "vietnam") return samples::kVietnam;
  return std::nullopt;
}

std::string_view SampleProjectText() {
  return samples::kProject;
}

void InstallDistribution(std::string_view distro,
                         std::optional<std::filesystem::path> streamingAssetsFolder) {
  const auto& settings = Settings::Current();
  const auto& configKey = RequireSetting(settings.configKey, "configKey");
  RequireSetting(settings.cipherIv, "cipherIv");

  std::string source;
  std::string text;
  if (auto sample = SampleDistributionText(distro)) {
    source = "sample distribution \"" + std::string(distro) + "\"";
    text = std::string(*sample);
  } else {
    source = std::string(distro);
    text = files::ReadFileText(std::filesystem::path(distro));
  }
  // Checked before it is written, so a bad file is named here rather than logged at start-up.
  ZaraDuz::Util::JsonUtil::ParseJson<ZaraDuz::Config::GameConfig>(text, source);
  ZaraDuz::Util::JsonUtil::ParseJson<ZaraDuz::Config::ProjectConfig>(SampleProjectText(),
                                                                     "sample project");

  const auto folder =
      streamingAssetsFolder.value_or(files::DeviceFiles::Current().StreamingAssetsFolder());
  files::ReplaceFile(folder / "distroConfig.bytes",
                     ZaraDuz::Util::EncryptHandler::Encrypt(text, configKey));
  files::ReplaceFile(folder / "project.bytes",
                     ZaraDuz::Util::EncryptHandler::Encrypt(std::string(SampleProjectText()),
                                                            settings.projectKey));
}

}  // namespace qm::sandbox

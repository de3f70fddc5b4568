/*
 * Holds two independent readers: one binds a JSON text resource to a struct, the other deciphers a
 * streaming-assets file and takes a single switch from it. Both catch standard exceptions at their
 * own boundary and log them, so for those a caller sees just an empty optional or false.
 */
#include "consent/privacy_config.h"

#include "platform/base/console.h"
#include "platform/engine/device_port.h"
#include "platform/files/resources.h"
#include "platform/files/streaming_assets.h"
#include "platform/json/binder.h"
#include "platform/json/parser.h"
#include "platform/settings/settings.h"
#include "platform/text/strings.h"
#include "sdk_foundation/util/encrypt_handler.h"

namespace Quillmarsh::Privacy {

std::optional<PrivacyConfig> PrivacyConfig::GetConfig() {
  try {
    const auto text = qm::files::Resources::Current().ReadText(kResourcePath);
    // An absent resource gives none without a log line; what the parse or the binding throws is
    // logged below.
    if (!text) return std::nullopt;
    return qm::json::FromValue<PrivacyConfig>(qm::json::Parse(*text, kResourcePath));
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("PrivacyConfig: ") + e.what());
    return std::nullopt;
  }
}

bool GameConfigParse::GetPrivacySwitch() {
  try {
    const auto folder = qm::engine::StreamingAssetsPath();
    auto file = qm::files::ReadStreamingAssetText(folder + "/distroConfig.bytes");
    if (file.error || qm::text::IsBlank(file.text))
      file = qm::files::ReadStreamingAssetText(folder + "/abo.bytes");
    if (file.error || qm::text::IsBlank(file.text)) return false;
    // Trimmed first, because a trailing line break in the file would otherwise be handed to
    // Decrypt as part of the ciphertext.
    const auto clear = ZaraDuz::Util::EncryptHandler::Decrypt(
        std::string(qm::text::Trim(file.text)), qm::Settings::Current().configKey);
    const auto json = qm::json::Parse(clear, "distroConfig.bytes");
    const auto* value = json.FindPath("distro.additionalRules.showPrivacyPolicy");
    // Just a JSON true turns the switch on: an absent path, the text "true" or the number 1 gives
    // false.
    return value && value->IsBool() && value->AsBool();
  } catch (const std::exception& e) {
    qm::Log::Error(std::string("GameConfigParse: ") + e.what());
    return false;
  }
}

}  // namespace Quillmarsh::Privacy

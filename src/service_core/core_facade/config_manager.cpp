#include "service_core/core_facade/config_manager.h"

#include <exception>

#include "platform/base/console.h"
#include "platform/base/errors.h"
#include "platform/files/resources.h"
#include "platform/json/binder.h"

namespace Quillmarsh::Services::Core {

std::shared_ptr<ZaraDuz::Config::GameConfig> ConfigManager::From(const std::string& src) {
  try {
    const auto text = qm::files::Resources::Current().ReadText(src);
    if (!text) throw qm::MissingObjectError("the text resource \"" + src + "\"");
    qm::json::Options options;
    options.source = src;
    auto config = std::make_shared<ZaraDuz::Config::GameConfig>(
        qm::json::Read<ZaraDuz::Config::GameConfig>(*text, options));
    // The line keeps its shape, but the texts would put access keys, tokens and channel secrets
    // into the log.
    qm::Log::Info(std::string("{ label = [game-config][dynamic-object], src = ") + src +
                  ", json = " + kRedacted + ", serialized = " + kRedacted + " }");
    return config;
  } catch (...) {
    qm::Log::Error("game config parse failed");
    qm::Log::Exception(std::current_exception());
    return nullptr;
  }
}

}  // namespace Quillmarsh::Services::Core

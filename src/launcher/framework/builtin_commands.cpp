#include "launcher/framework/builtin_commands.h"

#include <string>

#include "launcher/framework/constants.h"
#include "platform/base/console.h"
#include "platform/ports/developer_console.h"

namespace Builtin::Common {

void BuiltinCommands::ShowConst() {
  for (const auto& field : Constants::Fields()) {
    qm::Log::Info("const " + field.name + " " + Constants::GetValue(field));
  }
}

void BuiltinCommands::SetConstants(std::string_view key, std::string_view value) {
  const std::string name(key);
  if (!Constants::Exists(key)) {
    qm::Log::Info("key " + name + " not exists");
    return;
  }
  qm::Log::Info("Before " + name + " : " + Constants::GetValue(key).value_or(""));
  Constants::SetValue(key, value);
  qm::Log::Info("After " + name + " : " + Constants::GetValue(key).value_or(""));
}

void BuiltinCommands::CleanConstants() {
  Constants::CleanAll();
}

void BuiltinCommands::SetForceOffline() {
  Constants::SetValue("scriptHotfixMode", "1");
  Constants::SetValue("resHotfixMode", "1");
}

void BuiltinCommands::SetLocalHotfixUrl(std::string_view url) {
  if (url.empty()) {
    Constants::SetValue("scriptHotfixMode", "2");
    return;
  }
  Constants::SetValue("localLoadUrl", url);
  Constants::SetValue("scriptHotfixMode", "3");
}

void BuiltinCommands::Register(qm::ports::DeveloperConsole& console) {
  const std::string category(kCategory);
  using Args = std::vector<std::string>;
  console.Register({category, "showct", "show const value", {}, [](const Args&) { ShowConst(); }});
  console.Register({category, "const", "set const value", {"key", "value"}, [](const Args& a) {
                      SetConstants(a[0], a[1]);
                    }});
  console.Register(
      {category, "cleanconst", "clean const value", {}, [](const Args&) { CleanConstants(); }});
  console.Register(
      {category, "setoffline", "set force offline", {}, [](const Args&) { SetForceOffline(); }});
  console.Register({category, "seturl", "set hotfix url", {"url"}, [](const Args& a) {
                      SetLocalHotfixUrl(a[0]);
                    }});
}

}  // namespace Builtin::Common

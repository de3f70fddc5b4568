/*
 * Joins the loading screen's parts to the rest of the launcher: their component types go into the
 * engine's registry, and hot-fix progress reports become translated `UpdateProgress` messages.
 */
#include "launcher/loading/loading_types.h"

#include "launcher/hotfix/loading_progress.h"
#include "launcher/loading/easy_language.h"
#include "launcher/loading/events.h"
#include "launcher/loading/gp_controller.h"
#include "launcher/loading/progress_listener.h"
#include "launcher/loading/simple_animation.h"
#include "launcher/loading/singleton_canvas.h"
#include "launcher/loading/singleton_container.h"

namespace Builtin::Runtime {

void RegisterLoadingTypes(qm::engine::TypeRegistry& registry) {
  RegisterGPController(registry);
  RegisterProgressListener(registry);
  Common::UI::RegisterSingletonCanvas(registry);
  // Also registers `RemoteInspector`, which is why that type has no call of its own here.
  Common::UI::RegisterSingletonContainer(registry);
  Common::UI::RegisterSimpleAnimation(registry);
}

void InstallLoadingProgress() {
  LoadingProgress::Install(
      [](const std::string& key, std::optional<float> argument, float fraction) {
        // The test is whether an argument is present, not its value: 0.0 is still formatted into
        // the text, while an absent one takes the overload without arguments.
        Events::UpdateProgress::Send(argument ? EasyLanguage::EasyTranslate(key, *argument)
                                              : EasyLanguage::EasyTranslate(key),
                                     fraction);
      });
}

}  // namespace Builtin::Runtime

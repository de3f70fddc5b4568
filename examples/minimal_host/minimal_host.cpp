#include "examples/minimal_host/minimal_host.h"

#include <memory>
#include <utility>

#include "app/app.h"
#include "platform/engine/engine.h"
#include "platform/java/jni_bridge.h"

namespace minimal {

MinimalHost::MinimalHost(JavaVM* vm, const std::filesystem::path& deviceFolder,
                         const std::filesystem::path& resources, qm::Settings settings)
    : runtime_({.deviceFolder = deviceFolder}) {
  // Ports come first: slots are made on first use, and the app's set-up already reads them.
  // The bridge registers its native methods and finds the app's classes from this thread.
  if (vm) runtime_.Set<qm::java::JavaBridge>(std::make_unique<qm::java::JniBridge>(vm));
  qm::app::Install(runtime_, {.settings = std::move(settings), .resources = resources});
  qm::app::Start(runtime_);
}

MinimalHost::~MinimalHost() {
  // The game's quit hooks run and its objects go before the runtime stops its threads.
  auto& engine = runtime_.Get<qm::engine::Engine>();
  engine.Quit();
  engine.Stop();
}

void MinimalHost::Frame() {
  runtime_.Get<qm::engine::Engine>().Frame();
}

bool MinimalHost::QuitRequested() {
  return runtime_.Get<qm::engine::Engine>().QuitRequested();
}

}  // namespace minimal

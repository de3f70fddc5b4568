/*
 * Carries app-level traffic both ways between the game and Java. Outgoing calls go through the
 * bridge to the hub's activity or to a static utility class; incoming screenshot and media
 * messages pass their text unchanged to the hub's callback object.
 */
#include "sdk_foundation/agent/base_native_agent.h"

#include "platform/engine/engine.h"
#include "platform/files/device_files.h"
#include "platform/json/value.h"
#include "sdk_foundation/agent/agent_hub.h"
#include "sdk_foundation/util/file_util.h"
#include "sdk_foundation/util/json_util.h"

namespace ZaraDuz::Agent {

void BaseNativeAgent::onStartGame(const std::string&) {
  // Concatenated, not joined: the file sits directly under the persistent data path.
  const std::string path =
      qm::files::DeviceFiles::Current().PersistentDataPath() + "/order_restore_times";
  Util::FileUtil::WriteFile(path, Util::JsonUtil::ToJson(qm::json::Value(0)));
}

void BaseNativeAgent::showExitDialog(const std::string& extra) {
  // This only asks for the dialog; the application quits when `recvConfirmExit` arrives.
  Bridge().Call(Hub().nuvraActivity(), "showExitDialog", extra);
}

void BaseNativeAgent::recvConfirmExit(const std::string&) {
  qm::engine::Engine::Current().RequestQuit();
}

void BaseNativeAgent::toast(const std::string& message) {
  Bridge().Call(Hub().nuvraActivity(), "toast", message);
}

void BaseNativeAgent::InitScreenShotUtil(bool needRequestPermission) {
  auto& bridge = Bridge();
  auto type = bridge.FindClass(kScreenShotUtilClass);
  bridge.CallStatic(type, "Init", needRequestPermission);
  // The class reference is held for this one call and given back by hand, so it must not be used
  // after this line.
  type.Release();
}

std::string BaseNativeAgent::getAndroidID() {
  auto& bridge = Bridge();
  const auto activity = Hub().nuvraActivity();
  // The Java method is static, so it is called on the activity's class, taken from the object
  // without naming it.
  return bridge.CallStatic<std::string>(bridge.ClassOf(activity), "getAndroidID");
}

void BaseNativeAgent::recvScreenShotNoPermission(const std::string& extra) {
  Hub().Callback().OnScreenShotNoPermission(extra);
}

void BaseNativeAgent::recvDetectScreenShot(const std::string& path) {
  Hub().Callback().OnDetectScreenShot(path);
}

void BaseNativeAgent::recvMediaChange(const std::string& urlStr) {
  Hub().Callback().OnMediaChange(urlStr);
}

}  // namespace ZaraDuz::Agent

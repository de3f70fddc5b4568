#pragma once

// The agent that the Java side addresses for app-level events: creation, the exit dialog and its
// confirmation, toasts, the Android id, and screenshot and media notices. No configuration names
// it, so the hub never creates it; it serves when placed on an engine object that the Java side
// sends to. Main thread.

#include <string>

#include "sdk_foundation/agent/sdk_agent.h"

namespace ZaraDuz::Agent {

class BaseNativeAgent : public SdkAgent {
 public:
  static constexpr const char* kScreenShotUtilClass =
      "com.quillmarshsdk.sdkbridge.util.ScreenShotUtil";

  virtual void recvOnCreate(const std::string& extra) {}
  // Resets the count of order restores at the start of a game.
  virtual void onStartGame(const std::string& extra);
  virtual void showExitDialog(const std::string& extra);
  // Quits the application.
  virtual void recvConfirmExit(const std::string& extra);
  virtual void toast(const std::string& message);
  virtual void InitScreenShotUtil(bool needRequestPermission);

  std::string getAndroidID();
  std::string getDeviceId() { return ""; }
  void recvScreenShotNoPermission(const std::string& extra);
  void recvDetectScreenShot(const std::string& path);
  void recvMediaChange(const std::string& urlStr);
};

}  // namespace ZaraDuz::Agent

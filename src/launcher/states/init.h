#pragma once

// The launcher's start-up steps: the singleton driver, the app parameter "isConsole", and the SDK
// start with its consent step. Main thread; `Sdk` resumes there.

#include "platform/async/task.h"

namespace Builtin::Runtime::Util {

class Init {
 public:
  static constexpr const char* kTag = "Init";

  // Starts the singleton driver.
  static void Util();
  // An app parameter "isConsole" whose text is a true Boolean switches the test gateway on; it
  // never switches it off. A text that is no Boolean throws.
  static void SetConstantStatic();
  // Boots the SDK on the chosen gateway in "Chinese" or "English", keeps its handle in
  // `Global.sdk` and runs the consent step. False after a failed consent step, which also logs
  // "Sdk AgreementSetup 失败" and asks the app to quit; an error of the bootstrap passes on.
  static qm::Task<bool> Sdk();
};

}  // namespace Builtin::Runtime::Util

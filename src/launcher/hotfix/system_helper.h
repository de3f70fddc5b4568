#pragma once

// Asks the engine to end the application. Main thread.

namespace Builtin::Common::Util {

class SystemHelper {
 public:
  static void QuitApplication();
};

}  // namespace Builtin::Common::Util

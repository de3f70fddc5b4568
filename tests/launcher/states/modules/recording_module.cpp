// A game module as the launcher starts one: its entry reports to the test what it was called with
// and what it sees of the launcher's shared values. The report function lives in the test
// executable, which exports its symbols, as the one library does for a real module. Variants
// throw from the entry, lack the entry method, or lack the entry's class.

#include <stdexcept>

#include "launcher/framework/constants.h"
#include "launcher/hotfix/global.h"

extern "C" void QmStatesModuleEntered(const char* module, const char* mode, bool hasSdk,
                                      const char* scriptVersionCode);

namespace {
void Report(const char* mode) {
  QmStatesModuleEntered(QM_MODULE_ID, mode, Builtin::Runtime::Global::Current().sdk != nullptr,
                        Builtin::Common::Constants::hotfixScriptVersionCode().c_str());
}
}  // namespace

#if defined(QM_MODULE_NO_TYPE)
extern "C" __attribute__((visibility("default"))) void Boot(const char* mode) {
  Report(mode);
}
#elif defined(QM_MODULE_NO_METHOD)
struct __attribute__((visibility("default"))) HotfixEntry {
  static void Start(const char* mode);
};
void HotfixEntry::Start(const char* mode) {
  Report(mode);
}
#else
struct __attribute__((visibility("default"))) HotfixEntry {
  static void Main(const char* mode);
};
void HotfixEntry::Main(const char* mode) {
  Report(mode);
#ifdef QM_MODULE_THROWS
  throw std::runtime_error("the game failed to start");
#endif
}
#endif

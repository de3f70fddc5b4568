#include "platform/mqtt/paho_library.h"

#include "platform/base/runtime.h"

namespace qm::mqtt::detail {

PahoLibrary::Lifecycle PahoLibrary::Lock() {
  if (auto* runtime = Runtime::TryCurrent()) return runtime->Get<PahoLibrary>().lifecycle_;
  return std::make_shared<std::mutex>();
}

}  // namespace qm::mqtt::detail

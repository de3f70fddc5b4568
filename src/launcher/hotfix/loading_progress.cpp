#include "launcher/hotfix/loading_progress.h"

#include <utility>

#include "platform/base/runtime.h"

namespace Builtin::Runtime {

void LoadingProgress::Install(Reporter reporter) {
  qm::Slot<LoadingProgress>().reporter_ = std::move(reporter);
}

void LoadingProgress::Show(const std::string& key, float fraction) {
  const auto& reporter = qm::Slot<LoadingProgress>().reporter_;
  if (reporter) reporter(key, std::nullopt, fraction);
}

void LoadingProgress::Show(const std::string& key, float argument, float fraction) {
  const auto& reporter = qm::Slot<LoadingProgress>().reporter_;
  if (reporter) reporter(key, argument, fraction);
}

}  // namespace Builtin::Runtime

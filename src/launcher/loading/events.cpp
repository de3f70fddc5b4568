/*
 * Refills one shared message for each send, so a listener that needs the values later must copy
 * them.
 */
#include "launcher/loading/events.h"

#include <utility>

namespace Builtin::Runtime::Events {

void UpdateProgress::Send(std::string tips, float progress) {
  const auto message = instance();
  message->tips = std::move(tips);
  message->progress = progress;
  message->Send();
}

}  // namespace Builtin::Runtime::Events

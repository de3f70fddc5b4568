#pragma once

// The loading screen's progress message: the start-up states send the line to show and the bar's
// target fraction, and the screen's `ProgressListener` takes them. Main thread only.

#include <memory>
#include <string>

#include "launcher/framework/event_message.h"

namespace Builtin::Runtime::Events {

class UpdateProgress : public Common::Framework::EventMessage<UpdateProgress> {
 public:
  std::string tips;
  float progress = 0;  // 0 to 1

  // Sets both fields of the shared instance and sends it at once: every listener has run when
  // this returns.
  static void Send(std::string tips, float progress);
  using EventMessage::Send;
};

}  // namespace Builtin::Runtime::Events

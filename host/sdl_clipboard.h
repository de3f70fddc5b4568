#pragma once

// The clipboard port over the system clipboard, while the host has a window. Main thread.

#include "platform/ui/clipboard.h"

namespace qm::host {

class SdlClipboard final : public ui::Clipboard {
 public:
  std::string Text() override;
  void SetText(std::string text) override;
};

}  // namespace qm::host

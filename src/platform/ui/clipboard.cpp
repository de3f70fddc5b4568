/*
 * Looks up the clipboard that the current runtime's port owns; callers only borrow it.
 */
#include "platform/ui/clipboard.h"

#include "platform/base/runtime.h"

namespace qm::ui {

Clipboard& Clipboard::Current() {
  return *Runtime::Current().Get<ClipboardPort>().clipboard;
}

}  // namespace qm::ui

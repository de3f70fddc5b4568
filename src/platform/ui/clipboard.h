#pragma once

// The clipboard port that input fields paste from. The host supplies the system's; the default
// keeps the text in memory. Main thread.

#include <memory>
#include <string>

namespace qm {
class Runtime;
}

namespace qm::ui {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string Text() { return text_; }
  virtual void SetText(std::string text) { text_ = std::move(text); }

  static Clipboard& Current();

 private:
  std::string text_;
};

// The runtime slot that holds the clipboard port.
struct ClipboardPort {
  std::unique_ptr<Clipboard> clipboard = std::make_unique<Clipboard>();
};

}  // namespace qm::ui

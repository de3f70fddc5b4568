#pragma once

// Removes its object after `d_time` seconds of game time, counted from the first `OnTaken` while
// nothing is pending; a negative time means never. The loading overlay carries it, and re-arms it
// with `CancelDestroy` and a new `OnTaken`. Main thread only.

#include "platform/engine/component.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

class AccountServiceAutoDestroy : public qm::engine::Component {
 public:
  static constexpr const char* kDestroyCall = "DoDestory";

  float d_time = 1;

  void OnTaken();
  void DoDestory();
  void CancelDestroy();

  void OnStart() override { OnTaken(); }
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI

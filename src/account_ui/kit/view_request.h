#pragma once

// A request that a control of an account view sends: one at a time, and its reply acts only for
// the opening that sent it.
//
// The control's view holds one `ViewRequest` for the control. `Send` starts the request unless
// the control's previous one still runs (a second press then does nothing, as the overlay does
// for the login buttons), and hands it the ticket of the opening that pressed. After each await
// the request checks the ticket (`opening.Check(what)`) before it touches the view, so that a
// reply that comes after the player left the view, or opened it again, is logged and dropped.
// The control stays busy until the request has ended, whatever opening is on screen by then.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/async/owner_scope.h"
#include "platform/async/task.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

class ViewRequest {
 public:
  // Makes the request for the opening that sends it; a coroutine taking its arguments by value.
  using Request = std::function<qm::Task<void>(qm::OwnerTicket opening)>;

  // Starts `request` for `opening`; false, and nothing sent, while the previous one runs or when
  // `opening` is no longer current. A failure of the request is logged by `what`.
  bool Send(qm::OwnerTicket opening, std::string what, const Request& request);
  // Between a `Send` and the end of its request.
  bool Running() const { return *running_; }

 private:
  std::shared_ptr<bool> running_ = std::make_shared<bool>(false);
};

}  // namespace Quillmarsh::Services::Accounts::Utils::UI

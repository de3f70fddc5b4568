/*
 * Starts a request and holds a busy flag until it ends or fails to start.
 */
#include "account_ui/kit/view_request.h"

namespace Quillmarsh::Services::Accounts::Utils::UI {

bool ViewRequest::Send(qm::OwnerTicket opening, std::string what, const Request& request) {
  if (*running_ || !opening.IsCurrent()) return false;
  *running_ = true;
  qm::Task<void> task;
  try {
    task = request(std::move(opening));
  } catch (...) {
    *running_ = false;
    throw;
  }
  // The callback shares ownership of the flag, so it may outlive this object.
  task.OnCompleted([running = running_] { *running = false; });
  task.Detach(std::move(what));
  return true;
}

}  // namespace Quillmarsh::Services::Accounts::Utils::UI

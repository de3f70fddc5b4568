/*
 * Tells live tickets from stale ones by a run counter. `Begin` and `End` both raise it, and a
 * ticket is current while its number still equals the counter. The scope owns the shared state and
 * tickets only watch it, so destroying the scope ends them too.
 */
#include "platform/async/owner_scope.h"

#include "platform/base/console.h"

namespace qm {

struct OwnerScope::Ticket::State {
  explicit State(std::string scopeName) : name(std::move(scopeName)) {}

  const std::string name;
  // Starts at 1 because 0 marks a default ticket, which is never current.
  std::atomic<std::uint64_t> run{1};
  std::atomic<bool> active{false};
};

OwnerScope::Ticket::Ticket(std::shared_ptr<const State> state, std::uint64_t run)
    : state_(std::move(state)), run_(run) {}

bool OwnerScope::Ticket::IsCurrent() const {
  const auto state = state_.lock();
  return state && run_ != 0 && state->run.load() == run_;
}

std::exception_ptr OwnerScope::Ticket::EndedError(std::string_view what) const {
  const auto state = state_.lock();
  const std::string scope = state ? state->name : std::string("runtime");
  return std::make_exception_ptr(
      OwnerEndedError(std::string(what) + " came for a " + scope + " that has ended"));
}

void OwnerScope::Ticket::Check(std::string_view what) const {
  if (IsCurrent()) return;
  const auto error = EndedError(what);
  try {
    // An `exception_ptr` has no readable message, so it is thrown here to get at `what()`.
    std::rethrow_exception(error);
  } catch (const OwnerEndedError& ended) {
    Log::Info(std::string(ended.what()) + " and is dropped");
  }
  std::rethrow_exception(error);
}

OwnerScope::OwnerScope(std::string name)
    : state_(std::make_shared<Ticket::State>(std::move(name))) {}

OwnerScope::Ticket OwnerScope::Begin() {
  // `fetch_add` returns the old number: a first `Begin` turns 1 into 2 and issues 2; the following
  // `End` makes it 3, so that ticket is stale.
  const auto run = state_->run.fetch_add(1) + 1;
  state_->active = true;
  return Ticket(state_, run);
}

void OwnerScope::End() {
  state_->run.fetch_add(1);
  state_->active = false;
}

OwnerScope::Ticket OwnerScope::Current() const {
  return Ticket(state_, state_->run.load());
}

bool OwnerScope::Active() const {
  return state_->active.load();
}

}  // namespace qm

#include "platform/base/runtime.h"

#include <cxxabi.h>

#include <atomic>
#include <cstring>

#include "platform/base/runtime_visit.h"
#include "platform/base/type_identity.h"

namespace qm {
namespace {

// The pointer to the current runtime, the one mutable global of the library, with what keeps
// visits from other threads safe against its end (runtime_visit.h). The pointer is read without
// the lock; it changes, the end begins and visits begin under it. A visit ends without the lock.
std::atomic<Runtime*> g_current{nullptr};
constinit std::mutex g_registration;
bool g_ending = false;  // guarded by g_registration
std::atomic<int> g_visits{0};
// The visits that the calling thread holds: an end on that thread does not wait for them.
thread_local int t_visits = 0;

std::string Demangle(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

Runtime::Runtime(Options options)
    : options_(std::move(options)), mainThread_(std::this_thread::get_id()) {
  Runtime* expected = nullptr;
  if (!g_current.compare_exchange_strong(expected, this)) {
    throw InvalidOperationError("a Runtime exists already; end it before making another");
  }
}

Runtime::~Runtime() {
  {
    std::lock_guard registration(g_registration);
    g_ending = true;
  }
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  // Reports under way on other threads end before anything of the runtime stops or goes; no new
  // one begins.
  for (int visits = g_visits.load(); visits > t_visits; visits = g_visits.load())
    g_visits.wait(visits);

  std::vector<std::function<void()>> stops;
  {
    std::lock_guard lock(mutex_);
    stops = stops_;
  }
  for (auto it = stops.rbegin(); it != stops.rend(); ++it)
    (*it)();

  // Destroy newest first. A destructor may still read older slots, so each goes while the
  // others stay reachable.
  for (;;) {
    std::shared_ptr<void> last;
    {
      std::lock_guard lock(mutex_);
      if (slots_.empty()) break;
      last = std::move(slots_.back().object);
      index_.erase(slots_.back().type);
      slots_.pop_back();
    }
    last.reset();
  }
  std::lock_guard registration(g_registration);
  g_current.store(nullptr);
  g_ending = false;
}

RuntimeVisit::RuntimeVisit() noexcept {
  std::lock_guard registration(g_registration);
  Runtime* current = g_current.load();
  if (current == nullptr || g_ending) return;
  g_visits.fetch_add(1);
  ++t_visits;
  runtime_ = current;
}

RuntimeVisit::~RuntimeVisit() {
  if (runtime_ == nullptr) return;
  --t_visits;
  // The last visit wakes an end that waits for it; the counter outlives every runtime.
  if (g_visits.fetch_sub(1) == 1) g_visits.notify_all();
}

Runtime& Runtime::Current() {
  if (auto* current = g_current.load()) return *current;
  throw MissingObjectError("no Runtime is running");
}

Runtime* Runtime::TryCurrent() noexcept {
  return g_current.load();
}

bool Runtime::Ending() const {
  std::lock_guard lock(mutex_);
  return ending_;
}

void Runtime::OnStop(std::function<void()> stop) {
  std::lock_guard lock(mutex_);
  stops_.push_back(std::move(stop));
}

bool Runtime::SlotKey::operator==(const SlotKey& other) const {
  return SameType(*type, *other.type);
}

void* Runtime::Find(const std::type_info& type) const {
  const auto it = index_.find(SlotKey{&type});
  return it == index_.end() ? nullptr : slots_[it->second].raw;
}

void Runtime::ThrowNoDefault(const std::type_info& type) {
  throw MissingObjectError("no " + Demangle(type) + " was supplied to the Runtime");
}

void Runtime::ThrowAlreadySet(const std::type_info& type) {
  throw InvalidOperationError("the Runtime's " + Demangle(type) + " is in use already");
}

}  // namespace qm

#include "platform/base/runtime.h"

#include <cxxabi.h>

#include <atomic>
#include <cstring>

#include "platform/base/type_identity.h"

namespace qm {
namespace {

// The pointer to the current runtime: the one mutable global of the library.
std::atomic<Runtime*> g_current{nullptr};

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
  std::vector<std::function<void()>> stops;
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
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
  g_current.store(nullptr);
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

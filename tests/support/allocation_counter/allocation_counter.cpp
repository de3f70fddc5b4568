/*
 * Replaces the global operator new and delete with versions over malloc and free. Each successful
 * or failed request adds one to an atomic counter while the armed flag is set.
 */
#include "support/allocation_counter/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  if (armed.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
  // for one byte.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

namespace qm::testing {

void AllocationCounter::Arm() {
  // Zeroed before arming, so no counted allocation is wiped.
  allocations = 0;
  armed = true;
}

long AllocationCounter::Disarm() {
  armed = false;
  return allocations.load();
}

}  // namespace qm::testing

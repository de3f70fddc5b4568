#pragma once

// Counts the heap allocations made through operator new while armed. Only an executable that
// links `qm_test_allocation_counter` has the counting operator new, so a test that counts
// allocations gets an executable of its own. Arm and read it on one thread; the count covers
// every thread's allocations.

namespace qm::testing {

class AllocationCounter {
 public:
  // Starts counting from zero.
  static void Arm();
  // Stops counting and returns how many allocations were made since `Arm`.
  static long Disarm();
};

}  // namespace qm::testing

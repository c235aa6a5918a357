#pragma once
// Counting the allocations of a benchmark's frames. A program linked with bench_support has
// every operator new and delete of the process replaced (malloc and free beneath); only the
// allocations of threads that asked to be counted are summed, so that a worker allocating
// beside the measured frames (the texture loader, the I/O queue) is not taken for the frame.
//
//   bench::countAllocationsOfThisThread();   // at the start, on the thread that runs frames
//   if (!bench::allocationCountingWorks()) { state.SkipWithError("..."); return; }
//   const long before = bench::allocations();
//   ... frames ...
//   state.counters["allocs_per_frame"] = double(bench::allocations() - before) / frames;

namespace bench {

/// From now on the calling thread's allocations count (for the rest of its life).
void countAllocationsOfThisThread();
/// The counted allocations so far. Any thread may read it.
long allocations();
/// Counts the calling thread and checks that an allocation of it is seen: false when the
/// program's operator new is not the counting one (a 0 per frame would then mean nothing).
bool allocationCountingWorks();

}  // namespace bench

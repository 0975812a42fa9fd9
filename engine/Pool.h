// Small-object storage for what the frame loop walks: nodes, actions, components and the
// scheduler's and the action manager's entries. Blocks of up to 1 KiB come in size classes of
// whole 64-byte cache lines, each class from its own slabs, so that the objects of one kind lie
// together and an object starts on a line of its own. A block freed on the main thread is reused
// first; blocks freed elsewhere come back at the main thread's next allocation of their class.
// Allocations off the main thread and larger ones go to the global heap. Freed blocks stay with
// their class for later objects. Builds under AddressSanitizer use the global heap throughout,
// so that every object keeps its checks.
#pragma once

#include <cstddef>

namespace engine {
namespace detail {

void* poolAllocate(size_t size);
void poolFree(void* p, size_t size);
// Whether p is a block of the pool (for tests).
bool poolOwns(const void* p);

// A base that gives a class (and every class derived from it) the pool's storage.
struct PoolAllocated {
    static void* operator new(size_t size) { return poolAllocate(size); }
    static void operator delete(void* p, size_t size) { poolFree(p, size); }
};

}  // namespace detail
}  // namespace engine

#include "engine/Pool.h"

#include <sys/mman.h>

#include <atomic>
#include <new>

#include "engine/Scheduler.h"

#if defined(__SANITIZE_ADDRESS__)
#define GH_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GH_POOL_OFF 1
#endif
#endif

namespace engine {
namespace detail {

#ifdef GH_POOL_OFF

void* poolAllocate(size_t size) {
    return ::operator new(size);
}
void poolFree(void* p, size_t) {
    ::operator delete(p);
}
bool poolOwns(const void*) {
    return false;
}

#else

namespace {

constexpr size_t kLine = 64;
constexpr size_t kClasses = 16;  // blocks of 64 to 1024 bytes
constexpr size_t kSlab = 64 * 1024;
// One reserved range of address space, taken slab by slab: whether a block is the pool's is then
// a comparison, and what is not taken costs no memory.
constexpr size_t kRange = sizeof(void*) >= 8 ? size_t(16) << 30 : size_t(256) << 20;

struct FreeBlock {
    FreeBlock* next;
};

// Zero-initialised and never destroyed: objects may be freed during static destruction.
struct Pool {
    std::atomic<char*> base;  // read by every thread that frees
    std::atomic<char*> end;
    char* next;  // first slab not yet taken
    bool failed;
    FreeBlock* free[kClasses];
    char* slabNext[kClasses];
    char* slabEnd[kClasses];
    std::atomic<FreeBlock*> remote[kClasses];  // freed off the main thread
};
Pool g_pool;

size_t classOf(size_t size) {
    return size == 0 ? 0 : (size - 1) / kLine;
}

bool reserve() {
    if (g_pool.base.load(std::memory_order_relaxed)) return true;
    if (g_pool.failed) return false;
    // Reserved without access, so that it counts against no commit limit; slabs are opened as taken.
    void* p = mmap(nullptr, kRange, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        g_pool.failed = true;
        return false;
    }
    g_pool.next = static_cast<char*>(p);
    g_pool.end.store(g_pool.next + kRange, std::memory_order_relaxed);
    g_pool.base.store(g_pool.next, std::memory_order_relaxed);
    return true;
}

}  // namespace

bool poolOwns(const void* p) {
    const char* c = static_cast<const char*>(p);
    const char* base = g_pool.base.load(std::memory_order_relaxed);
    return base && c >= base && c < g_pool.end.load(std::memory_order_relaxed);
}

void* poolAllocate(size_t size) {
    const size_t k = classOf(size);
    if (k >= kClasses || !isMainThread() || !reserve()) return ::operator new(size);
    if (FreeBlock* f = g_pool.free[k]) {
        g_pool.free[k] = f->next;
        return f;
    }
    if (FreeBlock* r = g_pool.remote[k].exchange(nullptr, std::memory_order_acquire)) {
        g_pool.free[k] = r->next;
        return r;
    }
    const size_t block = (k + 1) * kLine;
    if (g_pool.slabNext[k] + block > g_pool.slabEnd[k] || !g_pool.slabNext[k]) {
        if (g_pool.next + kSlab > g_pool.end.load(std::memory_order_relaxed) ||
            mprotect(g_pool.next, kSlab, PROT_READ | PROT_WRITE) != 0)
            return ::operator new(size);
        g_pool.slabNext[k] = g_pool.next;
        g_pool.slabEnd[k] = g_pool.next + kSlab;
        g_pool.next += kSlab;
    }
    void* p = g_pool.slabNext[k];
    g_pool.slabNext[k] += block;
    return p;
}

void poolFree(void* p, size_t size) {
    if (!p) return;
    if (!poolOwns(p)) {
        ::operator delete(p);
        return;
    }
    const size_t k = classOf(size);
    auto* f = static_cast<FreeBlock*>(p);
    if (isMainThread()) {
        f->next = g_pool.free[k];
        g_pool.free[k] = f;
        return;
    }
    FreeBlock* head = g_pool.remote[k].load(std::memory_order_relaxed);
    do {
        f->next = head;
    } while (!g_pool.remote[k].compare_exchange_weak(head, f, std::memory_order_release,
                                                     std::memory_order_relaxed));
}

#endif

}  // namespace detail
}  // namespace engine

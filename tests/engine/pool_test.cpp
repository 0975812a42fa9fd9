// The pool behind nodes, actions and the scheduler's entries: blocks of whole cache lines, reuse,
// and blocks that cross threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/Node.h"
#include "engine/Pool.h"

using namespace engine;
using engine::detail::poolAllocate;
using engine::detail::poolFree;
using engine::detail::poolOwns;

namespace {

bool poolOn() {
    void* p = poolAllocate(8);
    const bool on = poolOwns(p);
    poolFree(p, 8);
    return on;
}

}  // namespace

TEST(PoolTest, BlocksAreWholeLinesOfTheirClass) {
    if (!poolOn()) GTEST_SKIP() << "the pool is off in this build";
    struct Case {
        size_t size;
        bool pooled;
    };
    const Case cases[] = {{1, true},    {64, true},    {65, true},      {576, true},
                          {1024, true}, {1025, false}, {1 << 20, false}};
    for (const Case& c : cases) {
        std::vector<void*> blocks;
        for (int i = 0; i < 3; ++i) blocks.push_back(poolAllocate(c.size));
        for (void* p : blocks) {
            EXPECT_EQ(poolOwns(p), c.pooled) << c.size;
            if (c.pooled) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u) << c.size;
            }
        }
        if (c.pooled) {
            // blocks of one class do not overlap
            for (size_t i = 1; i < blocks.size(); ++i) {
                const auto a = reinterpret_cast<uintptr_t>(blocks[i - 1]),
                           b = reinterpret_cast<uintptr_t>(blocks[i]);
                EXPECT_GE(a > b ? a - b : b - a, (c.size + 63) / 64 * 64) << c.size;
            }
        }
        for (void* p : blocks) poolFree(p, c.size);
        // the last block freed is the next one given
        void* again = poolAllocate(c.size);
        if (c.pooled) {
            EXPECT_EQ(again, blocks.back()) << c.size;
        }
        poolFree(again, c.size);
    }
}

TEST(PoolTest, BlocksFreedOffTheMainThreadComeBack) {
    if (!poolOn()) GTEST_SKIP() << "the pool is off in this build";
    constexpr size_t kSize = 900;
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) blocks.push_back(poolAllocate(kSize));
    void* offThread = nullptr;
    std::thread([&] {
        for (void* p : blocks) poolFree(p, kSize);
        // off the main thread the global heap serves, and takes the block back
        offThread = poolAllocate(kSize);
    }).join();
    EXPECT_FALSE(poolOwns(offThread));
    poolFree(offThread, kSize);
    // every block freed on the other thread is given again
    std::vector<void*> again;
    std::vector<void*> found;
    for (int i = 0; i < 1000 && found.size() < blocks.size(); ++i) {
        void* p = poolAllocate(kSize);
        again.push_back(p);
        if (std::find(blocks.begin(), blocks.end(), p) != blocks.end()) found.push_back(p);
    }
    std::sort(blocks.begin(), blocks.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, blocks);
    for (void* p : again) poolFree(p, kSize);
}

TEST(PoolTest, ObjectsLiveInThePoolAndDieOnAnyThread) {
    if (!poolOn()) GTEST_SKIP() << "the pool is off in this build";
    struct Thing : Ref {
        char payload[200];
    };
    const long before = Ref::liveObjects();
    Node* n = Node::create();
    EXPECT_TRUE(poolOwns(n));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(n) % 64, 0u);
    AutoreleasePool::getInstance()->clear();

    Ref* made = new Thing();
    EXPECT_TRUE(poolOwns(made));
    Ref* other = nullptr;
    std::thread([&] {
        made->release();
        other = new Thing();  // made off the main thread: from the global heap
    }).join();
    EXPECT_FALSE(poolOwns(other));
    other->release();
    EXPECT_EQ(Ref::liveObjects(), before);
    // the block freed on the other thread serves a later object of its class
    std::vector<Ref*> later;
    while (later.size() < 1000 && (later.empty() || later.back() != made)) later.push_back(new Thing());
    EXPECT_EQ(later.back(), made);
    for (Ref* r : later) r->release();
}

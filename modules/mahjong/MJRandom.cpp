/*
 * Supplies the engine's random numbers and time, either from process-wide library calls behind
 * shared instances or from a generator whose private state makes a seeded run repeatable.
 */
#include "modules/mahjong/MJRandom.h"

#include <cstdlib>
#include <ctime>

long MJSystemRandom::Rand() {
    return ::lrand48();
}

void MJSystemRandom::Seed(long seed) {
    ::srand48(seed);
}

MJSystemRandom* MJSystemRandom::Instance() {
    static MJSystemRandom instance;
    return &instance;
}

long MJSystemClock::Now() {
    return static_cast<long>(::time(nullptr));
}

MJSystemClock* MJSystemClock::Instance() {
    static MJSystemClock instance;
    return &instance;
}

namespace {
const uint64_t kMask48 = (uint64_t(1) << 48) - 1;
const uint64_t kMul = 0x5DEECE66DULL;
const uint64_t kAdd = 0xB;
}  // namespace

long MJRand48::Rand() {
    m_state = (m_state * kMul + kAdd) & kMask48;
    // Keeps the top 31 of the 48 state bits.
    return static_cast<long>(m_state >> 17);
}

void MJRand48::Seed(long seed) {
    // Only the low 32 seed bits count; seed 1 gives state 0x1330E.
    m_state = ((static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 16) | 0x330E) & kMask48;
}

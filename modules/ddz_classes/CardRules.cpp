#include "modules/ddz_classes/CardRules.h"

#include <algorithm>

namespace {

constexpr int kMinValue = 3;
constexpr int kMaxValue = 17;
constexpr int kAce = 14;

int lowBit(uint32_t mask) {
    return __builtin_ctz(mask);
}
int highBit(uint32_t mask) {
    return 31 - __builtin_clz(mask);
}

// Non-empty and one unbroken run of bits.
bool contiguous(uint32_t mask) {
    if (mask == 0) return false;
    uint32_t shifted = mask >> lowBit(mask);
    return (shifted & (shifted + 1)) == 0;
}

SPaiType make(int type, int value, int count, int extra) {
    SPaiType t;
    t.type = type;
    t.value = value;
    t.count = count;
    t.extra = extra;
    return t;
}

// Per-value masks of a count table: bit v set when value v satisfies the condition.
struct Masks {
    uint32_t any = 0;    // held at least once
    uint32_t two = 0;    // at least twice
    uint32_t three = 0;  // at least three times
    uint32_t four = 0;   // at least four times
    uint32_t exactly2 = 0;
    uint32_t exactly3 = 0;
    uint32_t odd = 0;
};

Masks masksOf(const uint8_t* counts) {
    Masks m;
    for (int v = kMinValue; v <= kMaxValue; ++v) {
        unsigned c = counts[v];
        if (c == 0) continue;
        uint32_t bit = 1u << v;
        m.any |= bit;
        if (c >= 2) m.two |= bit;
        if (c >= 3) m.three |= bit;
        if (c >= 4) m.four |= bit;
        if (c == 2) m.exactly2 |= bit;
        if (c == 3) m.exactly3 |= bit;
        if (c & 1u) m.odd |= bit;
    }
    return m;
}

// A run of k triples t .. t+k-1 (k >= 2) placed as in the sorted list: the outer triples may
// have extra cards beside them, the inner ones are exact. The lowest run wins (the lowest
// position in the sorted list). With pairWings, every card outside the run must pair up.
bool findWingRun(const Masks& m, int k, bool pairWings, int* top) {
    for (int t = kMinValue; t + k - 1 <= kAce; ++t) {
        uint32_t run = ((1u << k) - 1) << t;
        if ((run & m.three) != run) continue;
        uint32_t inner = run & ~(1u << t) & ~(1u << (t + k - 1));
        if ((inner & ~m.exactly3) != 0) continue;
        // Outside cards pair up exactly when every outside count is even: the outer triples then
        // hold an odd number of cards, every other value an even one.
        if (pairWings && m.odd != run) continue;
        *top = t + k - 1;
        return true;
    }
    return false;
}

}  // namespace

void CardRules::sortValueCards(const std::vector<int>& codes, std::vector<int>& values) {
    values.reserve(values.size() + codes.size());
    for (int code : codes) values.push_back(CardUtils::getCardCaclPoint(code));
    std::sort(values.begin(), values.end());
}

bool CardRules::isShunzi(const std::vector<int>& values) {
    if (values.empty() || values.back() > kAce) return false;
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] != values[i - 1] + 1) return false;
    }
    return true;
}

SPaiType CardRules::checkCards(const std::vector<int>& values) {
    if (values.empty() || values.size() > 20) return SPaiType();
    uint8_t counts[kValueSlots] = {};
    for (int v : values) {
        if (v < kMinValue || v > kMaxValue) return SPaiType();
        ++counts[v];
    }
    return checkCounts(counts, static_cast<int>(values.size()));
}

SPaiType CardRules::checkCounts(const uint8_t* counts, int n) {
    if (n <= 0 || n > 20) return SPaiType();
    const Masks m = masksOf(counts);
    switch (n) {
        case 1:
            return make(kPaiSingle, lowBit(m.any), 1, 0);
        case 2:
            if (counts[16] == 1 && counts[17] == 1) return make(kPaiRocket, 16, 1, 0);
            if (m.two) return make(kPaiPair, lowBit(m.two), 1, 0);
            return SPaiType();
        case 3:
            if (m.three) return make(kPaiTriple, lowBit(m.three), 1, 0);
            return SPaiType();
        case 4:
            if (m.four) return make(kPaiBomb, lowBit(m.four), 1, 0);
            if (m.three) return make(kPaiTripleSingle, lowBit(m.three), 1, 1);
            return SPaiType();
        default:
            break;
    }
    // Straight: distinct consecutive values, at most up to the ace.
    if (n <= 12 && m.two == 0 && contiguous(m.any) && highBit(m.any) <= kAce) {
        return make(kPaiStraight, highBit(m.any), n, 0);
    }
    if (n == 5) {
        // A triple and a pair, or (in a substituted hand) five of one value.
        if (m.exactly3 && m.exactly2) return make(kPaiTriplePair, lowBit(m.exactly3), 1, 2);
        if (m.any == m.four && (m.any & (m.any - 1)) == 0) return make(kPaiTriplePair, lowBit(m.any), 1, 2);
        return SPaiType();
    }
    if (n % 2 == 0 && m.any == m.exactly2 && contiguous(m.any) && highBit(m.any) <= kAce) {
        return make(kPaiPairStraight, highBit(m.any), n / 2, 0);
    }
    if (n % 3 == 0 && n <= 18 && m.any == m.exactly3 && contiguous(m.any) && highBit(m.any) <= kAce) {
        return make(kPaiPlane, highBit(m.any), n / 3, 0);
    }
    int top = 0;
    if (n == 10 || n == 15 || n == 20) {
        if (findWingRun(m, n / 5, true, &top)) return make(kPaiPlaneWings, top, n / 5, 2);
    }
    if (n % 4 == 0 && n >= 8) {
        if (findWingRun(m, n / 4, false, &top)) return make(kPaiPlaneWings, top, n / 4, 1);
    }
    if (n == 6 && m.four) return make(kPaiFourSingles, lowBit(m.four), 1, 1);
    // Four and two pairs: every card besides the four pairs up, so no count is odd.
    if (n == 8 && m.four && m.odd == 0) return make(kPaiFourPairs, lowBit(m.four), 1, 2);
    return SPaiType();
}

SPaiType CardRules::getType(const std::vector<int>& codes) {
    if (codes.empty() || codes.size() > 20) return SPaiType();
    uint8_t counts[kValueSlots] = {};
    for (int code : codes) {
        int v = CardUtils::getCardCaclPoint(code);
        if (v < kMinValue || v > kMaxValue) return SPaiType();
        ++counts[v];
    }
    return checkCounts(counts, static_cast<int>(codes.size()));
}

bool CardRules::canChu(const std::vector<int>& codes) {
    return !codes.empty() && getType(codes).type != kPaiNone;
}

bool CardRules::canDayu(const std::vector<int>& previous, const std::vector<int>& mine) {
    if (previous.empty()) return true;
    if (mine.empty()) return false;
    return isBigType(getType(previous), getType(mine));
}

bool CardRules::isBigType(const SPaiType& previous, const SPaiType& mine) {
    if (mine.type == kPaiNone) return false;
    if (mine.type == kPaiRocket) return true;
    if (previous.type == kPaiRocket) return false;
    // A play that is no hand can still be answered by bombs.
    if (previous.type == kPaiNone) {
        return mine.type == kPaiSoftBomb || mine.type == kPaiBomb || mine.type == kPaiFourWild;
    }
    switch (mine.type) {
        case kPaiSingle:
        case kPaiPair:
        case kPaiTriple:
        case kPaiTripleSingle:
        case kPaiTriplePair:
        case kPaiFourSingles:
        case kPaiFourPairs:
            return previous.type == mine.type && mine.value > previous.value;
        case kPaiStraight:
        case kPaiPairStraight:
        case kPaiPlane:
            return previous.type == mine.type && previous.count == mine.count && mine.value > previous.value;
        case kPaiPlaneWings:
            return previous.type == mine.type && previous.count == mine.count &&
                   previous.extra == mine.extra && mine.value > previous.value;
        case kPaiSoftBomb:
            if (previous.type == kPaiSoftBomb) return mine.value >= previous.value;
            return previous.type < kPaiSoftBomb;
        case kPaiBomb:
            if (previous.type == kPaiBomb) return mine.value >= previous.value;
            return previous.type < kPaiBomb;
        case kPaiFourWild:
            return true;
        default:
            return false;
    }
}

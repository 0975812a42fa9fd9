#include "modules/ddz_classes/CardRules.h"

#include <algorithm>

namespace {

constexpr int kMinValue = 3;
constexpr int kMaxValue = 17;
constexpr int kAce = 14;

// Masks over packed counts carry one bit per value, bit 4 (v - 3) for value v.
constexpr uint64_t kNibbles = 0x0111111111111111ull;

int lowValue(uint64_t mask) {
    return __builtin_ctzll(mask) / 4 + kMinValue;
}
int highValue(uint64_t mask) {
    return (63 - __builtin_clzll(mask)) / 4 + kMinValue;
}
int valueCount(uint64_t mask) {
    return __builtin_popcountll(mask);
}
bool single(uint64_t mask) {
    return mask != 0 && (mask & (mask - 1)) == 0;
}

// k successive values from t.
uint64_t run(int t, int k) {
    return (((uint64_t{1} << (4 * k)) - 1) / 15) << (4 * (t - kMinValue));
}

// Non-empty and one unbroken run of values.
bool contiguous(uint64_t mask) {
    if (mask == 0) return false;
    int low = lowValue(mask);
    return mask == run(low, valueCount(mask));
}

SPaiType make(int type, int value, int count, int extra) {
    SPaiType t;
    t.type = type;
    t.value = value;
    t.count = count;
    t.extra = extra;
    return t;
}

// Which values are held how often.
struct Masks {
    uint64_t any;    // at least once
    uint64_t two;    // at least twice
    uint64_t three;  // at least three times
    uint64_t four;   // at least four times
    uint64_t exactly2;
    uint64_t exactly3;
    uint64_t odd;
};

Masks masksOf(uint64_t x) {
    Masks m;
    const uint64_t b1 = x >> 1, b2 = x >> 2, b3 = x >> 3;
    m.any = (x | b1 | b2 | b3) & kNibbles;
    m.two = (b1 | b2 | b3) & kNibbles;
    m.three = (b2 | b3 | (x & b1)) & kNibbles;
    m.four = (b2 | b3) & kNibbles;
    m.odd = x & kNibbles;
    m.exactly2 = m.two & ~m.three;
    m.exactly3 = m.three & ~m.four;
    return m;
}

// A run of k triples t .. t+k-1 (k >= 2) placed as in the sorted list: the outer triples may
// have extra cards beside them, the inner ones are exact. The lowest run wins (the lowest
// position in the sorted list). With pairWings, every card outside the run must pair up.
bool findWingRun(const Masks& m, int k, bool pairWings, int* top) {
    for (uint64_t starts = m.three; starts != 0; starts &= starts - 1) {
        const int t = lowValue(starts);
        if (t + k - 1 > kAce) break;
        const uint64_t r = run(t, k);
        if ((r & m.three) != r) continue;
        const uint64_t inner = r & ~run(t, 1) & ~run(t + k - 1, 1);
        if ((inner & ~m.exactly3) != 0) continue;
        // Outside cards pair up exactly when every outside count is even: the outer triples then
        // hold an odd number of cards, every other value an even one.
        if (pairWings && m.odd != r) continue;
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
    uint64_t packed = 0;
    for (int v = kMinValue; v <= kMaxValue; ++v) {
        // Sixteen or more of one value are never part of a hand of at most 20 cards.
        if (counts[v] > 15) return SPaiType();
        packed += counts[v] * packedUnit(v);
    }
    return checkPacked(packed, n);
}

SPaiType CardRules::checkPacked(uint64_t packed, int n) {
    if (n <= 0 || n > 20) return SPaiType();
    const Masks m = masksOf(packed);
    switch (n) {
        case 1:
            return make(kPaiSingle, lowValue(m.any), 1, 0);
        case 2:
            if ((packed >> (4 * (16 - kMinValue))) == 0x11) return make(kPaiRocket, 16, 1, 0);
            if (m.two) return make(kPaiPair, lowValue(m.two), 1, 0);
            return SPaiType();
        case 3:
            if (m.three) return make(kPaiTriple, lowValue(m.three), 1, 0);
            return SPaiType();
        case 4:
            if (m.four) return make(kPaiBomb, lowValue(m.four), 1, 0);
            if (m.three) return make(kPaiTripleSingle, lowValue(m.three), 1, 1);
            return SPaiType();
        default:
            break;
    }
    // Straight: distinct consecutive values, at most up to the ace.
    if (n <= 12 && m.two == 0 && contiguous(m.any) && highValue(m.any) <= kAce) {
        return make(kPaiStraight, highValue(m.any), n, 0);
    }
    if (n == 5) {
        // A triple and a pair, or (in a substituted hand) five of one value.
        if (m.exactly3 && m.exactly2) return make(kPaiTriplePair, lowValue(m.exactly3), 1, 2);
        if (single(m.any) && m.four) return make(kPaiTriplePair, lowValue(m.any), 1, 2);
        return SPaiType();
    }
    if (n % 2 == 0 && m.any == m.exactly2 && contiguous(m.any) && highValue(m.any) <= kAce) {
        return make(kPaiPairStraight, highValue(m.any), n / 2, 0);
    }
    if (n % 3 == 0 && n <= 18 && m.any == m.exactly3 && contiguous(m.any) && highValue(m.any) <= kAce) {
        return make(kPaiPlane, highValue(m.any), n / 3, 0);
    }
    int top = 0;
    if (n == 10 || n == 15 || n == 20) {
        if (findWingRun(m, n / 5, true, &top)) return make(kPaiPlaneWings, top, n / 5, 2);
    }
    if (n % 4 == 0 && n >= 8) {
        if (findWingRun(m, n / 4, false, &top)) return make(kPaiPlaneWings, top, n / 4, 1);
    }
    if (n == 6 && m.four) return make(kPaiFourSingles, lowValue(m.four), 1, 1);
    // Four and two pairs: every card besides the four pairs up, so no count is odd.
    if (n == 8 && m.four && m.odd == 0) return make(kPaiFourPairs, lowValue(m.four), 1, 2);
    return SPaiType();
}

SPaiType CardRules::getType(const std::vector<int>& codes) {
    if (codes.empty() || codes.size() > 20) return SPaiType();
    // Fewer than sixteen codes cannot hold sixteen of one value: count in place. A code outside
    // 1-54 names no card: the selection is no hand.
    if (codes.size() < 16) {
        uint64_t packed = 0;
        for (int code : codes) {
            const uint64_t unit = packedUnitOfCode(code);
            if (unit == 0) return SPaiType();
            packed += unit;
        }
        return checkPacked(packed, static_cast<int>(codes.size()));
    }
    uint8_t counts[kValueSlots] = {};
    for (int code : codes) {
        const int v = CardUtils::value(code);
        if (v == 0) return SPaiType();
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

/*
 * Decides what a set of cards counts as when some are wild, and whether it beats another play.
 * getType splits off the wild cards, and substitute then tries ranks for them and keeps the
 * strongest reading or favours a wanted type. Beating a play is a separate search, which ends at
 * the first reading that does. The searches work on packed counts per value, to which a substitute
 * adds one unit.
 */
#include "modules/ddz_classes/LaiziCardRules.h"

#include <cstring>

namespace {

constexpr int kRanks = 13;

// Value of a substitute rank code (1 ace, 2 two, 3 to 13 three to king).
constexpr int subValue(int rank) {
    return rank == 1 ? 14 : rank == 2 ? 15 : rank;
}

// No reading exists for these sizes, whatever the substitutes.
bool noHandSize(int n) {
    return n <= 0 || n > 20 || n == 13 || n == 17 || n == 19;
}

SPaiType softened(SPaiType t) {
    if (t.type == kPaiBomb) t.type = kPaiSoftBomb;
    return t;
}

// Packed count unit of each substitute rank.
struct RankUnits {
    uint64_t unit[kRanks + 1] = {};
    constexpr RankUnits() {
        for (int r = 1; r <= kRanks; ++r) unit[r] = CardRules::packedUnit(subValue(r));
    }
};
constexpr RankUnits kRankUnits;

// Packed counts of natural cards; false when a code has no card value, or a value is held so
// often that wild cards could overflow its count (never a hand of at most 20 cards).
bool packValues(const uint8_t* counts, uint64_t* packed) {
    *packed = 0;
    for (int v = 3; v <= 17; ++v) {
        // With at most 11 natural cards of a value, four wild cards bring it to 15 at most.
        if (counts[v] > 15 - LaiziCardRules::kMaxWild) return false;
        *packed += counts[v] * CardRules::packedUnit(v);
    }
    return true;
}

bool packCodes(const std::vector<int>& codes, uint64_t* packed) {
    uint8_t counts[CardRules::kValueSlots] = {};
    for (int code : codes) {
        int v = CardUtils::getCardCaclPoint(code);
        if (v < 3 || v > 17) return false;
        // Stops at 255, since wrapping round to 0 would let an oversized pile pass the limit in
        // packValues.
        if (counts[v] < 255) ++counts[v];
    }
    return packValues(counts, packed);
}

// Non-decreasing substitutes: every multiset once, in the order of the lexicographic search, so
// the first multiset reaching the best reading is the one whose sorted form the search keeps.
struct BestSearch {
    int n;
    int wilds;
    int ranks[LaiziCardRules::kMaxWild];
    int bestRanks[LaiziCardRules::kMaxWild];
    SPaiType best;
    bool found = false;

    // Each level picks a rank for one wild card, not below the one before, and adds its unit to
    // the counts; the last level reads the complete hand. Four wild cards take 1820 readings this
    // way instead of 28561.
    void run(int depth, int from, uint64_t packed) {
        if (depth >= LaiziCardRules::kMaxWild) return;
        for (int r = from; r <= kRanks; ++r) {
            const uint64_t with = packed + kRankUnits.unit[r];
            ranks[depth] = r;
            if (depth + 1 < wilds) {
                run(depth + 1, r, with);
                continue;
            }
            SPaiType t = softened(CardRules::checkPacked(with, n));
            // Only a strictly better reading replaces best, so the first of equal ones stays.
            if (t.type > best.type || (t.type == best.type && t.value > best.value)) {
                best = t;
                found = true;
                std::memcpy(bestRanks, ranks, sizeof(ranks));
            }
        }
    }
};

// Every assignment in lexicographic order (first wild card outermost), for a wanted type.
struct WantedSearch {
    int n;
    int wilds;
    int wanted;
    int ranks[LaiziCardRules::kMaxWild];
    int bestRanks[LaiziCardRules::kMaxWild];
    SPaiType best;
    bool found = false;

    // isOverType lets a later reading of the wanted type replace a higher one, so the result
    // depends on the order of visits, and assignments that only reorder the same ranks cannot be
    // skipped.
    void run(int depth, uint64_t packed) {
        if (depth >= LaiziCardRules::kMaxWild) return;
        for (int r = 1; r <= kRanks; ++r) {
            const uint64_t with = packed + kRankUnits.unit[r];
            ranks[depth] = r;
            if (depth + 1 < wilds) {
                run(depth + 1, with);
                continue;
            }
            SPaiType t = softened(CardRules::checkPacked(with, n));
            if (LaiziCardRules::isOverType(best, t, wanted)) {
                best = t;
                found = true;
                std::memcpy(bestRanks, ranks, sizeof(ranks));
            }
        }
    }
};

// Asks only whether some reading beats previous, so it keeps no ranks and visits each multiset at
// most once. wilds must be at least 1, because the last level adds a card without checking.
struct BeatSearch {
    int n;
    int wilds;
    const SPaiType* previous;

    bool run(int depth, int from, uint64_t packed) const {
        for (int r = from; r <= kRanks; ++r) {
            const uint64_t with = packed + kRankUnits.unit[r];
            const bool beats = depth + 1 < wilds ? run(depth + 1, r, with)
                                                 : CardRules::isBigType(
                                                       *previous, softened(CardRules::checkPacked(with, n)));
            if (beats) return true;
        }
        return false;
    }
};

// Reads natural cards together with 1 to kMaxWild wild ones; a negative wanted favours no type.
// When nothing can be read, trueCards is left as it was and the reading returned is an empty one.
SPaiType substitute(const std::vector<int>& normal, int wilds, std::vector<int>& trueCards, int wanted) {
    const int n = static_cast<int>(normal.size()) + wilds;
    uint64_t packed = 0;
    if (wilds < 1 || wilds > LaiziCardRules::kMaxWild || !packCodes(normal, &packed)) return SPaiType();
    SPaiType best;
    int bestRanks[LaiziCardRules::kMaxWild] = {};
    bool found = false;
    if (wanted < 0) {
        if (noHandSize(n)) return SPaiType();
        BestSearch s{n, wilds, {}, {}, SPaiType()};
        s.run(0, 1, packed);
        best = s.best;
        found = s.found;
        std::memcpy(bestRanks, s.bestRanks, sizeof(bestRanks));
    } else {
        WantedSearch s{n, wilds, wanted, {}, {}, SPaiType()};
        s.run(0, packed);
        best = s.best;
        found = s.found;
        std::memcpy(bestRanks, s.bestRanks, sizeof(bestRanks));
    }
    if (found) {
        // The substitutes follow the natural cards, each with its own suit index, so no two of
        // them share a code.
        trueCards = normal;
        for (int i = 0; i < wilds; ++i)
            trueCards.push_back(LaiziCardRules::caclTrueCard(subValue(bestRanks[i]), i));
    }
    return best;
}

}  // namespace

int LaiziCardRules::caclValue(int code) {
    return CardUtils::getCardCaclPoint(code);
}

// Ace (14) and two (15) sit at the start of a suit's 13 codes: value 14 with suit index 2 gives
// 27, while value 10 with index 1 gives 23. Jokers ignore the suit index.
int LaiziCardRules::caclTrueCard(int value, int suitIndex) {
    if (value == 17) return CardUtils::kBigJoker;
    if (value == 16) return CardUtils::kSmallJoker;
    if (value <= 13) return value + 13 * suitIndex;
    return value - 13 + 13 * suitIndex;
}

int LaiziCardRules::wildValue(int wildCode) {
    // Jokers are never wild.
    if (wildCode <= 0 || wildCode >= CardUtils::kSmallJoker) return 0;
    return caclValue(wildCode);
}

// Natural cards are appended in their order, so normal should come in empty; wildCount starts
// afresh.
void LaiziCardRules::splitLaiziAndNormal(const std::vector<int>& cards, int wildCode,
                                         std::vector<int>& normal, int& wildCount) {
    const int wild = wildValue(wildCode);
    wildCount = 0;
    for (int code : cards) {
        if (isWild(code, wild)) {
            ++wildCount;
        } else {
            normal.push_back(code);
        }
    }
}

// A reading of the wanted type wins even against a higher best. Otherwise the type decides, then
// the value, and a tie keeps best.
bool LaiziCardRules::isOverType(const SPaiType& best, const SPaiType& candidate, int wanted) {
    if (wanted >= 0 && candidate.type == wanted) return true;
    return candidate.type > best.type || (candidate.type == best.type && candidate.value > best.value);
}

SPaiType LaiziCardRules::laizi1(const std::vector<int>& normal, std::vector<int>& trueCards, int wanted) {
    return substitute(normal, 1, trueCards, wanted);
}
SPaiType LaiziCardRules::laizi2(const std::vector<int>& normal, std::vector<int>& trueCards, int wanted) {
    return substitute(normal, 2, trueCards, wanted);
}
SPaiType LaiziCardRules::laizi3(const std::vector<int>& normal, std::vector<int>& trueCards, int wanted) {
    return substitute(normal, 3, trueCards, wanted);
}
SPaiType LaiziCardRules::laizi4(const std::vector<int>& normal, std::vector<int>& trueCards, int wanted) {
    return substitute(normal, 4, trueCards, wanted);
}

// Four wild cards get a type of their own instead of the bomb type. A count outside 1 to kMaxWild,
// or no wild value, gives an empty reading.
SPaiType LaiziCardRules::wildOnlyReading(int wilds, int wildValue) {
    static const int kTypes[] = {kPaiNone, kPaiSingle, kPaiPair, kPaiTriple, kPaiFourWild};
    SPaiType t;
    if (wilds < 1 || wilds > kMaxWild || wildValue <= 0) return t;
    t.type = kTypes[wilds];
    t.value = wildValue;
    t.count = 1;
    return t;
}

void LaiziCardRules::getType(const std::vector<int>& cards, int wildCode, SPaiType& out,
                             std::vector<int>& trueCards, int wanted) {
    out = SPaiType();
    // cards must be a different vector from trueCards, which is emptied before cards is read.
    trueCards.clear();
    // a code outside 1-54 names no card: the selection is no hand
    for (int code : cards)
        if (!CardUtils::isValidCode(code)) return;
    std::vector<int> normal;
    normal.reserve(cards.size());
    int wilds = 0;
    splitLaiziAndNormal(cards, wildCode, normal, wilds);
    if (!normal.empty()) {
        if (wilds == 0) {
            out = CardRules::getType(normal);
            trueCards = cards;
        } else if (wilds <= kMaxWild) {
            out = substitute(normal, wilds, trueCards, wanted);
        }
        return;
    }
    if (wilds < 1 || wilds > kMaxWild) return;
    const int wild = wildValue(wildCode);
    out = wildOnlyReading(wilds, wild);
    if (wilds == 1) {
        trueCards.push_back(wildCode);
    } else {
        // Suit indexes are numbered afresh: three wild cards of value 5 give the codes 5, 18 and
        // 31, whatever their own suits were.
        for (int i = 0; i < wilds; ++i) trueCards.push_back(caclTrueCard(wild, i));
    }
}

bool LaiziCardRules::canChu(const std::vector<int>& cards, int wildCode) {
    if (cards.empty()) return false;
    SPaiType t;
    std::vector<int> trueCards;
    getType(cards, wildCode, t, trueCards, -1);
    return t.type != kPaiNone;
}

// naturalCounts is indexed by card value. Wild cards take other ranks only next to a natural card:
// three of them with value 7 read as a triple of 7 and nothing else.
bool LaiziCardRules::anyReadingBeats(const SPaiType& previous, const uint8_t* naturalCounts, int naturals,
                                     int wilds, int wildValue) {
    if (wilds == 0) return CardRules::isBigType(previous, CardRules::checkCounts(naturalCounts, naturals));
    if (naturals == 0) return CardRules::isBigType(previous, wildOnlyReading(wilds, wildValue));
    const int n = naturals + wilds;
    uint64_t packed = 0;
    // These tests keep BeatSearch within its limits, and sizes that have no reading end here
    // without a search.
    if (wilds > kMaxWild || noHandSize(n) || !packValues(naturalCounts, &packed)) return false;
    const BeatSearch s{n, wilds, &previous};
    return s.run(0, 1, packed);
}

// An empty previous can be followed by anything, even by no cards. The previous play is held to
// its strongest reading, while mine may use whichever reading beats it.
bool LaiziCardRules::canDayu(const std::vector<int>& previous, const std::vector<int>& mine, int wildCode) {
    if (previous.empty()) return true;
    if (mine.empty()) return false;
    SPaiType target;
    std::vector<int> trueCards;
    getType(previous, wildCode, target, trueCards, -1);
    const int wild = wildValue(wildCode);
    uint8_t counts[CardRules::kValueSlots] = {};
    int naturals = 0;
    int wilds = 0;
    for (int code : mine) {
        if (isWild(code, wild)) {
            ++wilds;
            continue;
        }
        if (!CardUtils::isValidCode(code)) return false;
        int v = CardUtils::getCardCaclPoint(code);
        ++counts[v];
        ++naturals;
    }
    return anyReadingBeats(target, counts, naturals, wilds, wild);
}

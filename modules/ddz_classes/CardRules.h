// Classic Doudizhu hand classification and comparison.
#pragma once

#include <cstdint>
#include <vector>

#include "modules/ddz_classes/CardUtils.h"

// Hand types of SPaiType::type.
enum PaiTypeId : int {
    kPaiNone = 0,
    kPaiSingle = 1,
    kPaiPair = 2,
    kPaiStraight = 3,
    kPaiPairStraight = 4,
    kPaiTriple = 5,
    kPaiTripleSingle = 6,
    kPaiTriplePair = 7,
    kPaiPlane = 8,
    kPaiPlaneWings = 9,  // extra 1 single wings, 2 pair wings
    kPaiFourSingles = 10,
    kPaiFourPairs = 11,
    kPaiSoftBomb = 12,  // wild-card table only
    kPaiBomb = 13,
    kPaiFourWild = 14,  // wild-card table only
    kPaiRocket = 15,
};

// A classification; type 0 (not a hand) has all fields 0.
struct SPaiType {
    int type = 0;
    int value = 0;
    int count = 0;
    int extra = 0;

    bool operator==(const SPaiType& o) const {
        return type == o.type && value == o.value && count == o.count && extra == o.extra;
    }
    bool operator!=(const SPaiType& o) const { return !(*this == o); }
};

class CardRules {
  public:
    // Number of cards of each value, indexed by value (3 to 17; other entries stay 0).
    static constexpr int kValueSlots = 18;

    // Appends the value of each code to values, then sorts values ascending.
    static void sortValueCards(const std::vector<int>& codes, std::vector<int>& values);
    // A sorted, non-empty list of consecutive values ending at most at an ace.
    static bool isShunzi(const std::vector<int>& values);
    // Classifies a sorted value list.
    static SPaiType checkCards(const std::vector<int>& values);
    // The same classification from the count of each value (n cards in all).
    static SPaiType checkCounts(const uint8_t* counts, int n);
    // Counts packed four bits per value: value v (3 to 17) counts in units of packedUnit(v); no
    // count above 15.
    static constexpr uint64_t packedUnit(int value) { return uint64_t{1} << (4 * (value - 3)); }
    static SPaiType checkPacked(uint64_t packed, int n);
    // The packed unit of a card code's value; 0 for a code that names no card.
    static uint64_t packedUnitOfCode(int code) {
        return cardtables::kUnits[static_cast<unsigned>(code) <= static_cast<unsigned>(CardUtils::kBigJoker)
                                      ? code
                                      : 0];
    }
    static SPaiType getType(const std::vector<int>& codes);
    // The selection may open a trick.
    static bool canChu(const std::vector<int>& codes);
    // mine may answer previous (anything answers an empty previous play).
    static bool canDayu(const std::vector<int>& previous, const std::vector<int>& mine);
    // The classification mine beats previous.
    static bool isBigType(const SPaiType& previous, const SPaiType& mine);

    // Ascending by value (hint engines).
    static bool comparisonxiaoyu(const SCard& a, const SCard& b) { return a.value < b.value; }
    // Descending by value (shown hands).
    static bool comparison(const SCard& a, const SCard& b) { return a.value > b.value; }
};

// Doudizhu card codes and values.
//
// A card code is 1 to 54: 1 to 52 are suit (code - 1) / 13 + 1 and rank code mod 13 (0 read as
// king, 1 ace, 2 two), 53 the small joker, 54 the big joker. 0 marks an empty hand slot.
// A card's value (3 to 17) orders it: 3 to queen as themselves, king 13, ace 14, two 15,
// small joker 16, big joker 17.
#pragma once

#include <vector>

// The hint engine's card.
struct SCard {
    int value = 0;
    int slot = 0;
    int code = 0;
};

class CardUtils {
  public:
    static constexpr int kSmallJoker = 53;
    static constexpr int kBigJoker = 54;
    static constexpr int kHandSlots = 20;

    static bool contain(const std::vector<int>& cards, int x);
    // Strength of a card code (3 to 17).
    static int getCardCaclPoint(int code);
    // Number used in the per-card voice names: the value, except ace 1, two 2, jokers 14 and 15.
    static int getCardEffectPoint(int code);
    // Whether a code names a card (1 to 54).
    static bool isValidCode(int code) { return code >= 1 && code <= kBigJoker; }
};

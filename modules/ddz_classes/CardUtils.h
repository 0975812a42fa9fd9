// Doudizhu card codes and values.
//
// A card code is 1 to 54: 1 to 52 are suit (code - 1) / 13 + 1 and rank code mod 13 (0 read as
// king, 1 ace, 2 two), 53 the small joker, 54 the big joker. 0 marks an empty hand slot.
// A card's value (3 to 17) orders it: 3 to queen as themselves, king 13, ace 14, two 15,
// small joker 16, big joker 17.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace cardtables {

// Value of every card code 0 to 54; 0 for the code 0, which names no card.
constexpr std::array<uint8_t, 55> values() {
    std::array<uint8_t, 55> of = {};
    for (int code = 1; code <= 54; ++code) {
        int v = code % 13;
        if (code == 54) {
            v = 17;
        } else if (code == 53) {
            v = 16;
        } else if (v < 3) {
            v += 13;  // king 13, ace 14, two 15
        }
        of[code] = static_cast<uint8_t>(v);
    }
    return of;
}
inline constexpr std::array<uint8_t, 55> kValues = values();

// A card code's value counted four bits per value (value v at bit 4 (v - 3)); 0 for the code 0.
constexpr std::array<uint64_t, 55> units() {
    std::array<uint64_t, 55> of = {};
    for (int code = 1; code <= 54; ++code) of[code] = uint64_t{1} << (4 * (kValues[code] - 3));
    return of;
}
inline constexpr std::array<uint64_t, 55> kUnits = units();

}  // namespace cardtables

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
    // Value of a card code, 0 for a code that names no card.
    static int value(int code) {
        return static_cast<unsigned>(code) <= static_cast<unsigned>(kBigJoker) ? cardtables::kValues[code]
                                                                               : 0;
    }
    // Whether a code names a card (1 to 54).
    static bool isValidCode(int code) { return code >= 1 && code <= kBigJoker; }
};

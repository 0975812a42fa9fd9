// Per-suit lookup of the win rules: the counts of one suit's nine values are the key.
#pragma once

#include <cstdint>
#include <vector>

#include "modules/mahjong/MJDefine.h"

// What the win rules need to know of one suit list.
struct MJSuitShape {
    BYTE n;        // tiles in the list
    BYTE normal;   // sets and at most a pair: 0 no, 1 sets only, 2 sets and one pair
    BYTE pair;     // value 1-9 of the pair the standard decomposition finds, 0 none
    BYTE peng;     // pongs and at most a pair: 0 no, 1 pongs only, 2 pongs and one pair
    BYTE dui;      // 1 when every kind is held 2 or 4 times
    BYTE gen;      // kinds held four times
    BYTE yaojiu;   // terminal sets (111, 999, 123, 789, pair 11 or 99): 0 no, 1, 2
    BYTE has456;   // some tile of value 4, 5 or 6
    BYTE only258;  // every tile of value 2, 5 or 8 (1 when empty)
};

class MJSuitTable {
  public:
    static const MJSuitTable& Get();

    static const uint32_t kPow5[9];
    static const uint32_t kKeyCount = 1953125;  // 5^9

    static uint32_t Key(const BYTE counts[9]);
    // The counts three bits each, value 1 lowest.
    static uint32_t Packed(const BYTE counts[9]);

    // Shape of a suit from its counts (each 0-4) and their key.
    MJSuitShape Shape(const BYTE counts[9], uint32_t key) const;
    // The same from the key, the packed counts and the tile count.
    MJSuitShape Shape(uint32_t key, uint32_t packed, int n) const;

    // True when the counts of that key split into sets and at most one pair.
    bool IsStandard(uint32_t key) const { return m_entries[key] & 1; }

  private:
    MJSuitTable();
    std::vector<uint8_t> m_entries;
};

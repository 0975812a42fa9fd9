/*
 * Answers win-rule questions about one suit from a table with a byte for each possible set of nine
 * counts. The counts, each 0 to 4, are read as a base-5 number that indexes the table. The
 * constructor fills it once by building the valid combinations with MarkSets and then storing the
 * pair that Decompose picks. Shape joins such an entry with facts worked out by bit operations on
 * the counts packed three bits each.
 */
#include "modules/mahjong/MJSuitTable.h"

namespace {

// An entry keeps these flags in its low bits and the pair's value, 1 to 9, in the high four bits.
// IsStandard tests bit 0 directly, so kNormal must stay 1.
const uint8_t kNormal = 1;
const uint8_t kYaoJiu = 2;

// The standard decomposition in the order the list rules try it (triplet, pair, run on the
// lowest tile). Returns 0, 1 or 2 and the pair's 0-based value (-1 none).
int Decompose(BYTE* c, int n, int& pair) {
    // The counts in c are changed during the search and put back before each return. Counts 3,1,1
    // (tiles 1,1,1,2,3) first try the triplet, which leaves 2 and 3 and fails; then the pair of 1s
    // leaves the run 1-2-3, so the result is 2 with pair 0.
    pair = -1;
    if (n == 0) return 1;
    if (n == 1) return 0;
    int x = 0;
    while (c[x] == 0) ++x;
    if (n == 2) {
        if (c[x] == 2) {
            pair = x;
            return 2;
        }
        return 0;
    }
    int p = -1;
    if (c[x] >= 3) {
        c[x] -= 3;
        int r = Decompose(c, n - 3, p);
        c[x] += 3;
        if (r) {
            pair = p;
            return r;
        }
    }
    if (c[x] >= 2) {
        c[x] -= 2;
        int r = Decompose(c, n - 2, p);
        c[x] += 2;
        // Only a remainder made of sets alone will do here, since a result of 2 would mean a
        // second pair.
        if (r == 1) {
            pair = x;
            return 2;
        }
    }
    // Value index 6 is the last that can start a run (7-8-9); the test also keeps x + 2 inside the
    // array.
    if (x <= 6 && c[x + 1] && c[x + 2]) {
        --c[x];
        --c[x + 1];
        --c[x + 2];
        int r = Decompose(c, n - 3, p);
        ++c[x];
        ++c[x + 1];
        ++c[x + 2];
        if (r) {
            pair = p;
            return r;
        }
    }
    return 0;
}

struct SetDef {
    int v[3];
};

// Marks every count vector made of up to four sets from `sets` plus at most one pair.
void MarkSets(std::vector<uint8_t>& entries, const std::vector<SetDef>& sets, const std::vector<int>& pairs,
              uint8_t bit, BYTE* counts, int first, int depth, std::vector<uint32_t>* pairKeys) {
    // Index -1 stands for no pair. The key is marked at each depth, so hands of zero to four sets
    // are covered, the empty one included.
    for (int withPair = -1; withPair < static_cast<int>(pairs.size()); ++withPair) {
        int pv = withPair < 0 ? -1 : pairs[withPair];
        if (pv >= 0) {
            if (counts[pv] + 2 > 4) continue;
            counts[pv] += 2;
        }
        uint32_t key = MJSuitTable::Key(counts);
        entries[key] |= bit;
        if (pv >= 0) {
            if (pairKeys) pairKeys->push_back(key);
            counts[pv] -= 2;
        }
    }
    if (depth == 4) return;
    // Starting at `first` builds each choice of sets in one order only, while passing s on lets
    // the same set repeat, as in 123 123.
    for (int s = first; s < static_cast<int>(sets.size()); ++s) {
        const SetDef& d = sets[s];
        counts[d.v[0]]++;
        counts[d.v[1]]++;
        counts[d.v[2]]++;
        // More than four copies cannot exist, and a count of 5 would spill into the next base-5
        // digit of the key.
        if (counts[d.v[0]] <= 4 && counts[d.v[1]] <= 4 && counts[d.v[2]] <= 4)
            MarkSets(entries, sets, pairs, bit, counts, s, depth + 1, pairKeys);
        counts[d.v[0]]--;
        counts[d.v[1]]--;
        counts[d.v[2]]--;
    }
}

const uint32_t kBit0 = 0111111111;  // lowest bit of each 3-bit field
const uint32_t kBit1 = kBit0 << 1;
const uint32_t kBit2 = kBit0 << 2;
// The fields of values 4, 5 and 6 are neighbours, starting at bit 9.
const uint32_t kField456 = 0777u << 9;
const uint32_t kField258 = (7u << 3) | (7u << 12) | (7u << 21);

int BitCount(uint32_t x) {
    int n = 0;
    for (; x; x &= x - 1) ++n;
    return n;
}

// The fields that follow from the counts alone.
void FillCountShape(uint32_t packed, int n, MJSuitShape& s) {
    // Splits the counts into bit planes of weight 1, 2 and 4, so one operation tests the nine
    // values together. A count of 3 sets b0 and b1; a count of 4 sets b2 alone.
    uint32_t b0 = packed & kBit0, b1 = (packed & kBit1) >> 1, b2 = (packed & kBit2) >> 2;
    s.n = static_cast<BYTE>(n);
    s.gen = static_cast<BYTE>(BitCount(b2));
    s.has456 = (packed & kField456) != 0;
    s.only258 = (packed & ~kField258) == 0;
    // No odd count is present, which also holds for an empty list.
    s.dui = b0 == 0;
    // Pongs and at most one pair: no count of 1 or 4, at most one count of 2.
    int twos = BitCount(b1 & ~b0);
    // For 222 333 55 the counts are 3, 3 and 2, so twos is 1 and peng becomes 2.
    bool pengOk = !b2 && !(b0 & ~b1) && twos <= 1;
    s.peng = pengOk ? static_cast<BYTE>(1 + twos) : 0;
}

}  // namespace

const uint32_t MJSuitTable::kPow5[9] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625};

uint32_t MJSuitTable::Key(const BYTE counts[9]) {
    uint32_t key = 0;
    // One tile of value 1 and two of value 2 give 1 + 2 × 5 = 11.
    for (int v = 0; v < 9; ++v) key += counts[v] * kPow5[v];
    return key;
}

const MJSuitTable& MJSuitTable::Get() {
    // Built on the first call, which therefore carries the cost of filling the table.
    static const MJSuitTable table;
    return table;
}

MJSuitTable::MJSuitTable() : m_entries(kKeyCount, 0) {
    std::vector<SetDef> sets;
    for (int v = 0; v < 9; ++v) sets.push_back({{v, v, v}});
    for (int v = 0; v < 7; ++v) sets.push_back({{v, v + 1, v + 2}});
    std::vector<int> pairs;
    for (int v = 0; v < 9; ++v) pairs.push_back(v);
    BYTE counts[9] = {0};
    std::vector<uint32_t> pairKeys;
    MarkSets(m_entries, sets, pairs, kNormal, counts, 0, 0, &pairKeys);

    std::vector<SetDef> terminalSets = {{{0, 0, 0}}, {{8, 8, 8}}, {{0, 1, 2}}, {{6, 7, 8}}};
    std::vector<int> terminalPairs = {0, 8};
    MarkSets(m_entries, terminalSets, terminalPairs, kYaoJiu, counts, 0, 0, nullptr);

    // The pair the list rules report, for every standard shape that has one.
    for (uint32_t key : pairKeys) {
        // Different sets can add up to the same counts, so a key may be listed more than once.
        if (m_entries[key] >> 4) continue;
        BYTE c[9];
        uint32_t k = key;
        int n = 0;
        // Undoes Key digit by digit: 11 gives one tile of value 1 and two of value 2.
        for (int v = 0; v < 9; ++v) {
            c[v] = static_cast<BYTE>(k % 5);
            k /= 5;
            n += c[v];
        }
        int pair = -1;
        // Where several pairs are possible, the search order of Decompose decides which one is
        // stored.
        Decompose(c, n, pair);
        if (pair >= 0) m_entries[key] |= static_cast<uint8_t>((pair + 1) << 4);
    }
}

uint32_t MJSuitTable::Packed(const BYTE counts[9]) {
    uint32_t packed = 0;
    for (int v = 0; v < 9; ++v) packed |= static_cast<uint32_t>(counts[v]) << (3 * v);
    return packed;
}

MJSuitShape MJSuitTable::Shape(const BYTE counts[9], uint32_t key) const {
    int n = 0;
    for (int v = 0; v < 9; ++v) n += counts[v];
    return Shape(key, Packed(counts), n);
}

// The three arguments must describe the same counts; the key is used as an index without a range
// check.
MJSuitShape MJSuitTable::Shape(uint32_t key, uint32_t packed, int n) const {
    MJSuitShape s;
    FillCountShape(packed, n, s);
    uint8_t e = m_entries[key];
    // Marked shapes hold 3k or 3k + 2 tiles, so the remainder tells whether there is a pair: 6
    // tiles give 1, 8 give 2. It counts only if the entry's flag is set.
    BYTE full = n % 3 == 0 ? 1 : 2;
    s.normal = (e & kNormal) ? full : 0;
    s.yaojiu = (e & kYaoJiu) ? full : 0;
    s.pair = static_cast<BYTE>(e >> 4);
    return s;
}

// Win test, hand types, fan and the win-tile list.
#include "modules/mahjong/GameLogical.h"

// ---- list rules by backtracking ----

namespace {

// Splits the sorted tiles into triplets and runs with at most one pair: 0 means no split, 1 groups
// alone, 2 groups plus the tile returned in pair. The lowest tile must sit in a triplet, in the
// pair or at the start of a run, so trying these three covers every split. For 1 1 1 2 3 the
// triplet leaves 2 3 and fails, then the pair 1 1 leaves the run 1 2 3, which gives 2.
int Normal32(const BYTE* t, int n, BYTE& pair, bool terminals) {
    pair = MJ_NO_CARD;
    if (n == 0) return 1;
    if (n == 1) return 0;
    BYTE x = t[0];
    // With terminals set, triplets and the pair need a tile that IsYaoJiu accepts and a run must
    // start on one that IsYaoQi accepts. The flag goes down the recursion, so the limit covers the
    // whole list.
    bool groupOk = !terminals || CGameLogical::IsYaoJiu(x);
    bool runOk = !terminals || CGameLogical::IsYaoQi(x);
    if (n == 2) {
        if (t[1] == x && groupOk) {
            pair = x;
            return 2;
        }
        return 0;
    }
    BYTE p;
    if (groupOk && t[1] == x && t[2] == x) {
        int r = Normal32(t + 3, n - 3, p, terminals);
        if (r) {
            pair = p;
            return r;
        }
    }
    if (groupOk && t[1] == x) {
        // The rest must give exactly 1, because a 2 would mean a second pair in the same list.
        if (Normal32(t + 2, n - 2, p, terminals) == 1) {
            pair = x;
            return 2;
        }
    }
    // Suits lie nine codes apart, so a run begun on an 8 would reach into the next suit: code 7
    // plus 2 is 9, that suit's first tile.
    if (runOk && CGameLogical::GetCardValue(x) <= 7) {
        int i1 = -1, i2 = -1;
        for (int i = 1; i < n; ++i) {
            if (i1 < 0 && t[i] == x + 1) i1 = i;
            if (i2 < 0 && t[i] == x + 2) i2 = i;
        }
        if (i1 > 0 && i2 > 0) {
            BYTE rest[MJ_LIST_LEN];
            int m = 0;
            // Copying in the old order keeps the rest sorted, which the recursion relies on.
            for (int i = 1; i < n; ++i)
                if (i != i1 && i != i2) rest[m++] = t[i];
            int r = Normal32(rest, m, p, terminals);
            if (r) {
                pair = p;
                return r;
            }
        }
    }
    return 0;
}

// list[0] holds the tile count and the tiles start at list[1]; the clamp keeps a bad count from
// reading past the array.
int ListLength(const BYTE* list) {
    return list[0] < MJ_LIST_LEN ? list[0] : MJ_LIST_LEN - 1;
}

}  // namespace

int CGameLogical::ListJudgeNormal32(const BYTE* list, BYTE& pair) {
    return Normal32(list + 1, ListLength(list), pair, false);
}

int CGameLogical::ListJudgeYaoJiu(const BYTE* list) {
    BYTE pair;
    return Normal32(list + 1, ListLength(list), pair, true);
}

// Walks the list kind by kind and accepts triplets and one pair, so four of a kind or a second
// pair gives 0. An empty list gives 1, and 2 2 2 5 5 gives 2 with pair set to the 5.
int CGameLogical::ListJudgePengPeng(const BYTE* list, BYTE& pair) {
    pair = MJ_NO_CARD;
    const BYTE* t = list + 1;
    int n = ListLength(list);
    int i = 0;
    while (i < n) {
        int c = 1;
        while (i + c < n && t[i + c] == t[i]) ++c;
        if (c == 3) {
            i += 3;
        } else if (c == 2 && pair == MJ_NO_CARD) {
            pair = t[i];
            i += 2;
        } else {
            return 0;
        }
    }
    return pair == MJ_NO_CARD ? 1 : 2;
}

// Four equal tiles pass as two pairs. An empty list passes too, so a suit the hand lacks does not
// spoil seven pairs.
bool CGameLogical::ListJudgeDui(const BYTE* list) {
    const BYTE* t = list + 1;
    int n = ListLength(list);
    if (n % 2) return false;
    int i = 0;
    while (i < n) {
        int c = 1;
        while (i + c < n && t[i + c] == t[i]) ++c;
        if (c != 2 && c != 4) return false;
        i += c;
    }
    return true;
}

// Gathers what the whole-hand rules need to know about one suit, either from the table or by
// running the list rules, and both ways must describe the same shape. The list has to be sorted
// for the second way.
MJSuitShape CGameLogical::SuitShapeOf(const BYTE* list, int suit) const {
    int n = ListLength(list);
    if (m_useSuitTable) {
        uint32_t key = 0, packed = 0;
        for (int i = 1; i <= n; ++i) {
            int v = static_cast<int>(list[i]) - suit * 9;
            // Tiles of another suit and fifth copies are skipped, so each count stays within 0 to
            // 4. packed gives each value three bits: two tiles at v = 0 and one at v = 2 make 2 +
            // 64 = 66.
            if (v < 0 || v >= 9 || ((packed >> (3 * v)) & 7) >= 4) continue;
            key += MJSuitTable::kPow5[v];
            packed += 1u << (3 * v);
        }
        return MJSuitTable::Get().Shape(key, packed, n);
    }

    BYTE counts[9] = {0};
    for (int i = 1; i <= n; ++i) {
        int v = static_cast<int>(list[i]) - suit * 9;
        if (v >= 0 && v < 9 && counts[v] < 4) ++counts[v];
    }
    MJSuitShape s;
    s.n = static_cast<BYTE>(n);
    BYTE pair;
    s.normal = static_cast<BYTE>(ListJudgeNormal32(list, pair));
    // The pair is kept as a value counted from 1, with 0 for none; HuTypeOf subtracts 1 when it
    // rebuilds the tile code.
    s.pair = s.normal == 2 ? static_cast<BYTE>(GetCardValue(pair)) : 0;
    s.peng = static_cast<BYTE>(ListJudgePengPeng(list, pair));
    s.dui = ListJudgeDui(list) ? 1 : 0;
    s.yaojiu = static_cast<BYTE>(ListJudgeYaoJiu(list));
    s.gen = 0;
    s.has456 = 0;
    // Starts as true and is only ever cleared, so an empty suit does not block a 258 hand.
    s.only258 = 1;
    for (int v = 0; v < 9; ++v) {
        if (counts[v] == 4) ++s.gen;
        if (counts[v] && !Is258(static_cast<BYTE>(v))) s.only258 = 0;
        if (counts[v] && Is456(static_cast<BYTE>(v))) s.has456 = 1;
    }
    return s;
}

void CGameLogical::HandShapes(BYTE chair, MJSuitShape* shapes) const {
    for (int s = 0; s < 3; ++s) shapes[s] = SuitShapeOf(m_player[chair].cards[s], s);
}

// ---- whole-hand rules on the shapes of the three suit lists ----

namespace {

// Exactly one of the three suits may bring a pair; none or two would leave the hand without a
// single pair.
bool FactStandard(const MJSuitShape* sh) {
    int pairs = 0;
    for (int s = 0; s < 3; ++s) {
        if (!sh[s].normal) return false;
        if (sh[s].normal == 2) ++pairs;
    }
    return pairs == 1;
}

bool FactHasChow(const STAND_CARD& st) {
    for (int i = 0; i < st.count; ++i)
        if (st.kind[i] == MJ_STAND_CHI) return true;
    return false;
}

// A chow meld rules the type out, while pengs and kongs count as triplets and need no further
// check.
bool FactPengPeng(const STAND_CARD& st, const MJSuitShape* sh) {
    if (FactHasChow(st)) return false;
    int pairs = 0;
    for (int s = 0; s < 3; ++s) {
        if (!sh[s].peng) return false;
        if (sh[s].peng == 2) ++pairs;
    }
    return pairs == 1;
}

// Any meld rules seven pairs out. The pairs are not counted here, so the caller must supply a full
// 14-tile hand.
bool FactQiDui(const STAND_CARD& st, const MJSuitShape* sh) {
    if (st.count) return false;
    for (int s = 0; s < 3; ++s)
        if (!sh[s].dui) return false;
    return true;
}

bool FactYaoJiu(const STAND_CARD& st, const MJSuitShape* sh) {
    for (int i = 0; i < st.count; ++i) {
        BYTE c = st.card[i];
        // A chow is stored by its lowest tile, so it takes the test for run starts and the other
        // melds take the test for triplets.
        if (st.kind[i] == MJ_STAND_CHI ? !CGameLogical::IsYaoQi(c) : !CGameLogical::IsYaoJiu(c)) return false;
    }
    for (int s = 0; s < 3; ++s)
        if (sh[s].has456 || !sh[s].yaojiu) return false;
    return true;
}

bool Fact258(const STAND_CARD& st, const MJSuitShape* sh) {
    if (FactHasChow(st)) return false;
    for (int i = 0; i < st.count; ++i)
        if (!CGameLogical::Is258(st.card[i])) return false;
    for (int s = 0; s < 3; ++s)
        if (!sh[s].only258) return false;
    return true;
}

// Counts only fours among the concealed tiles; kong melds are scored as separate items in
// JudgeHuShapes.
int FactGen(const MJSuitShape* sh) {
    return sh[0].gen + sh[1].gen + sh[2].gen;
}

int SuitCount(BYTE mask) {
    return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
}

}  // namespace

// Sets bit s for each suit s found in the melds; callers add the bits of the concealed suits, and
// 7 means all three are present.
BYTE CGameLogical::StandSuitMask(BYTE chair) const {
    const STAND_CARD& st = m_stand[chair];
    BYTE mask = 0;
    for (int i = 0; i < st.count; ++i) {
        BYTE s = GetCardType(st.card[i]);
        if (s <= PAI_TYPE_TONG) mask |= static_cast<BYTE>(1 << s);
    }
    return mask;
}

bool CGameLogical::IsHuaZhuShapes(BYTE chair, const MJSuitShape* shapes) const {
    BYTE mask = StandSuitMask(chair);
    for (int s = 0; s < 3; ++s)
        if (shapes[s].n) mask |= static_cast<BYTE>(1 << s);
    if (mask == 7) return true;
    BYTE que = m_dingQue[chair].suit;
    // The range test on que must come before it is used as an index, since a chair may have no
    // declared suit. Only concealed tiles of that suit count here.
    return m_missingSuit && que <= PAI_TYPE_TONG && shapes[que].n > 0;
}

// Returns 0 for no win or a type from 1 to 11, which JudgeHuShapes turns into the main item. It
// also rewrites m_genCount and m_pairCard for the chair, even when there is no win.
int CGameLogical::HuTypeOf(BYTE chair, const MJSuitShape* sh) {
    const STAND_CARD& st = m_stand[chair];
    int gen = FactGen(sh);
    m_genCount[chair] = static_cast<BYTE>(gen);
    bool standard = FactStandard(sh);
    bool pairs = FactQiDui(st, sh);
    BYTE mask = StandSuitMask(chair);
    m_pairCard[chair] = MJ_NO_CARD;
    for (int s = 0; s < 3; ++s) {
        if (sh[s].n) mask |= static_cast<BYTE>(1 << s);
        if (standard && sh[s].normal == 2) m_pairCard[chair] = static_cast<BYTE>(s * 9 + sh[s].pair - 1);
    }
    bool pure = SuitCount(mask) <= 1;

    // A hand that fits both patterns, such as 1 1 2 2 3 3 with further pairs, is left to the
    // seven-pairs branch below.
    if (standard && !pairs) {
        bool terminals = FactYaoJiu(st, sh);
        if (terminals && pure) return 10;
        if (FactPengPeng(st, sh)) {
            if (Fact258(st, sh)) return 7;
            if (pure) return 6;
            return terminals ? 4 : 2;
        }
        if (!terminals) return pure ? 3 : 1;
        return 4;
    }
    if (!pairs) return 0;
    if (gen == 0) return pure ? 9 : 5;
    // One four of a kind is already part of types 8 and 11, so only the others are left to count
    // as extra items.
    m_genCount[chair] = static_cast<BYTE>(gen - 1);
    return pure ? 11 : 8;
}

// Items beyond the array's size are dropped without notice.
void CGameLogical::AddHuItem(BYTE chair, BYTE item) {
    HU_CURT& hu = m_huCurt[chair];
    if (hu.itemCount < MJ_HU_ITEMS) hu.items[hu.itemCount++] = item;
}

// A hand with all three suits, or with tiles left in the declared suit, fails before its type is
// looked at. Both early returns leave m_huCurt as it was, so callers clear it themselves.
int CGameLogical::JudgeHuShapes(BYTE chair, const MJSuitShape* shapes) {
    if (IsHuaZhuShapes(chair, shapes)) return 0;
    int type = HuTypeOf(chair, shapes);
    if (type == 0) return 0;
    HU_CURT& hu = m_huCurt[chair];
    hu.itemCount = 0;
    std::memset(hu.items, 0, sizeof(hu.items));
    // The type goes in first because JudgeFan reads items[0] as the main item and the rest as
    // extras.
    AddHuItem(chair, static_cast<BYTE>(20 + type));
    if (m_firstRound)
        AddHuItem(chair, chair == m_banker ? MJ_FAN_TIANHU : MJ_FAN_DIHU);
    else if (chair != m_banker && chair == m_curChair && m_drawCount[chair] < 2)
        AddHuItem(chair, MJ_FAN_DIHU);
    for (int i = 0; i < m_genCount[chair]; ++i) AddHuItem(chair, MJ_FAN_GEN);
    const STAND_CARD& st = m_stand[chair];
    for (int i = 0; i < st.count; ++i)
        if (st.kind[i] != MJ_STAND_PENG) AddHuItem(chair, MJ_FAN_GANG);
    return 1;
}

// Judges the concealed lists as they stand, so the winning tile must already have been added with
// AddToHand.
int CGameLogical::JudgeHu(BYTE chair) {
    MJSuitShape shapes[3];
    HandShapes(chair, shapes);
    return JudgeHuShapes(chair, shapes);
}

// Gives the type alone: it skips the suit check of JudgeHu and adds no items.
int CGameLogical::JudgeHuType(BYTE chair) {
    MJSuitShape shapes[3];
    HandShapes(chair, shapes);
    return HuTypeOf(chair, shapes);
}

// Adds up the items in m_huCurt, so JudgeHu must have run first. An unknown main or extra item
// makes the whole result 0.
int CGameLogical::JudgeFan(BYTE chair) {
    const HU_CURT& hu = m_huCurt[chair];
    if (hu.itemCount == 0) return 0;
    int main = hu.items[0];
    int fan;
    if (main == 21)
        fan = 1;
    else if (main == 22)
        fan = 2;
    else if (main >= 23 && main <= 25)
        fan = 3;
    else if (main >= 26 && main <= 28)
        fan = 4;
    else if (main >= 29 && main <= 30)
        fan = 5;
    else if (main == 31)
        fan = 6;
    else
        return 0;
    for (int i = 1; i < hu.itemCount && i < MJ_HU_ITEMS; ++i) {
        int item = hu.items[i];
        if (item >= 41 && item <= 43)
            fan += 6;
        else if (item >= 45 && item <= 49)
            fan += 1;
        else
            return 0;
    }
    // A total of 10 or more becomes 9 and raises the flag: main item 28 gives 4, one item from 41
    // to 43 adds 6, and 10 turns into 9. A plain 9 leaves the flag alone.
    if (fan >= 10) {
        fan = 9;
        m_fanCapped = true;
    }
    return fan;
}

// Every kind that completes the chair's 13 tiles; a kind the chair holds four of is no wait.
void CGameLogical::BuildHuList(BYTE chair, bool withFan) {
    HU_LIST& list = m_huList[chair];
    list.count = 0;
    std::memset(list.cards, MJ_NO_CARD, sizeof(list.cards));
    PLAYER_DATA& p = m_player[chair];
    const MJSuitTable& table = MJSuitTable::Get();

    // Copies the chair already holds in its melds.
    BYTE melded[MJ_KIND_COUNT] = {0};
    const STAND_CARD& st = m_stand[chair];
    for (int i = 0; i < st.count && i < 5; ++i) {
        BYTE c = st.card[i];
        if (c >= MJ_KIND_COUNT) continue;
        if (st.kind[i] == MJ_STAND_CHI) {
            // A chow adds one copy to each of its three kinds, starting from the stored lowest
            // tile.
            for (int d = 0; d < 3 && c + d < MJ_KIND_COUNT; ++d) ++melded[c + d];
        } else {
            melded[c] = static_cast<BYTE>(melded[c] + (st.kind[i] == MJ_STAND_PENG ? 3 : 4));
        }
    }
    bool noMelds = st.count == 0;

    MJSuitShape base[3];
    uint32_t keys[3], packed[3], odd[3];
    for (int s = 0; s < 3; ++s) {
        const BYTE* l = p.cards[s];
        keys[s] = packed[s] = 0;
        for (int i = 1; i <= ListLength(l); ++i) {
            int v = static_cast<int>(l[i]) - s * 9;
            if (v < 0 || v >= 9 || ((packed[s] >> (3 * v)) & 7) >= 4) continue;
            keys[s] += MJSuitTable::kPow5[v];
            packed[s] += 1u << (3 * v);
        }
        // The octal mask keeps the lowest bit of each three-bit count, so a set bit marks a value
        // held an odd number of times.
        odd[s] = packed[s] & 0111111111;
        base[s] = m_useSuitTable ? table.Shape(keys[s], packed[s], l[0]) : SuitShapeOf(l, s);
    }
    for (int k = 0; k < MJ_KIND_COUNT; ++k) {
        int s = k / 9, v = k % 9;
        BYTE card = static_cast<BYTE>(k);
        int n = p.cards[s][0] + 1;
        if (((packed[s] >> (3 * v)) & 7) + melded[k] >= 4 || n >= MJ_LIST_LEN) continue;
        // Adding a tile changes one suit only, so the other two shapes are reused for each kind.
        MJSuitShape trial[3] = {base[0], base[1], base[2]};
        if (m_useSuitTable) {
            // Cheap test first: a trial that can form neither a standard hand nor seven
            // pairs needs no full judgement.
            uint32_t key = keys[s] + MJSuitTable::kPow5[v];
            // A suit of 3k + 1 tiles cannot split into groups with or without a pair, which rules
            // out many kinds without a lookup.
            bool standard = n % 3 != 1 && table.IsStandard(key);
            // A suit that does split has its pair exactly when n % 3 is 2; the loop adds the pairs
            // of the other suits, and the total must be 1.
            int pairs = n % 3 == 2;
            for (int o = 0; o < 3 && standard; ++o) {
                if (o == s) continue;
                standard = base[o].normal != 0;
                pairs += base[o].normal == 2;
            }
            // Adding the tile flips its parity bit. All three masks must then be zero, so a hand
            // whose only odd value is this one waits for it.
            bool sevenPairs = noMelds && !((odd[s] ^ (1u << (3 * v))) | odd[(s + 1) % 3] | odd[(s + 2) % 3]);
            if (!(standard && pairs == 1) && !sevenPairs) continue;
            trial[s] = table.Shape(key, packed[s] + (1u << (3 * v)), n);
        } else {
            BYTE l[MJ_LIST_LEN];
            std::memcpy(l, p.cards[s], MJ_LIST_LEN);
            ListInsert(l, card);
            trial[s] = SuitShapeOf(l, s);
        }
        if (JudgeHuShapes(chair, trial) && (!withFan || JudgeFan(chair) >= m_minFan))
            list.cards[list.count++] = card;
        // Trial wins must not stay behind as the chair's real result. m_genCount and m_pairCard
        // are not restored, so judge again before using them.
        m_huCurt[chair].clear();
    }
}

// Keeps only waits that reach m_minFan without help from the items added at the moment of winning.
void CGameLogical::InitHuList(BYTE chair) {
    BuildHuList(chair, true);
}

// Keeps waits of any fan; OfferDiscardWin later checks the minimum with the item for a discard
// after a kong included.
void CGameLogical::SetHuList(BYTE chair) {
    BuildHuList(chair, false);
}

bool CGameLogical::IsInHuList(BYTE chair, BYTE card) const {
    const HU_LIST& list = m_huList[chair & 3];
    for (int i = 0; i < list.count && i < MJ_HU_LIST; ++i)
        if (list.cards[i] == card) return true;
    return false;
}

// Returns the highest fan among the tiles the hand waits for, or 0 if it waits for none. It
// replaces the chair's win list on the way, and each trial tile is taken out again so the hand
// ends unchanged.
int CGameLogical::JudgeDajiao(BYTE chair) {
    SetHuList(chair);
    int best = 0;
    const HU_LIST& list = m_huList[chair];
    for (int i = 0; i < list.count; ++i) {
        BYTE card = list.cards[i];
        AddToHand(chair, card);
        if (JudgeHu(chair)) {
            int fan = JudgeFan(chair);
            if (fan > best) best = fan;
        }
        m_huCurt[chair].clear();
        RemoveFromHand(chair, card);
    }
    return best;
}

int CGameLogical::JudgeHuaZhu(BYTE chair) {
    MJSuitShape shapes[3];
    HandShapes(chair, shapes);
    return IsHuaZhuShapes(chair, shapes) ? 1 : 0;
}

// ---- building blocks on the chair's live hand ----

bool CGameLogical::Judge32(BYTE chair) {
    MJSuitShape sh[3];
    HandShapes(chair, sh);
    bool standard = FactStandard(sh);
    // Stays MJ_NO_CARD unless the whole hand splits, even if one suit holds a pair.
    m_pairCard[chair] = MJ_NO_CARD;
    for (int s = 0; s < 3 && standard; ++s)
        if (sh[s].normal == 2) m_pairCard[chair] = static_cast<BYTE>(s * 9 + sh[s].pair - 1);
    return standard;
}

bool CGameLogical::JudgeQiQiaoDui(BYTE chair) {
    MJSuitShape sh[3];
    HandShapes(chair, sh);
    return FactQiDui(m_stand[chair], sh);
}

bool CGameLogical::JudgePengPengHu(BYTE chair) {
    MJSuitShape sh[3];
    HandShapes(chair, sh);
    return FactPengPeng(m_stand[chair], sh);
}

int CGameLogical::JudgeGen(BYTE chair) {
    MJSuitShape sh[3];
    HandShapes(chair, sh);
    return FactGen(sh);
}

// Needs only the list counts, so it skips the shapes. It says nothing about whether the hand wins.
bool CGameLogical::JudgeQingYiSe(BYTE chair) {
    BYTE mask = StandSuitMask(chair);
    for (int s = 0; s < 3; ++s)
        if (m_player[chair].cards[s][0]) mask |= static_cast<BYTE>(1 << s);
    return SuitCount(mask) <= 1;
}

bool CGameLogical::JudgeYaoJiuHu(BYTE chair) {
    MJSuitShape sh[3];
    HandShapes(chair, sh);
    return FactYaoJiu(m_stand[chair], sh);
}

bool CGameLogical::Judge258(BYTE chair) {
    MJSuitShape sh[3];
    HandShapes(chair, sh);
    return Fact258(m_stand[chair], sh);
}

// True when at least one suit is missing from both hand and melds, whichever suit the chair
// declared.
bool CGameLogical::JudgeQueYimen(BYTE chair) {
    BYTE mask = StandSuitMask(chair);
    for (int s = 0; s < 3; ++s)
        if (m_player[chair].cards[s][0]) mask |= static_cast<BYTE>(1 << s);
    return mask != 7;
}

bool CGameLogical::IsShunInStandCards(BYTE chair) const {
    return FactHasChow(m_stand[chair & 3]);
}

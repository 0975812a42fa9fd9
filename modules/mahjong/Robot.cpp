/*
 * Picks the moves of one computer-played chair from the tiles held by the game engine.
 * ChoosingCommon answers another chair's discard with a command alone, while ChoosingCommonAfterMo
 * also leaves the tile and its hand position in m_outCard and m_outIndex. For a discard, the drawn
 * tile is first merged into the engine's own suit lists, then three rules are tried in order:
 * clearing an unwanted suit, keeping a hand that waits to win, and throwing the least useful tile.
 * Choose records the result and takes the drawn tile out again, so a path that skips it would
 * leave the engine's hand one tile too long. Init must run first, because the engine pointer
 * starts out null.
 */
#include "modules/mahjong/Robot.h"

#include <climits>

#include "modules/mahjong/CommonFunction.h"
#include "modules/mahjong/GameLogical.h"

Robot::Robot()
    : m_engine(nullptr),
      m_chair(0),
      m_aiLevel(4),
      m_outCard(MJ_NO_CARD),
      m_outIndex(MJ_NO_CARD),
      m_drawnInHand(false) {
    std::memset(m_marks, 0, sizeof(m_marks));
    std::memset(m_levels, 0, sizeof(m_levels));
}

void Robot::Init(CGameLogical* engine, BYTE chair) {
    m_engine = engine;
    // The mask keeps the chair within 0 to 3 for the array lookups elsewhere; 5 would become 1.
    m_chair = static_cast<BYTE>(chair & 3);
    m_aiLevel = 4;
    m_outCard = MJ_NO_CARD;
    m_outIndex = MJ_NO_CARD;
    m_drawnInHand = false;
    std::memset(m_marks, 0, sizeof(m_marks));
    std::memset(m_levels, 0, sizeof(m_levels));
}

// Gives up the suit with the fewest tiles, cell 0 of a suit list being its count. The comparison
// is strict, so ties go to the earlier suit: counts 5, 4, 4 give suit 1.
BYTE Robot::DingQue() {
    const PLAYER_DATA& p = m_engine->GetPlayerData()[m_chair];
    BYTE best = PAI_TYPE_WAN;
    for (BYTE s = 1; s < 3; ++s)
        if (p.cards[s][0] < p.cards[best][0]) best = s;
    return best;
}

int Robot::ChoosingCommon(bool pong, bool kong, bool win) {
    if (win) return MJ_CMD_HU;
    BYTE card = m_engine->GetLastOutCard();
    // The suit is compared only in missing-suit mode, so outside it no claim is turned down on
    // account of its suit.
    bool missing = m_engine->IsMissingSuitMode() &&
                   CGameLogical::GetCardType(card) == m_engine->GetDingQue()[m_chair].suit;
    if (kong) return missing ? MJ_CMD_PASS : MJ_CMD_GANG;
    if (pong) {
        // A pong is also declined when the engine lists winning tiles for this chair, because it
        // would break up a hand that is already waiting.
        if (missing || m_engine->GetHuList(m_chair)->count) return MJ_CMD_PASS;
        return MJ_CMD_PENG;
    }
    return MJ_CMD_PASS;
}

int Robot::ChoosingCommonAfterMo(bool concealedKong, bool addedKong, bool win) {
    // Cleared first so that a command that picks no tile, such as a win, does not leave the tile
    // of an earlier turn behind.
    m_outCard = MJ_NO_CARD;
    m_outIndex = MJ_NO_CARD;
    if (!concealedKong && !addedKong) {
        if (win) return MJ_CMD_HU;
        ChoosingOutCard();
        return MJ_CMD_OUT;
    }
    const PLAYER_DATA& p = m_engine->GetPlayerData()[m_chair];
    const STAND_CARD& st = m_engine->GetStandCard()[m_chair];
    BYTE candidates[4];
    CommonFunction::GetAGEnableCards(p, st, addedKong, candidates);
    m_outCard = candidates[0];
    if (addedKong && CommonFunction::IsWangGangCard(m_outCard, st)) {
        m_outIndex = 13;
        return MJ_CMD_MINGGANG;
    }
    if (!m_engine->IsMissingSuitMode()) return MJ_CMD_ANGANG;
    // A kong in the missing suit is refused and the drawn tile is discarded instead. Nothing has
    // been merged into the hand on this path, so position 13, which stands for the drawn tile, can
    // be set directly.
    if (CGameLogical::GetCardType(m_outCard) == m_engine->GetDingQue()[m_chair].suit) {
        m_outCard = p.drawnCard;
        m_outIndex = 13;
        return MJ_CMD_OUT;
    }
    return MJ_CMD_ANGANG;
}

void Robot::ChoosingOutCard() {
    m_outIndex = MJ_NO_CARD;
    m_outCard = MJ_NO_CARD;
    PLAYER_DATA& p = m_engine->GetPlayerData()[m_chair];
    m_drawnInHand = false;
    BYTE suit = CGameLogical::GetCardType(p.drawnCard);
    // Cell 0 holds the count, so a list has room for MJ_LIST_LEN - 1 tiles. A drawn tile outside
    // the three suits, or one that would overflow its list, is not merged, and m_drawnInHand stays
    // false so that nothing is removed later.
    if (suit <= PAI_TYPE_TONG && p.cards[suit][0] < MJ_LIST_LEN - 1) {
        CGameLogical::ListInsert(p.cards[suit], p.drawnCard);
        ++p.handCount;
        m_drawnInHand = true;
    }
    // Each of these rules returns true only after calling Choose. On false the drawn tile is still
    // merged, which the next rule relies on.
    if (DingQueAI()) return;
    if (m_aiLevel > 2 && TingHuAI()) return;
    BasicAI();
    // Catches the case where no position was found, such as empty lists, so a turn still ends with
    // a discard.
    if (m_outIndex == MJ_NO_CARD) Choose(p.drawnCard);
}

// Takes the drawn tile out of the hand again and answers with the tile's hand position.
BYTE Robot::GetOutCardSelectedIndex(BYTE card) {
    PLAYER_DATA& p = m_engine->GetPlayerData()[m_chair];
    // The removal must come before the search, because positions are counted in the hand without
    // the drawn tile. Clearing the flag keeps a second call from deleting another tile.
    if (m_drawnInHand) {
        CGameLogical::ListDelete(p.cards[CGameLogical::GetCardType(p.drawnCard)], p.drawnCard);
        --p.handCount;
        m_drawnInHand = false;
    }
    // When the hand holds a copy of the drawn tile, the drawn one is the one that goes out.
    if (card == p.drawnCard) return 13;
    BYTE suit = CGameLogical::GetCardType(card);
    if (suit > PAI_TYPE_TONG) return MJ_NO_CARD;
    const BYTE* list = p.cards[suit];
    int place = -1;
    for (int i = 1; i <= list[0]; ++i)
        if (list[i] == card) {
            place = i - 1;
            break;
        }
    if (place < 0) return MJ_NO_CARD;
    // The hand is aligned to the right and ends at position 12. With 4, 3 and 3 tiles in the suits
    // and nothing beyond, the third tile of suit 1 has place 2 and after 6, so its position is 13
    // - 6 + 2 = 9, and positions 0 to 2 are empty.
    int after = 0;
    for (int s = suit; s < MJ_LIST_COUNT; ++s) after += p.cards[s][0];
    return static_cast<BYTE>(13 - after + place);
}

// The tile is passed by value, so a caller may hand over an entry of a suit list even though the
// lookup then changes that list.
void Robot::Choose(BYTE card) {
    m_outCard = card;
    m_outIndex = GetOutCardSelectedIndex(card);
}

bool Robot::DingQueAI() {
    const PLAYER_DATA& p = m_engine->GetPlayerData()[m_chair];
    if (m_engine->IsMissingSuitMode()) {
        BYTE que = m_engine->GetDingQue()[m_chair].suit;
        if (que > PAI_TYPE_TONG) return false;
        // The drawn tile is tried first because throwing it leaves the rest of the hand as it was.
        // Older tiles of the missing suit follow, one each turn.
        if (CGameLogical::GetCardType(p.drawnCard) == que) {
            Choose(p.drawnCard);
            return true;
        }
        if (p.cards[que][0]) {
            Choose(p.cards[que][1]);
            return true;
        }
        return false;
    }
    int n[3] = {p.cards[0][0], p.cards[1][0], p.cards[2][0]};
    const STAND_CARD& st = m_engine->GetStandCard()[m_chair];
    // One bit for each suit found in the melds: melds in suits 0 and 2 give mask 5 and meldSuits
    // 2.
    int mask = 0;
    for (int i = 0; i < st.count; ++i) {
        BYTE s = CGameLogical::GetCardType(st.card[i]);
        if (s <= PAI_TYPE_TONG) mask |= 1 << s;
    }
    int meldSuits = (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1);
    bool allThree = n[0] && n[1] && n[2];
    // With no melds, a hand spread over three suits sheds its shortest. Suit 0 wins a tie with
    // suit 1, and suit 2 wins a tie with either: 4, 4, 6 picks suit 0 and 5, 4, 4 picks suit 2.
    if (st.count == 0) {
        if (!allThree) return false;
        int s = 0;
        if (n[1] < n[0]) s = 1;
        if (n[2] <= n[s]) s = 2;
        Choose(p.cards[s][1]);
        return true;
    }
    if (meldSuits == 1) {
        int m = mask == 1 ? 0 : mask == 2 ? 1 : 2;
        int a = (m + 1) % 3, b = (m + 2) % 3;
        // Goes on only when melds and hand together span three suits. With the meld in suit 1,
        // counts 3, 0, 5 qualify, but 3, 4, 0 do not.
        if (!((n[m] == 0 && n[a] && n[b]) || allThree)) return false;
        int smallest = n[a] < n[b] ? n[a] : n[b];
        for (int s = 2; s >= 0; --s) {
            if (n[s] != smallest) continue;
            Choose(p.cards[s][1]);
            return true;
        }
        return false;
    }
    if (meldSuits == 2) {
        // Two suits are fixed by melds, so the third is cleared. Mask 5 lacks bit 1 and gives t =
        // 1.
        int t = (mask & 1) == 0 ? 0 : (mask & 2) == 0 ? 1 : 2;
        if (!n[t]) return false;
        Choose(p.cards[t][1]);
        return true;
    }
    return false;
}

// Counts from deck->pos onward, so the result is the true number of copies still to be drawn, not
// an estimate.
int Robot::WallCount(BYTE card) const {
    const CARD_BUF* deck = m_engine->GetCardBuf();
    int n = 0;
    for (int i = deck->pos; i < MJ_DECK_SIZE; ++i)
        if (deck->cards[i] == card) ++n;
    return n;
}

int Robot::MeldCount(BYTE card) const {
    const STAND_CARD& st = m_engine->GetStandCard()[m_chair];
    int n = 0;
    for (int i = 0; i < st.count; ++i)
        if (st.card[i] == card) n += st.kind[i] == MJ_STAND_PENG ? 3 : 4;
    return n;
}

// Copies already out of reach: on the tables and in the chair's own melds.
int Robot::SeenCount(BYTE card) const {
    int n = 0;
    for (BYTE c = 0; c < MJ_CHAIRS; ++c) {
        const BYTE* cards = m_engine->GetTableCards(c);
        for (int i = 0; i < m_engine->GetNumTableCards(c); ++i)
            if (cards[i] == card) ++n;
    }
    return n + MeldCount(card);
}

// Tries removing each distinct tile and has the engine list the tiles that would then win. The
// score is the number of copies left of those tiles: waiting on two tiles with 2 and 1 copies left
// scores 3. The highest score decides the discard.
bool Robot::TingHuAI() {
    PLAYER_DATA& p = m_engine->GetPlayerData()[m_chair];
    int wall[MJ_KIND_COUNT] = {0};
    const CARD_BUF* deck = m_engine->GetCardBuf();
    for (int i = deck->pos; i < MJ_DECK_SIZE; ++i)
        if (deck->cards[i] < MJ_KIND_COUNT) ++wall[deck->cards[i]];
    int seen[MJ_KIND_COUNT];
    for (int k = 0; k < MJ_KIND_COUNT; ++k) seen[k] = SeenCount(static_cast<BYTE>(k));

    bool anyWin = false;
    // Starting at INT_MIN lets a waiting hand with no copies left, score 0, still be chosen. On
    // equal scores the earlier tile stays.
    int best = INT_MIN;
    BYTE bestCard = MJ_NO_CARD;
    BYTE prev = MJ_NO_CARD;
    int prevScore = 0;
    bool prevWin = false;
    for (int s = 0; s < 3; ++s) {
        BYTE* list = p.cards[s];
        for (int i = 1; i <= list[0]; ++i) {
            BYTE card = list[i];
            int score;
            bool win;
            if (card == prev) {
                // The same removal again: the same list and score.
                score = prevScore;
                win = prevWin;
            } else {
                // The tile has to go back before the loop continues, since list[0] is the loop
                // bound and list[i] is read by position.
                CGameLogical::ListDelete(list, card);
                m_engine->InitHuList(m_chair);
                CGameLogical::ListInsert(list, card);
                const HU_LIST* hu = m_engine->GetHuList(m_chair);
                win = hu->count > 0;
                score = 0;
                for (int k = 0; k < hu->count; ++k) {
                    BYTE t = hu->cards[k];
                    // Above level 3 the real wall is counted; lower levels estimate from the tiles
                    // visible to the chair.
                    score += m_aiLevel > 3 ? wall[t] : 4 - seen[t];
                }
            }
            prev = card;
            prevScore = score;
            prevWin = win;
            if (!win) continue;
            anyWin = true;
            if (score > best) {
                best = score;
                bestCard = card;
            }
        }
    }
    if (!anyWin) return false;
    Choose(bestCard);
    return true;
}

// A higher level means thrown sooner. Tiles of a pair get 3 and tiles of a partial run get seen +
// 4. A tile in two partial runs keeps the lower level: a single with seen 3 gets 7, and a second
// run with seen 1 brings it down to 5, since 7 >= 6.
BYTE Robot::DealWithOutXiangJinLevel(BYTE level, int seen, bool isPairTile) {
    if (seen >= 9) return level;
    if (isPairTile) return 3;
    if (level == 2 || level >= seen + 5) return static_cast<BYTE>(seen + 4);
    return level;
}

// Marks complete runs, starting from the lowest tile. The search only looks ahead, so the list
// must be in ascending order. Runs are taken before triplets: 3, 3, 3, 4, 5 becomes the run 3-4-5
// and leaves a pair of 3s.
void Robot::FindShun(int suit) {
    const BYTE* list = m_engine->GetPlayerData()[m_chair].cards[suit];
    BYTE* mark = &m_marks[suit * MJ_LIST_LEN];
    int n = list[0];
    for (int i = 0; i < n; ++i) {
        if (mark[i]) continue;
        BYTE x = list[1 + i];
        int j = -1, k = -1;
        for (int a = i + 1; a < n && j < 0; ++a)
            if (!mark[a] && list[1 + a] == x + 1) j = a;
        if (j < 0) continue;
        for (int a = j + 1; a < n && k < 0; ++a)
            if (!mark[a] && list[1 + a] == x + 2) k = a;
        if (k < 0) continue;
        mark[i] = mark[j] = mark[k] = 1;
    }
}

void Robot::FindSanZhang(int suit) {
    const BYTE* list = m_engine->GetPlayerData()[m_chair].cards[suit];
    BYTE* mark = &m_marks[suit * MJ_LIST_LEN];
    int n = list[0];
    for (int i = 0; i < n; ++i) {
        if (mark[i]) continue;
        int j = -1, k = -1;
        for (int a = i + 1; a < n && k < 0; ++a) {
            if (mark[a] || list[1 + a] != list[1 + i]) continue;
            if (j < 0)
                j = a;
            else
                k = a;
        }
        if (k < 0) continue;
        mark[i] = mark[j] = mark[k] = 1;
    }
}

void Robot::FindDui(int suit) {
    const BYTE* list = m_engine->GetPlayerData()[m_chair].cards[suit];
    BYTE* mark = &m_marks[suit * MJ_LIST_LEN];
    // Levels are shifted by one because cell 0 of each suit's block holds the count; marks have no
    // such cell.
    BYTE* level = &m_levels[suit * MJ_LIST_LEN + 1];
    int n = list[0];
    for (int i = 0; i < n; ++i) {
        if (mark[i]) continue;
        int j = -1;
        for (int a = i + 1; a < n && j < 0; ++a)
            if (!mark[a] && list[1 + a] == list[1 + i]) j = a;
        if (j >= 0) {
            level[i] = level[j] = 1;
        } else if (level[i] != 1) {
            // The later tile of a pair finds no further copy when its turn comes, so the test
            // above keeps its 1 from being overwritten. The value 2 is provisional until
            // FindXiangJin settles it.
            level[i] = 2;
        }
    }
}

void Robot::FindXiangJin(int suit) {
    const BYTE* list = m_engine->GetPlayerData()[m_chair].cards[suit];
    BYTE* mark = &m_marks[suit * MJ_LIST_LEN];
    BYTE* level = &m_levels[suit * MJ_LIST_LEN + 1];
    int n = list[0];
    for (int i = 0; i < n; ++i) {
        if (mark[i]) continue;
        BYTE x = list[1 + i];
        int value = CGameLogical::GetCardValue(x);
        int next = -1, gap = -1;
        for (int a = i + 1; a < n && next < 0; ++a)
            if (!mark[a] && list[1 + a] == x + 1) next = a;
        if (next < 0)
            for (int a = i + 1; a < n && gap < 0; ++a)
                if (!mark[a] && list[1 + a] == x + 2) gap = a;
        int partner = next >= 0 ? next : gap;
        if (partner < 0) {
            // No partner further up: a pair tile settles at 3 and a lone tile at 13, the highest
            // level. A tile already ranked as the upper half of a partial run has neither 1 nor 2
            // and keeps its level.
            if (level[i] == 1)
                level[i] = 3;
            else if (level[i] == 2)
                level[i] = 13;
            continue;
        }
        int seen;
        if (next >= 0) {
            BYTE low = static_cast<BYTE>(x - 1), high = static_cast<BYTE>(x + 2);
            if (m_aiLevel >= 4) {
                // Two neighbours can be completed at either end, 8 copies in all. With three 3s
                // and two 6s left in the wall, 4-5 has seen 3. At the edge of a suit one end does
                // not exist and counts as 4 gone: 1-2 with three 3s left has seen 5.
                int left = value == 1   ? WallCount(high)
                           : value == 8 ? WallCount(low)
                                        : WallCount(low) + WallCount(high);
                seen = 8 - left;
            } else if (value == 1) {
                seen = SeenCount(high) + 4;
            } else if (value == 8) {
                seen = SeenCount(low) + 4;
            } else {
                seen = SeenCount(low) + SeenCount(high);
            }
        } else {
            int tables = 0;
            BYTE middle = static_cast<BYTE>(x + 1);
            for (BYTE c = 0; c < MJ_CHAIRS; ++c) {
                const BYTE* cards = m_engine->GetTableCards(c);
                for (int k = 0; k < m_engine->GetNumTableCards(c); ++k)
                    if (cards[k] == middle) ++tables;
            }
            // A gap is filled by one tile only, so the other four copies count as gone. For 4 and
            // 6 with one 5 on the tables, seen is 5 and a single tile gets level 9.
            seen = tables + 4;
        }
        level[i] = DealWithOutXiangJinLevel(level[i], seen, level[i] == 1 || level[i] == 3);
        level[partner] =
            DealWithOutXiangJinLevel(level[partner], seen, level[partner] == 1 || level[partner] == 3);
    }
}

// Ranks the tiles and throws one with the highest level. The passes must run in this order: runs
// and triplets are marked first and stay at level 0, then pairs and singles get provisional
// levels, which FindXiangJin refines.
void Robot::BasicAI() {
    std::memset(m_marks, 0, sizeof(m_marks));
    std::memset(m_levels, 0, sizeof(m_levels));
    const PLAYER_DATA& p = m_engine->GetPlayerData()[m_chair];
    for (int s = 0; s < 3; ++s) {
        m_levels[s * MJ_LIST_LEN] = p.cards[s][0];
        FindShun(s);
        FindSanZhang(s);
        FindDui(s);
        FindXiangJin(s);
    }
    int top = -1;
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < p.cards[s][0]; ++i)
            if (m_levels[s * MJ_LIST_LEN + 1 + i] > top) top = m_levels[s * MJ_LIST_LEN + 1 + i];
    // Happens only when the three lists are empty; the caller then falls back to the drawn tile.
    if (top < 0) return;
    BYTE first = MJ_NO_CARD;
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < p.cards[s][0]; ++i) {
            if (m_levels[s * MJ_LIST_LEN + 1 + i] != top) continue;
            BYTE card = p.cards[s][1 + i];
            // Among equally ranked tiles, one accepted by IsYaoJiu goes first, otherwise the
            // earliest in list order. The loop must end after Choose, which may have shortened the
            // list being walked.
            if (CGameLogical::IsYaoJiu(card)) {
                Choose(card);
                return;
            }
            if (first == MJ_NO_CARD) first = card;
        }
    }
    if (first != MJ_NO_CARD) Choose(first);
}

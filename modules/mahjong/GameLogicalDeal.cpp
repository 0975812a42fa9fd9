// Tiles, suit lists, the deck, the arranged starts and the deal.
#include "modules/mahjong/GameLogical.h"

#include <algorithm>

// Prepares a hand up to its first turn: it builds the deck, lets a randomly picked generator
// choose up to 12 tiles, moves those to the front, shuffles the rest and deals. Chair 0 is served
// first, so the chosen tiles end up in its hand. Generators hand their tiles over in m_taCards,
// and a count of 0 leads to a plain shuffle of the whole deck. The generator table is filled once,
// at construction, while the hand state is reset before each deal. Hands are kept as suit lists
// with a count byte in front, a layout the list functions here maintain.
CGameLogical::CGameLogical(MJRandom* random, MJClock* clock)
    : m_random(random ? random : MJSystemRandom::Instance()),
      m_clock(clock ? clock : MJSystemClock::Instance()) {
    InitRawData();
    InitData();
}

// The new source is not seeded here but in the next WashCard. The banker and the arranged tiles
// drawn before that depend on the state in which it was passed in.
void CGameLogical::SetRandom(MJRandom* random) {
    m_random = random ? random : MJSystemRandom::Instance();
}

void CGameLogical::SetClock(MJClock* clock) {
    m_clock = clock ? clock : MJSystemClock::Instance();
}

// ---- tile codes ----

BYTE CGameLogical::GetCardType(BYTE card) {
    // Integer division puts nine codes in each suit: 0-8 give 0, 9-17 give 1 and 18-26 give 2.
    return card > 26 ? static_cast<BYTE>(PAI_TYPE_NONE) : static_cast<BYTE>(card / 9);
}

int CGameLogical::GetCardValue(BYTE card) {
    if (card > 26) return -1;
    // Only rank 9 leaves no remainder: code 17 gives 18 % 9 = 0 and becomes 9, while code 9 gives
    // 10 % 9 = 1.
    int v = (card + 1) % 9;
    return v == 0 ? 9 : v;
}

bool CGameLogical::IsYaoJiu(BYTE card) {
    int v = GetCardValue(card);
    return v == 1 || v == 9;
}

bool CGameLogical::Is258(BYTE card) {
    int v = GetCardValue(card);
    return v == 2 || v == 5 || v == 8;
}

bool CGameLogical::Is456(BYTE card) {
    int v = GetCardValue(card);
    return v >= 4 && v <= 6;
}

bool CGameLogical::IsYaoQi(BYTE card) {
    int v = GetCardValue(card);
    return v == 1 || v == 7;
}

// Honour codes (27-30 winds, 31-33 dragons) are never dealt.
bool CGameLogical::IsZiPai(BYTE card) {
    return card >= 27 && card <= 33;
}

bool CGameLogical::IsFeng(BYTE card) {
    return card >= 27 && card <= 30;
}

bool CGameLogical::IsDragon(BYTE card) {
    return card >= 31 && card <= 33;
}

// ---- suit lists: count byte, then ascending tiles ----

void CGameLogical::ListInsert(BYTE* list, BYTE card) {
    int n = list[0];
    // One byte is the count, so a list holds at most MJ_LIST_LEN - 1 tiles. A full list is left
    // unchanged, and the caller gets no result to tell.
    if (n >= MJ_LIST_LEN - 1) return;
    int at = n;
    // Larger tiles move up one place, from the end, until the gap is in position. Putting a 5 into
    // 2 5 7 moves only the 7 and gives 2 5 5 7.
    while (at > 0 && list[at] > card) {
        list[at + 1] = list[at];
        --at;
    }
    list[at + 1] = card;
    list[0] = static_cast<BYTE>(n + 1);
}

// Removes a single copy, the first one found, and leaves the list unchanged if the tile is absent.
void CGameLogical::ListDelete(BYTE* list, BYTE card) {
    int n = list[0];
    for (int i = 1; i <= n; ++i) {
        if (list[i] != card) continue;
        for (int j = i; j < n; ++j) list[j] = list[j + 1];
        // Blanking the freed slot keeps everything past the count at MJ_NO_CARD, as InitData set
        // it up.
        list[n] = MJ_NO_CARD;
        list[0] = static_cast<BYTE>(n - 1);
        return;
    }
}

int CGameLogical::ListFind(const BYTE* list, BYTE card) {
    int found = 0;
    // The second bound keeps the scan inside the array even when the count byte is too large.
    for (int i = 1; i <= list[0] && i < MJ_LIST_LEN; ++i)
        if (list[i] == card) ++found;
    return found;
}

void CGameLogical::ListSort(BYTE* body, int count) {
    // Bubble sort: each pass carries the largest remaining tile to the end, so the inner range
    // shrinks by one. A count of 0 or 1 does nothing.
    for (int i = 0; i + 1 < count; ++i)
        for (int j = 0; j + 1 < count - i; ++j)
            if (body[j] > body[j + 1]) std::swap(body[j], body[j + 1]);
}

int CGameLogical::ReplaceCardFromBuf(BYTE* buffer, int length, BYTE find, BYTE replace, bool once) {
    int replaced = 0;
    for (int i = 0; i < length; ++i) {
        if (buffer[i] != find) continue;
        buffer[i] = replace;
        replaced = 1;
        if (once) return 1;
    }
    return replaced;
}

bool CGameLogical::CheckTACard(const BYTE* tiles, int length) {
    int counts[MJ_KIND_COUNT] = {0};
    for (int i = 0; i < length; ++i) {
        // This test has to come first, because the tile is then used as an index into counts.
        if (tiles[i] >= MJ_KIND_COUNT) return false;
        if (++counts[tiles[i]] > 4) return false;
    }
    return true;
}

// ---- start of a hand ----

void CGameLogical::InitRawData() {
    m_taCount = 0;
    // Repeating a generator raises its odds, as the deal picks a slot and not a function. Of the
    // 17 slots, the first three generators hold three each, the next three hold two each and the
    // last two hold one each.
    const TAFunc order[] = {
        &CGameLogical::TAQingYiSe,  &CGameLogical::TAYaoJiu,    &CGameLogical::TAQiDui,
        &CGameLogical::TAQingYiSe,  &CGameLogical::TAYaoJiu,    &CGameLogical::TAQiDui,
        &CGameLogical::TAQingYiSe,  &CGameLogical::TAYaoJiu,    &CGameLogical::TAQiDui,
        &CGameLogical::TAQingPeng,  &CGameLogical::TAJiangPeng, &CGameLogical::TALongQiDui,
        &CGameLogical::TAQingPeng,  &CGameLogical::TAJiangPeng, &CGameLogical::TALongQiDui,
        &CGameLogical::TAQingQiDui, &CGameLogical::TAQingYaJiu,
    };
    for (TAFunc f : order) m_taFuncs[m_taCount++] = f;
    for (int i = m_taCount; i < MJ_TA_FUNCS; ++i) m_taFuncs[i] = nullptr;
}

int CGameLogical::OnInit(bool missingSuit, bool minThreeFan, bool selfDrawBonus, int guaFengXiaYu) {
    m_bloodBattle = 1;
    m_missingSuit = missingSuit ? 1 : 0;
    m_minThreeFan = minThreeFan ? 1 : 0;
    m_selfDrawBonus = selfDrawBonus ? 1 : 0;
    m_guaFengXiaYu = guaFengXiaYu;
    m_minFan = minThreeFan ? 3 : 1;
    return 1;
}

void CGameLogical::OnTableStatusToPlaying() {
    m_banker = static_cast<BYTE>(Rand() % 4);
}

int CGameLogical::OnSceneStatusToPlaying(int, int) {
    // The reset must come before the deal: it rebuilds the deck, puts pos back to 0 and empties
    // the lists that the deal fills.
    InitData();
    DealAllCardEx(0, 0);
    if (m_missingSuit)
        m_phase = MJ_PHASE_DINGQUE;
    else
        SceneStatusToPhasePlaying();
    return 1;
}

void CGameLogical::InitData() {
    m_phase = 0;
    // The banker itself is not reset, so the choice made before this call decides who starts.
    m_curChair = m_banker;
    for (int c = 0; c < MJ_CHAIRS; ++c) {
        PLAYER_DATA& p = m_player[c];
        std::memset(&p, 0, sizeof(p));
        std::memset(p.cards, MJ_NO_CARD, sizeof(p.cards));
        // The fill above also overwrote the count bytes, so they must be set back to 0 or the
        // lists would not count as empty.
        for (int s = 0; s < MJ_LIST_COUNT; ++s) p.cards[s][0] = 0;
        p.drawnCard = MJ_NO_CARD;

        STAND_CARD& st = m_stand[c];
        std::memset(&st, 0, sizeof(st));
        std::memset(st.chair, MJ_NO_CARD, sizeof(st.chair));
        std::memset(st.claimed, MJ_NO_CARD, sizeof(st.claimed));
        std::memset(st.card, MJ_NO_CARD, sizeof(st.card));

        m_huCurt[c].clear();
        m_dingQue[c].chosen = 0;
        m_dingQue[c].suit = MJ_NO_CARD;
        std::memset(m_choose[c], 0, 4);
        m_huList[c].count = 0;
        std::memset(m_huList[c].cards, MJ_NO_CARD, sizeof(m_huList[c].cards));
        std::memset(m_tableCards[c], MJ_NO_CARD, MJ_TABLE_CARDS);
        m_numTableCards[c] = 0;
        m_drawCount[c] = 0;
        m_won[c] = 0;
        m_genCount[c] = 0;
        m_pairCard[c] = MJ_NO_CARD;
        m_zhaHuCount[c] = 0;
        m_numFan[c] = 0;
        m_daJiaoFan[c] = 0;
        m_huaZhuScore[c] = 0;
        m_daJiaoScore[c] = 0;
        m_ziMoScore[c] = 0;
        m_gangRow[c] = 0;
        m_lastGangScore[c] = 0;
        m_lastHuScore[c] = 0;
        m_setWinScore[c] = 0;
        m_setLoseScore[c] = 0;
        m_writeScore[c] = 0;
        for (int d = 0; d < MJ_CHAIRS; ++d) m_gangScore[c][d] = 0;
        std::memset(&m_scores[c], 0, sizeof(Score_Struct));
    }
    m_gangMine.clear();
    m_lastOutChair = MJ_NO_CARD;
    m_lastOutCard = MJ_NO_CARD;
    m_lastAction = 0;
    m_answerCode = 0;
    m_answerChair = MJ_NO_CARD;
    m_numHuChairs = 0;
    std::memset(m_huChairs, MJ_NO_CARD, sizeof(m_huChairs));
    m_qiangGang = false;
    m_qiangGangCard = MJ_NO_CARD;
    m_qiangGangChair = MJ_NO_CARD;
    m_afterGang = false;
    m_afterGangCard = MJ_NO_CARD;
    m_afterGangChair = MJ_NO_CARD;
    m_afterGangKind = 0;
    m_afterGangScore = 0;
    m_gangPassed = false;
    m_gangFlower = 0;
    m_firstRound = 1;
    m_fanCapped = false;
    m_endReason = MJ_END_NONE;
    m_numHuaZhu = 0;
    m_numNoTing = 0;
    m_numWinners = 0;

    // The remainder runs through the kinds four times: code 5 sits at positions 5, 32, 59 and 86.
    // Later steps only swap entries, which preserves the four copies of each kind.
    for (int k = 0; k < MJ_DECK_SIZE; ++k) m_deck.cards[k] = static_cast<BYTE>(k % MJ_KIND_COUNT);
    m_deck.pos = 0;
    std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
}

void CGameLogical::DealAllCardEx(int, int) {
    m_variant = 0;
    // The call still advances the random sequence; without it a source in a given state would lead
    // to another generator.
    Rand();  // drawn and not used

    int n = 0;
    m_lastTAIndex = -1;
    if (m_taCount > 0) {
        // This draw and those inside the generator happen before WashCard reseeds the source, so
        // they do not depend on the seed of this deal.
        m_lastTAIndex = static_cast<int>(Rand() % m_taCount);
        TAFunc generator = m_taFuncs[m_lastTAIndex];
        n = (this->*generator)();
    }
    // A count that does not fit the buffer becomes 0, which turns the deal into an ordinary
    // shuffled one.
    if (n < 0 || n > MJ_TA_LEN) n = 0;
    // The order matters: the chosen tiles must be at the front before the shuffle, which then
    // leaves the first n positions alone.
    ResetTACardBuf(n);
    WashCard(n, m_variant);
    // At this call the deck is in its final order but the hands are still empty. It is made for n
    // = 0 as well.
    if (m_owner) m_owner->OnGetExCard();

    for (int c = 0; c < MJ_CHAIRS; ++c) {
        PLAYER_DATA& p = m_player[c];
        // Each chair takes its thirteen tiles in one go: chair 0 gets positions 0-12, chair 1 gets
        // 13-25, and so on.
        for (int i = 0; i < 13; ++i) AddToHand(static_cast<BYTE>(c), m_deck.cards[m_deck.pos++]);
        p.handCount = 13;
        for (int s = 0; s < MJ_LIST_COUNT; ++s) ListSort(&p.cards[s][1], p.cards[s][0]);
    }
    // The banker's fourteenth tile is kept apart as the drawn tile, outside the suit lists, and
    // handCount stays at 13.
    m_player[m_banker].drawnCard = m_deck.cards[m_deck.pos++];
}

void CGameLogical::ResetTACardBuf(int count) {
    for (int i = 0; i < count && i < MJ_TA_LEN; ++i) {
        BYTE t = m_taCards[i];
        // The search starts at i because the positions before it already hold earlier choices. If
        // tile 5 is wanted at position 2 and found at 32, the two entries trade places. When no
        // copy is left, position i keeps what it has.
        for (int j = i; j < MJ_DECK_SIZE; ++j) {
            if (m_deck.cards[j] != t) continue;
            m_deck.cards[j] = m_deck.cards[i];
            m_deck.cards[i] = t;
            break;
        }
    }
}

void CGameLogical::WashCard(int count, BYTE variant) {
    m_random->Seed(m_clock->Now());
    // A count of MJ_DECK_SIZE or more is treated as a whole shuffle too, which also keeps the span
    // below from being zero or negative as a divisor.
    bool whole = count <= 0 || count >= MJ_DECK_SIZE || variant == MJ_NO_CARD;
    for (int i = 0; i < 400; ++i) {
        long x = Rand();
        long y = Rand();
        int a, b;
        if (whole) {
            a = static_cast<int>(x % MJ_DECK_SIZE);
            b = static_cast<int>(y % MJ_DECK_SIZE);
        } else {
            // Both indexes stay behind the arranged tiles: with count 11 the span is 97 and they
            // fall in 11-107.
            int span = MJ_DECK_SIZE - count;
            a = count + static_cast<int>(x % span);
            b = count + static_cast<int>(y % span);
        }
        std::swap(m_deck.cards[a], m_deck.cards[b]);
    }
}

// ---- arranged starts ----

namespace {
// The inverse of GetCardType and GetCardValue: suit 1 with value 9 gives 9 + 9 - 1 = 17. Suits run
// from 0 to 2 and values from 1 to 9, without a check.
BYTE Code(int suit, int value) {
    return static_cast<BYTE>(suit * 9 + value - 1);
}
}  // namespace

int CGameLogical::TAQingYiSe() {
    std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
    int s = static_cast<int>(Rand() % 3);
    BYTE pool[36];
    // Four entries per rank: 0-3 are 1s and 32-35 are 9s. The swaps keep this stock, so the 11
    // tiles taken cannot include a fifth copy.
    for (int i = 0; i < 36; ++i) pool[i] = Code(s, i / 4 + 1);
    for (int i = 0; i < 50; ++i) {
        int a = static_cast<int>(Rand() % 36);
        int b = static_cast<int>(Rand() % 36);
        std::swap(pool[a], pool[b]);
    }
    std::memcpy(m_taCards, pool, 11);
    return 11;
}

int CGameLogical::TAYaoJiu() {
    std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
    // Drawing the suit to leave out yields two different suits from a single random number.
    int excluded = static_cast<int>(Rand() % 3);
    int suits[2], k = 0;
    for (int s = 0; s < 3; ++s)
        if (s != excluded) suits[k++] = s;
    BYTE pool[24];
    int at = 0;
    // Positions 0-11 get three 1s and three 9s of each suit, and 12-23 add one 1 2 3 and one 9 8 7
    // per suit. That makes exactly four 1s and four 9s in a suit, the most CheckTACard accepts.
    for (int s : suits) {
        for (int i = 0; i < 3; ++i) pool[at++] = Code(s, 1);
        for (int i = 0; i < 3; ++i) pool[at++] = Code(s, 9);
    }
    for (int s : suits) {
        pool[at++] = Code(s, 1);
        pool[at++] = Code(s, 2);
        pool[at++] = Code(s, 3);
        pool[at++] = Code(s, 9);
        pool[at++] = Code(s, 8);
        pool[at++] = Code(s, 7);
    }
    if (!CheckTACard(pool, 24)) return 0;
    for (int i = 0; i < 50; ++i) {
        int a = static_cast<int>(Rand() % 8);
        int b = static_cast<int>(Rand() % 8);
        if (a == b) continue;
        // The first tile of each three is not moved, so positions 0, 3, 6 and 9 hold a 1 or a 9
        // whatever the swaps.
        std::swap(pool[a * 3 + 1], pool[b * 3 + 1]);
        std::swap(pool[a * 3 + 2], pool[b * 3 + 2]);
    }
    int n = 11 + static_cast<int>(Rand() % 2);
    std::memcpy(m_taCards, pool, n);
    if (!CheckTACard(m_taCards, n)) {
        std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
        return 0;
    }
    return n;
}

int CGameLogical::TAQiDui() {
    std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
    BYTE pairs[54];
    // An entry stands for two tiles and each kind has two entries. A kind may thus come up as two
    // pairs, but never as more than four tiles.
    for (int p = 0; p < 54; ++p) pairs[p] = static_cast<BYTE>(p / 2);
    for (int i = 0; i < 200; ++i) {
        int a = static_cast<int>(Rand() % 54);
        int b = static_cast<int>(Rand() % 54);
        std::swap(pairs[a], pairs[b]);
    }
    int n = 11 + static_cast<int>(Rand() % 2);
    // Halving the index writes each entry twice: 11 tiles are five pairs and a single, 12 are six
    // pairs.
    for (int i = 0; i < n; ++i) m_taCards[i] = pairs[i / 2];
    return n;
}

int CGameLogical::TAQingPeng() {
    std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
    int s = static_cast<int>(Rand() % 3);
    BYTE trips[9];
    for (int i = 0; i < 9; ++i) trips[i] = Code(s, i + 1);
    for (int i = 0; i < 50; ++i) {
        int a = static_cast<int>(Rand() % 9);
        int b = static_cast<int>(Rand() % 9);
        std::swap(trips[a], trips[b]);
    }
    // Each entry is written three times until the tiles run out, which gives three triplets and a
    // pair. The nine ranks are distinct, so no rank exceeds three copies.
    for (int i = 0; i < 11; ++i) m_taCards[i] = trips[i / 3];
    return 11;
}

int CGameLogical::TAJiangPeng() {
    std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
    BYTE trips[9];
    int at = 0;
    for (int s = 0; s < 3; ++s)
        for (int v : {2, 5, 8}) trips[at++] = Code(s, v);
    for (int i = 0; i < 50; ++i) {
        int a = static_cast<int>(Rand() % 9);
        int b = static_cast<int>(Rand() % 9);
        std::swap(trips[a], trips[b]);
    }
    // Twelve tiles make four triplets; eleven make three and a pair. They come from the nine kinds
    // of rank 2, 5 and 8 across the suits.
    int n = 11 + static_cast<int>(Rand() % 2);
    for (int i = 0; i < n; ++i) m_taCards[i] = trips[i / 3];
    return n;
}

int CGameLogical::TALongQiDui() {
    std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
    BYTE pairs[54];
    for (int p = 0; p < 54; ++p) pairs[p] = static_cast<BYTE>(p / 2);
    for (int i = 0; i < 200; ++i) {
        int a = static_cast<int>(Rand() % 54);
        int b = static_cast<int>(Rand() % 54);
        std::swap(pairs[a], pairs[b]);
    }
    BYTE first = pairs[0], second = pairs[1];
    // The first two entries must be the same kind to give four equal tiles. The other entry of
    // first, which lies at 2 or later, takes second in exchange, so each kind keeps two entries: 5
    // 9 ... 5 becomes 5 5 ... 9.
    if (first != second) {
        pairs[1] = first;
        for (int p = 2; p < 54; ++p) {
            if (pairs[p] != first) continue;
            pairs[p] = second;
            break;
        }
    }
    // Positions 0-3 are the four equal tiles, 4-9 are three more pairs and 10 is a single.
    for (int i = 0; i < 11; ++i) m_taCards[i] = pairs[i / 2];
    return 11;
}

int CGameLogical::TAQingQiDui() {
    std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
    int s = static_cast<int>(Rand() % 3);
    BYTE pairs[18];
    // Each rank of the one suit is entered twice, so a rank can supply two pairs and reaches four
    // tiles at most.
    for (int p = 0; p < 18; ++p) pairs[p] = Code(s, p / 2 + 1);
    for (int i = 0; i < 50; ++i) {
        int a = static_cast<int>(Rand() % 18);
        int b = static_cast<int>(Rand() % 18);
        std::swap(pairs[a], pairs[b]);
    }
    for (int i = 0; i < 11; ++i) m_taCards[i] = pairs[i / 2];
    return 11;
}

int CGameLogical::TAQingYaJiu() {
    std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
    int s = static_cast<int>(Rand() % 3);
    // The pool has four 1s, four 9s and two each of 2, 3, 7 and 8. The swaps below only reorder
    // it, so no rank can pass four copies.
    const int values[16] = {1, 1, 1, 9, 9, 9, 1, 2, 3, 9, 8, 7, 2, 3, 7, 8};
    BYTE pool[16];
    for (int i = 0; i < 16; ++i) pool[i] = Code(s, values[i]);
    for (int i = 0; i < 50; ++i) {
        // One index falls in the first twelve entries and the other in the last four, which lets
        // the spare 2 3 7 8 move forward into the part that is copied.
        int x = static_cast<int>(Rand() % 12);
        int y = 12 + static_cast<int>(Rand() % 4);
        std::swap(pool[x], pool[y]);
        // With a and b at most 4, the highest index touched is 4 * 3 + 2 = 14, inside the 16
        // entries.
        int a = static_cast<int>(Rand() % 5);
        int b = static_cast<int>(Rand() % 5);
        if (a == b) continue;
        std::swap(pool[a * 3 + 1], pool[b * 3 + 1]);
        std::swap(pool[a * 3 + 2], pool[b * 3 + 2]);
    }
    std::memcpy(m_taCards, pool, 11);
    if (!CheckTACard(m_taCards, 11)) {
        std::memset(m_taCards, MJ_NO_CARD, sizeof(m_taCards));
        return 0;
    }
    return 11;
}

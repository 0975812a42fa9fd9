// Builds chosen table positions for the mahjong engine tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/mahjong/GameLogical.h"

// Tiles as digits followed by a suit letter: m wan, s tiao, p tong ("123m 55s 9p").
inline std::vector<BYTE> Tiles(const std::string& text) {
    // Digits wait in pending until a suit letter supplies their base, so "123m 55s 9p" becomes 0,
    // 1, 2, 13, 13, 26. Order and duplicates are kept, spaces and other characters are skipped,
    // and digits with no suit letter after them are dropped.
    std::vector<BYTE> out, pending;
    for (char ch : text) {
        if (ch >= '1' && ch <= '9') {
            pending.push_back(static_cast<BYTE>(ch - '1'));
        } else if (ch == 'm' || ch == 's' || ch == 'p') {
            int base = ch == 'm' ? 0 : ch == 's' ? 9 : 18;
            for (BYTE v : pending) out.push_back(static_cast<BYTE>(base + v));
            pending.clear();
        }
    }
    return out;
}

// Takes the first tile of the text; text that yields no tile makes at(0) throw std::out_of_range.
inline BYTE Tile(const std::string& text) {
    return Tiles(text).at(0);
}

// Element 0 of an engine list holds its length and the tiles start at element 1, so a length of 0
// gives an empty vector.
inline std::vector<BYTE> ListTiles(const BYTE* list) {
    return std::vector<BYTE>(list + 1, list + 1 + list[0]);
}

// Joins the three suit lists in suit order. The drawn tile sits in its own field and is not
// included, so callers that need it must read drawnCard too.
inline std::vector<BYTE> HandTiles(const PLAYER_DATA& p) {
    std::vector<BYTE> out;
    for (int s = 0; s < 3; ++s)
        for (BYTE t : ListTiles(p.cards[s])) out.push_back(t);
    return out;
}

inline std::vector<BYTE> HuListTiles(const HU_LIST* l) {
    return std::vector<BYTE>(l->cards, l->cards + l->count);
}

inline std::vector<BYTE> HuItems(const HU_CURT& h) {
    return std::vector<BYTE>(h.items, h.items + h.itemCount);
}

// Most accessors return references or pointers into the engine, so a test can write state in
// place, without the checks that a game message would go through.
struct MJTestAccess {
    static PLAYER_DATA& Player(CGameLogical& g, BYTE c) { return g.m_player[c]; }
    static STAND_CARD& Stand(CGameLogical& g, BYTE c) { return g.m_stand[c]; }
    static HU_CURT& Hu(CGameLogical& g, BYTE c) { return g.m_huCurt[c]; }
    static BYTE* Choose(CGameLogical& g, BYTE c) { return g.m_choose[c]; }
    static CARD_BUF& Deck(CGameLogical& g) { return g.m_deck; }
    static int& Phase(CGameLogical& g) { return g.m_phase; }
    static BYTE& Cur(CGameLogical& g) { return g.m_curChair; }
    static BYTE& Banker(CGameLogical& g) { return g.m_banker; }
    static BYTE& FirstRound(CGameLogical& g) { return g.m_firstRound; }
    static BYTE* DrawCount(CGameLogical& g) { return g.m_drawCount; }
    static BYTE& NumTable(CGameLogical& g, BYTE c) { return g.m_numTableCards[c]; }
    static BYTE& LastOutCard(CGameLogical& g) { return g.m_lastOutCard; }
    static BYTE& LastOutChair(CGameLogical& g) { return g.m_lastOutChair; }
    static BYTE* Won(CGameLogical& g) { return g.m_won; }
    static BYTE& NumWinners(CGameLogical& g) { return g.m_numWinners; }
    static DING_QUE* DingQue(CGameLogical& g) { return g.m_dingQue; }
    static void DealCard(CGameLogical& g, BYTE c) { g.DealCard(c); }
    static void FirstTurn(CGameLogical& g) { g.SceneStatusToPhasePlaying(); }
    // Passes the one tile for both card arguments of the engine call.
    static void AddStand(CGameLogical& g, BYTE c, BYTE kind, BYTE src, BYTE card) {
        g.AddStand(c, kind, src, card, card);
    }
    static void PayGang(CGameLogical& g, BYTE maker, int cmd, BYTE discarder) {
        g.PayGang(maker, cmd, discarder);
    }
    static void AddHuItem(CGameLogical& g, BYTE c, BYTE item) { g.AddHuItem(c, item); }
    static BYTE CardAtPosition(const CGameLogical& g, BYTE c, BYTE pos) { return g.CardAtPosition(c, pos); }
    // Appends to the chair's discard row and raises its count; once the row holds MJ_TABLE_CARDS
    // tiles, further ones are ignored.
    static void AddTable(CGameLogical& g, BYTE c, BYTE card) {
        if (g.m_numTableCards[c] < MJ_TABLE_CARDS) g.m_tableCards[c][g.m_numTableCards[c]++] = card;
    }
    static void SetWon(CGameLogical& g, BYTE c) { g.SetWon(c); }
};

// Counts the lifetime callbacks of an engine.
struct CountingOwner : GameLogicalOwner {
    // Both counters start at zero and only rise, so they total the callbacks over the owner's
    // whole life.
    int logicOver = 0;
    int exCard = 0;
    void OnLogicOver() override { ++logicOver; }
    void OnGetExCard() override { ++exCard; }
};

// A table built from chosen hands, melds and wall order.
class MJTable {
  public:
    explicit MJTable(bool missingSuit = false, bool minThreeFan = false, bool selfDrawBonus = false) {
        g.OnInit(missingSuit, minThreeFan, selfDrawBonus, 1);
        g.InitData();
        g.SetOwner(&owner);
        // These writes follow OnInit and InitData so that setup cannot overwrite them. They place
        // the table past the first round, with two draws on record for each chair.
        MJTestAccess::FirstRound(g) = 0;
        for (int c = 0; c < MJ_CHAIRS; ++c) MJTestAccess::DrawCount(g)[c] = 2;
    }

    // Sets the chair's concealed tiles; the hand count follows the melds.
    MJTable& Hand(BYTE chair, const std::string& text) {
        PLAYER_DATA& p = MJTestAccess::Player(g, chair);
        // The fill also puts MJ_NO_CARD in the length bytes, so the next loop must zero them
        // before ListInsert can use the lists.
        std::memset(p.cards, MJ_NO_CARD, sizeof(p.cards));
        for (int s = 0; s < MJ_LIST_COUNT; ++s) p.cards[s][0] = 0;
        for (BYTE t : Tiles(text)) CGameLogical::ListInsert(p.cards[CGameLogical::GetCardType(t)], t);
        // Each meld takes three tiles off the count, so two melds give 13 - 6 = 7. The count
        // ignores how many tiles the text holds, so the text has to match it.
        p.handCount = static_cast<BYTE>(13 - 3 * MJTestAccess::Stand(g, chair).count);
        return *this;
    }

    MJTable& Meld(BYTE chair, BYTE kind, const std::string& tile, BYTE source) {
        MJTestAccess::AddStand(g, chair, kind, source, Tile(tile));
        // Recomputed after AddStand so the new meld is included; Hand uses the same formula, so
        // the two can be called in either order.
        MJTestAccess::Player(g, chair).handCount =
            static_cast<BYTE>(13 - 3 * MJTestAccess::Stand(g, chair).count);
        return *this;
    }

    MJTable& Que(BYTE chair, int suit) {
        MJTestAccess::DingQue(g)[chair].chosen = 1;
        MJTestAccess::DingQue(g)[chair].suit = static_cast<BYTE>(suit);
        return *this;
    }

    MJTable& Discards(BYTE chair, const std::string& text) {
        for (BYTE t : Tiles(text)) MJTestAccess::AddTable(g, chair, t);
        return *this;
    }

    // The wall: the given tiles are drawn next, then every other unseen tile (or none when
    // `only` is set).
    MJTable& Wall(const std::string& next, bool only = false) {
        // Starts from four copies of each kind and subtracts what the table shows, so hands, melds
        // and discards must be set before the wall is built.
        int counts[MJ_KIND_COUNT];
        for (int k = 0; k < MJ_KIND_COUNT; ++k) counts[k] = 4;
        for (BYTE c = 0; c < MJ_CHAIRS; ++c) {
            const PLAYER_DATA& p = MJTestAccess::Player(g, c);
            for (BYTE t : HandTiles(p)) --counts[t];
            if (p.drawnCard != MJ_NO_CARD) --counts[p.drawnCard];
            const STAND_CARD& st = MJTestAccess::Stand(g, c);
            // A peng uses up three copies; every other meld kind is counted as four.
            for (int i = 0; i < st.count; ++i) counts[st.card[i]] -= st.kind[i] == MJ_STAND_PENG ? 3 : 4;
            for (int i = 0; i < g.GetNumTableCards(c); ++i) --counts[g.GetTableCards(c)[i]];
        }
        // The last discard is counted apart from the table rows, so a tile present in both places
        // is subtracted twice.
        if (g.GetLastOutCard() != MJ_NO_CARD) --counts[g.GetLastOutCard()];
        std::vector<BYTE> wall;
        for (BYTE t : Tiles(next)) {
            wall.push_back(t);
            // Lowering the count here keeps the filler below from adding the same copy again.
            --counts[t];
        }
        if (!only)
            for (int k = 0; k < MJ_KIND_COUNT; ++k)
                for (int i = 0; i < counts[k]; ++i) wall.push_back(static_cast<BYTE>(k));
        // A negative count means the position uses more than four of a kind. The test is marked as
        // failed but the wall is still built.
        for (int k = 0; k < MJ_KIND_COUNT; ++k) EXPECT_GE(counts[k], 0) << "tile " << k << " used too often";
        CARD_BUF& deck = MJTestAccess::Deck(g);
        // The wall is aligned to the end of the deck: five tiles put pos at MJ_DECK_SIZE - 5.
        // Slots before pos count as already drawn and get filler codes that do not mirror the
        // tiles on the table.
        deck.pos = static_cast<BYTE>(MJ_DECK_SIZE - wall.size());
        for (int i = 0; i < deck.pos; ++i) deck.cards[i] = static_cast<BYTE>(i % MJ_KIND_COUNT);
        for (size_t i = 0; i < wall.size(); ++i) deck.cards[deck.pos + i] = wall[i];
        return *this;
    }

    // Win-tile lists of every chair at the table minimum, then the chair draws.
    MJTable& Draw(BYTE chair) {
        // Win lists are prepared from the hands as they stand before the draw, and chairs that
        // have already won keep theirs. Call this after the hands and the wall are in place.
        for (BYTE c = 0; c < MJ_CHAIRS; ++c)
            if (!g.IsHuChair(c)) g.InitHuList(c);
        MJTestAccess::Phase(g) = MJ_PHASE_PLAY;
        MJTestAccess::DealCard(g, chair);
        return *this;
    }

    bool Send(BYTE chair, int command, BYTE arg = 0) {
        // The argument goes in byte 0 and the other seven bytes are zero; the result is whatever
        // the engine returns for the message.
        BYTE data[8] = {arg};
        return g.OnGameMessage(chair, command, data, sizeof(data));
    }

    // Discards the tile (by code) from the current chair's hand or drawn slot.
    bool Discard(BYTE chair, BYTE card) {
        const PLAYER_DATA& p = g.GetPlayerData()[chair];
        // Position 13 is the drawn slot and 0 to 12 are the concealed tiles. The drawn slot is
        // tried first, so it is the one discarded when the hand holds the same tile.
        if (p.drawnCard == card) return Send(chair, MJ_CMD_OUT, 13);
        for (BYTE pos = 0; pos < 13; ++pos)
            if (MJTestAccess::CardAtPosition(g, chair, pos) == card) return Send(chair, MJ_CMD_OUT, pos);
        // A missing tile fails the test here, which tells it apart from a discard the engine
        // refused, as both return false.
        ADD_FAILURE() << "tile " << int(card) << " not in chair " << int(chair) << "'s hand";
        return false;
    }

    const PLAYER_DATA& P(BYTE c) const { return g.GetPlayerData()[c]; }
    const BYTE* Ch(BYTE c) const { return g.GetChooseBuf(c); }
    int Total(BYTE c) const { return g.GetScore()[c].score; }

    CGameLogical g;
    CountingOwner owner;
};

// Whole hands played by four computer players, checked after every command.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

#include "modules/mahjong/MJSelfPlay.h"
#include "tests/modules/mahjong/MJTestSupport.h"

namespace {

// Checks one hand as it is played.
class HandChecker {
  public:
    // One checker serves the 400 hands of a mode, so it is reset before each hand. A won tile left
    // from the last hand would be counted again by CheckTiles, and an old MJ_PHASE_OVER would make
    // the new hand's first phase look illegal.
    void Reset() {
        m_prevPhase = -1;
        m_prevWon = 0;
        m_winTiles.clear();
        m_failure.clear();
        m_steps = 0;
    }

    // Once a failure is stored, later commands are ignored, so the message names the step where
    // the hand first went wrong and not its consequences.
    void operator()(const CGameLogical& g, BYTE chair, int command, BYTE arg, bool accepted) {
        if (!m_failure.empty()) return;
        ++m_steps;
        std::ostringstream where;
        where << "step " << m_steps << " chair " << int(chair) << " command " << command << " arg "
              << int(arg);
        CheckPhase(g, where.str());
        // Wins are recorded before the tiles are counted: a tile just won is no longer in the
        // wall, and CheckTiles finds it through m_winTiles.
        TrackWins(g);
        CheckTiles(g, where.str());
        CheckHands(g, where.str());
        if (g.GetNumWinners() > 3) Fail(where.str() + ": more than three winners");
    }

    const std::string& Failure() const { return m_failure; }

  private:
    void Fail(const std::string& text) {
        if (m_failure.empty()) m_failure = text;
    }

    void CheckPhase(const CGameLogical& g, const std::string& where) {
        int phase = g.GetPhase();
        static const std::map<int, std::vector<int>> allowed = {
            {MJ_PHASE_DINGQUE, {MJ_PHASE_DINGQUE, MJ_PHASE_PLAY}},
            {MJ_PHASE_PLAY, {MJ_PHASE_PLAY, MJ_PHASE_ANSWER, MJ_PHASE_OVER}},
            {MJ_PHASE_ANSWER, {MJ_PHASE_ANSWER, MJ_PHASE_PLAY, MJ_PHASE_OVER}},
            {MJ_PHASE_OVER, {MJ_PHASE_OVER}},
        };
        // -1 means no earlier command in this hand, so the first phase seen is accepted whatever
        // it is.
        if (m_prevPhase >= 0) {
            auto it = allowed.find(m_prevPhase);
            bool ok = it != allowed.end();
            if (ok) {
                ok = false;
                for (int p : it->second) ok = ok || p == phase;
            }
            if (!ok) Fail(where + ": phase " + std::to_string(m_prevPhase) + " -> " + std::to_string(phase));
        }
        m_prevPhase = phase;
        // In the play phase the current chair must hold a tile beyond its concealed ones. This
        // covers a chair that has just taken a pong: it draws nothing, yet drawnCard must be
        // filled.
        if (phase == MJ_PHASE_PLAY) {
            BYTE cur = g.GetCurChair();
            const PLAYER_DATA& p = g.GetPlayerData()[cur];
            if (g.IsHuChair(cur)) Fail(where + ": a winner is current");
            if (p.drawnCard == MJ_NO_CARD) Fail(where + ": current chair without a tile to discard");
            if (p.state != MJ_STATE_OUT && p.state != MJ_STATE_CHOOSE)
                Fail(where + ": current chair cannot act");
        }
    }

    // A won tile is the winner's own (self-drawn) or shared by every winner of that tile.
    void TrackWins(const CGameLogical& g) {
        BYTE won = 0;
        for (BYTE c = 0; c < 4; ++c)
            if (g.IsHuChair(c)) won |= static_cast<BYTE>(1 << c);
        // Bits set now but not after the previous command. With m_prevWon 0001 and won 0101, fresh
        // is 0100: chair 2 has just won.
        BYTE fresh = won & static_cast<BYTE>(~m_prevWon);
        bool shared = false;
        for (BYTE c = 0; c < 4; ++c) {
            if (!(fresh & (1 << c))) continue;
            const HU_CURT& hu = g.GetHuCurt()[c];
            bool robbed = false;
            // A robbed kong is marked MJ_HU_ZIMO like a self-draw, but several chairs may win its
            // one tile together. The fan items tell the two cases apart.
            for (int i = 0; i < hu.itemCount; ++i) robbed = robbed || hu.items[i] == MJ_FAN_QIANGGANG;
            if (hu.kind == MJ_HU_ZIMO && !robbed) {
                m_winTiles.push_back(hu.card);
            } else if (!shared) {
                // If two chairs win on one discard in the same command, the first pushes the tile
                // and the second adds nothing. Pushing it twice would give that kind five tiles.
                m_winTiles.push_back(hu.card);
                shared = true;
            }
        }
        m_prevWon = won;
    }

    void CheckTiles(const CGameLogical& g, const std::string& where) {
        int counts[MJ_KIND_COUNT] = {0};
        int total = 0;
        auto add = [&](BYTE t, int n) {
            // A code out of range is reported and left out, since counts[t] would lie outside the
            // array.
            if (t >= MJ_KIND_COUNT) {
                Fail(where + ": bad tile code " + std::to_string(t));
                return;
            }
            counts[t] += n;
            total += n;
        };
        const CARD_BUF* deck = g.GetCardBuf();
        // Tiles before pos have been dealt and are counted where they lie now.
        for (int i = deck->pos; i < MJ_DECK_SIZE; ++i) add(deck->cards[i], 1);
        for (BYTE c = 0; c < 4; ++c) {
            const PLAYER_DATA& p = g.GetPlayerData()[c];
            for (BYTE t : HandTiles(p)) add(t, 1);
            // A winner's tile comes in through m_winTiles, so its drawnCard is skipped to avoid
            // counting the tile twice.
            if (!g.IsHuChair(c) && p.drawnCard != MJ_NO_CARD) add(p.drawnCard, 1);
            const STAND_CARD& st = g.GetStandCard()[c];
            for (int i = 0; i < st.count; ++i) add(st.card[i], st.kind[i] == MJ_STAND_PENG ? 3 : 4);
            for (int i = 0; i < g.GetNumTableCards(c); ++i) add(g.GetTableCards(c)[i], 1);
        }
        // The latest discard is held apart from the table tiles until it is settled, so it needs
        // its own entry.
        if (g.GetLastOutCard() != MJ_NO_CARD) add(g.GetLastOutCard(), 1);
        for (BYTE t : m_winTiles) add(t, 1);
        if (total != MJ_DECK_SIZE) Fail(where + ": " + std::to_string(total) + " tiles on the table");
        // The total alone would miss a duplicate that makes up for a lost tile, such as five of
        // one kind and three of another.
        for (int k = 0; k < MJ_KIND_COUNT; ++k)
            if (counts[k] != 4)
                Fail(where + ": tile " + std::to_string(k) + " held " + std::to_string(counts[k]));
    }

    void CheckHands(const CGameLogical& g, const std::string& where) {
        for (BYTE c = 0; c < 4; ++c) {
            const PLAYER_DATA& p = g.GetPlayerData()[c];
            int melds = g.GetStandCard()[c].count;
            // One meld leaves 10 concealed tiles, two leave 7. A kong also takes three, because a
            // replacement draw makes up for its fourth tile. The drawn tile is not part of this
            // count.
            if (p.handCount != 13 - 3 * melds)
                Fail(where + ": chair " + std::to_string(c) + " hand count " + std::to_string(p.handCount));
            if (static_cast<int>(HandTiles(p).size()) != p.handCount)
                Fail(where + ": chair " + std::to_string(c) + " lists disagree with the hand count");
        }
    }

    int m_prevPhase = -1;
    BYTE m_prevWon = 0;
    std::vector<BYTE> m_winTiles;
    std::string m_failure;
    int m_steps = 0;
};

struct Mode {
    const char* name;
    bool missingSuit, minThreeFan, selfDrawBonus;
    BYTE aiLevel;
};

}  // namespace

TEST(MJSelfPlay, ThousandsOfHandsKeepTheInvariants) {
    const Mode modes[] = {
        {"missing suit", true, false, true, 4},
        {"no missing suit", false, false, false, 4},
        {"three fan minimum", true, true, true, 4},
        {"basic players", true, false, false, 2},
    };
    // Robbed kongs must turn up once over the four modes together, while the other events are
    // required in each mode.
    int robbedAll = 0;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        MJSelfPlayOptions options;
        options.missingSuit = mode.missingSuit;
        options.minThreeFan = mode.minThreeFan;
        options.selfDrawBonus = mode.selfDrawBonus;
        options.aiLevel = mode.aiLevel;
        MJSelfPlay play(options);
        HandChecker checker;
        int wallEnds = 0, thirdWins = 0, wins = 0, kongs = 0, robbed = 0;
        const long hands = 400;
        for (long seed = 1; seed <= hands; ++seed) {
            checker.Reset();
            // std::ref keeps the checks working on this checker even if the callback is copied, so
            // Failure() below sees what they found.
            MJSelfPlayResult r = play.PlayHand(seed, std::ref(checker));
            ASSERT_EQ(checker.Failure(), "") << "seed " << seed;
            ASSERT_FALSE(r.stuck) << "seed " << seed;
            ASSERT_EQ(play.Engine().GetPhase(), MJ_PHASE_OVER) << "seed " << seed;
            ASSERT_LE(r.winners, 3);
            ASSERT_TRUE(r.endReason == MJ_END_NO_CARD || (r.endReason == MJ_END_THIRD_HU && r.winners == 3))
                << "seed " << seed;
            int sum = r.scores[0] + r.scores[1] + r.scores[2] + r.scores[3];
            // Scores cancel out except for 96 lost per false claim. As the next check demands no
            // such claim, the sum has to be 0 here.
            ASSERT_EQ(sum, -96 * r.falseClaims) << "seed " << seed;
            ASSERT_EQ(r.falseClaims, 0) << "seed " << seed;
            ASSERT_EQ(r.refusedKongs, 0) << "seed " << seed;
            const CGameLogical& g = play.Engine();
            for (BYTE c = 0; c < 4; ++c) {
                const Score_Struct& s = g.GetScore()[c];
                // The same play object runs 400 hands, yet these counters must show exactly one
                // result: they describe a single hand and do not pile up.
                ASSERT_EQ(s.win + s.lose + s.draw, 1);
                ASSERT_EQ(s.last, 1);
                const STAND_CARD& st = g.GetStandCard()[c];
                for (int i = 0; i < st.count; ++i) {
                    kongs += st.kind[i] != MJ_STAND_PENG;
                }
                const HU_CURT& hu = g.GetHuCurt()[c];
                for (int i = 0; i < hu.itemCount; ++i) robbed += hu.items[i] == MJ_FAN_QIANGGANG;
            }
            wallEnds += r.endReason == MJ_END_NO_CARD;
            thirdWins += r.endReason == MJ_END_THIRD_HU;
            wins += r.winners;
        }
        // The hands reach both endings and see wins and kongs.
        EXPECT_GT(wallEnds, 0);
        EXPECT_GT(thirdWins, 0);
        EXPECT_GT(wins, static_cast<int>(hands / 2));
        EXPECT_GT(kongs, 0);
        robbedAll += robbed;
    }
    // Some kongs were robbed along the way.
    EXPECT_GT(robbedAll, 0);
}

TEST(MJSelfPlay, SeededHandsRepeat) {
    // Two separate objects play the same seeds in the same order, so a result that depends on
    // anything but the seed and the hands before it shows up as a difference.
    MJSelfPlay a, b;
    for (long seed : {3L, 99L, 123456L}) {
        MJSelfPlayResult x = a.PlayHand(seed);
        MJSelfPlayResult y = b.PlayHand(seed);
        EXPECT_EQ(x.commands, y.commands);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(x.scores[c], y.scores[c]);
        // Comparing the whole buffer covers the order of the tiles and also how far the wall was
        // drawn.
        EXPECT_EQ(0, std::memcmp(a.Engine().GetCardBuf(), b.Engine().GetCardBuf(), sizeof(CARD_BUF)));
    }
    MJSelfPlayResult one = a.PlayHand(1), two = a.PlayHand(2);
    // Different seeds play different hands (memcmp's sign is not to be added to a flag).
    EXPECT_TRUE(std::memcmp(&one.scores, &two.scores, sizeof(one.scores)) != 0 || one.commands != two.commands);
}

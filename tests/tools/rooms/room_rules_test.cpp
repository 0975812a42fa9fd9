// The room servers' own rules: hold'em hand values, pots and splits; which Doudizhu plays the
// server lets stand; the settlement's cap on losses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/rooms/DdzRules.h"
#include "tools/rooms/HandRank.h"

namespace {

using tools::HandCategory;

// "As" "Td" "2c": rank then suit (d, c, h, s as the card numbers count suits).
int card(const std::string& s) {
    const std::string ranks = "23456789TJQKA";
    const std::string suits = "dchs";
    return static_cast<int>(suits.find(s[1]) * 13 + ranks.find(s[0]));
}
std::vector<int> cards(const std::string& list) {
    std::vector<int> out;
    for (size_t i = 0; i + 1 < list.size(); i += 3) out.push_back(card(list.substr(i, 2)));
    return out;
}

TEST(HandRankTest, EveryCategoryFromSevenCards) {
    struct Case {
        const char* cards;
        HandCategory category;
        int protocol;
        int top;  // the first deciding rank
    } cases[] = {
        {"As Ks Qs Js Ts 2d 3c", HandCategory::RoyalFlush, 1, 12},
        {"9h 8h 7h 6h 5h Ah Kd", HandCategory::StraightFlush, 2, 7},
        {"5d 4d 3d 2d Ad Kd Qc", HandCategory::StraightFlush, 2, 3},  // the wheel, not the flush
        {"7c 7d 7h 7s Kd 2c 3c", HandCategory::Quads, 3, 5},
        {"3c 3d 3h As Ad Kd Ks", HandCategory::FullHouse, 4, 1},
        {"2h 9h Jh 4h 6h 6d 6c", HandCategory::Flush, 5, 9},
        {"Ac 2d 3h 4s 5c Kd Qd", HandCategory::Straight, 6, 3},
        {"Tc Jd Qh Ks Ac 2d 2h", HandCategory::Straight, 6, 12},
        {"8c 8d 8h Ks 2c 4d 6h", HandCategory::Trips, 7, 6},
        {"Jc Jd 4h 4s Ac 2d 9h", HandCategory::TwoPair, 8, 9},
        {"Qc Qd 4h 7s Ac 2d 9h", HandCategory::OnePair, 9, 10},
        {"Ac Kd 4h 7s 9c 2d Jh", HandCategory::HighCard, 10, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        tools::HandValue v = tools::bestHand(cards(c.cards));
        EXPECT_EQ(v.category, c.category);
        EXPECT_EQ(v.protocolCategory(), c.protocol);
        EXPECT_EQ(v.ranks[0], c.top);
        for (int x : v.cards) EXPECT_GE(x, 0);
    }
}

TEST(HandRankTest, KickersTiesAndTheBestFive) {
    struct Case {
        const char* a;
        const char* b;
        int expected;  // compare(a, b)
    } cases[] = {
        {"7c 7d 7h 7s Kd 2c 3c", "7c 7d 7h 7s Qd 2c 3c", 1},   // quads on the board: the kicker
        {"3c 3d 3h As Ad 9c 8d", "2c 2d 2h Ks Kd 9c 8d", 1},   // trips decide a full house first
        {"Ac Ad Ah 2s 2d 9c 8d", "Ac Ad Ah Ks Kd 9c 8d", -1},  // then the pair
        {"2h 9h Jh 4h 6h", "2d 9d Jd 3d 6d", 1},               // the fifth flush card
        {"Ac 2d 3h 4s 5c", "2c 3d 4h 5s 6c", -1},              // the wheel is the lowest straight
        {"Jc Jd 4h 4s Ac", "Jh Js 4c 4d Kc", 1},               // two pair: the kicker
        {"Jc Jd 4h 4s Ac", "Jh Js 5c 5d 2c", -1},              // two pair: the second pair first
        {"Qc Qd 4h 7s Ac", "Qh Qs 4c 7d Kc", 1},               // one pair: kickers in order
        {"Ac Kd 4h 7s 9c", "Ad Kc 4s 7h 9d", 0},               // same ranks: a tie
        {"Ac Kd 4h 7s 9c 2d 3d", "Ad Kc 4s 7h 9d 2h 3h", 0},   // low cards outside the five
        {"Ks Qs Js Ts 9s", "Ah Kh Qh Jh Th", -1},              // straight flush below royal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(tools::compareHands(tools::bestHand(cards(c.a)), tools::bestHand(cards(c.b))), c.expected);
        EXPECT_EQ(tools::compareHands(tools::bestHand(cards(c.b)), tools::bestHand(cards(c.a))), -c.expected);
    }
    // the five cards shown are those of the value: two pair with the ace kicker, not the nine
    tools::HandValue v = tools::bestHand(cards("Jc Jd 4h 4s Ac 2d 9h"));
    std::vector<int> five(v.cards.begin(), v.cards.end());
    std::sort(five.begin(), five.end());
    std::vector<int> want = cards("Jc Jd 4h 4s Ac");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(five, want);
}

TEST(PotTest, SidePotsFromWhatEachSeatPutIn) {
    struct Case {
        const char* name;
        std::vector<long long> putIn;
        std::vector<bool> folded;
        std::vector<long long> amounts;
        std::vector<std::vector<int>> seats;
    } cases[] = {
        {"everyone matched", {200, 200, 200}, {false, false, false}, {600}, {{0, 1, 2}}},
        {"a short all-in",
         {2000, 1000, 2000, 2000, 2000},
         {false, false, false, false, false},
         {5000, 4000},
         {{0, 1, 2, 3, 4}, {0, 2, 3, 4}}},
        {"three levels and a fold between",
         {100, 300, 300, 200},
         {false, false, false, true},
         {400, 500},
         {{0, 1, 2}, {1, 2}}},
        {"folded chips above every live amount", {100, 100, 300}, {false, false, true}, {500}, {{0, 1}}},
        {"a fold before putting anything in", {0, 50, 50}, {true, false, false}, {100}, {{1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tools::Pot> pots = tools::buildPots(c.putIn, c.folded);
        ASSERT_EQ(pots.size(), c.amounts.size());
        long long sum = 0;
        for (size_t i = 0; i < pots.size(); ++i) {
            EXPECT_EQ(pots[i].amount, c.amounts[i]);
            EXPECT_EQ(pots[i].seats, c.seats[i]);
            sum += pots[i].amount;
        }
        long long in = 0;
        for (long long x : c.putIn) in += x;
        EXPECT_EQ(sum, in);  // no chip lost or made
    }
}

TEST(PotTest, UncalledBetsAndSplits) {
    // 500 against at most 300 elsewhere: 200 goes back; nothing for the others
    std::vector<long long> putIn = {100, 300, 500, 200};
    std::vector<bool> folded = {false, false, false, true};
    EXPECT_EQ(tools::uncalledExcess(putIn, folded, 2), 200);
    EXPECT_EQ(tools::uncalledExcess(putIn, folded, 1), 0);
    EXPECT_EQ(tools::uncalledExcess(putIn, folded, 3), 0);  // a folded seat gets nothing back
    // a folded seat's bet still counts as matched
    EXPECT_EQ(tools::uncalledExcess({300, 200}, {true, false}, 1), 0);

    struct Case {
        long long amount;
        size_t winners;
        std::vector<long long> shares;
    } cases[] = {{100, 1, {100}}, {100, 2, {50, 50}}, {5, 2, {3, 2}}, {100, 3, {34, 33, 33}}, {7, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " among " + std::to_string(c.winners));
        EXPECT_EQ(tools::splitPot(c.amount, c.winners), c.shares);
    }
}

// Doudizhu card codes: suit s (1 to 4) and face f (1 ace .. 13 king) is (s - 1) * 13 + f.
int ddz(int face, int suit = 1) {
    return (suit - 1) * 13 + face;
}

TEST(DdzRulesTest, PlaysThatDoNotStandOrDoNotBeatAreRefused) {
    const std::vector<int> hand = {ddz(5),    ddz(5, 2), ddz(6), ddz(6, 2), ddz(6, 3),
                                   ddz(6, 4), ddz(9),    53,     54};
    const SPaiType pairOfSixes = CardRules::getType({ddz(6), ddz(6, 2)});
    const SPaiType pairOfFives = CardRules::getType({ddz(5), ddz(5, 2)});
    struct Case {
        const char* name;
        std::vector<int> play;
        const SPaiType* toBeat;
        bool stands;
        int serverType;
    } cases[] = {
        {"a lower pair", {ddz(5), ddz(5, 2)}, &pairOfSixes, false, 0},
        {"the same pair value", {ddz(6, 3), ddz(6, 4)}, &pairOfSixes, false, 0},
        {"a higher pair", {ddz(6), ddz(6, 2)}, &pairOfFives, true, 12},
        {"a single against a pair", {ddz(9)}, &pairOfFives, false, 0},
        {"a bomb against a pair", {ddz(6), ddz(6, 2), ddz(6, 3), ddz(6, 4)}, &pairOfFives, true, 6},
        {"the rocket", {53, 54}, &pairOfFives, true, 7},
        {"no hand at all", {ddz(5), ddz(9)}, nullptr, false, 0},
        {"a card not held", {ddz(7)}, nullptr, false, 0},
        {"a card named twice", {ddz(9), ddz(9)}, nullptr, false, 0},
        {"nothing", {}, nullptr, false, 0},
        {"a lead", {ddz(9)}, nullptr, true, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tools::DdzReading> r = tools::ddzPlayableReadings(hand, c.play, 0, false, c.toBeat);
        ASSERT_EQ(!r.empty(), c.stands);
        if (c.stands) {
            EXPECT_EQ(r.size(), 1u);
            EXPECT_EQ(tools::ddzServerCardType(r[0].type), c.serverType);
            EXPECT_TRUE(tools::ddzSameCards(r[0].cards, c.play));
        }
    }
}

TEST(DdzRulesTest, WildCardsOfferEveryReadingThatBeats) {
    const int wild = ddz(3);  // threes are wild
    const std::vector<int> hand = {ddz(3, 2), ddz(7), ddz(7, 2), ddz(7, 3), ddz(10)};
    const std::vector<int> play = {ddz(3, 2), ddz(7), ddz(7, 2), ddz(7, 3)};
    // leading: the soft bomb of sevens and three sevens with a three both stand
    std::vector<tools::DdzReading> lead = tools::ddzPlayableReadings(hand, play, wild, true, nullptr);
    ASSERT_GE(lead.size(), 2u);
    EXPECT_EQ(lead[0].type.type, kPaiSoftBomb);  // the best reading first
    bool tripleSingle = false;
    for (const tools::DdzReading& r : lead) {
        tripleSingle = tripleSingle || r.type.type == kPaiTripleSingle;
        ASSERT_EQ(r.asPlayed.size(), r.cards.size());
        EXPECT_TRUE(tools::ddzSameCards(r.cards, play));
    }
    EXPECT_TRUE(tripleSingle);
    // against three eights with a single only the bomb beats
    const SPaiType eights = CardRules::getType({ddz(8), ddz(8, 2), ddz(8, 3), ddz(4)});
    std::vector<tools::DdzReading> answer = tools::ddzPlayableReadings(hand, play, wild, true, &eights);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].type.type, kPaiSoftBomb);
    // the classic table reads the same cards one way: three sevens with a three
    std::vector<tools::DdzReading> classic = tools::ddzPlayableReadings(hand, play, wild, false, nullptr);
    ASSERT_EQ(classic.size(), 1u);
    EXPECT_EQ(classic[0].type.type, kPaiTripleSingle);
}

TEST(DdzRulesTest, ComputerPlayersAnswerOrLeadWithWhatStands) {
    const std::vector<int> hand = {ddz(4), ddz(4, 2), ddz(4, 3), ddz(8), ddz(11), ddz(11, 2)};
    // a triple with the lowest lone card
    std::vector<int> lead = tools::ddzLeadChoice(hand, 0);
    EXPECT_TRUE(tools::ddzSameCards(lead, {ddz(4), ddz(4, 2), ddz(4, 3), ddz(8)}));
    // a pair of nines is answered by the jacks; a pair of queens by nothing
    std::vector<int> nines = {ddz(9), ddz(9, 2)};
    std::vector<int> answer = tools::ddzAnswerChoice(hand, nines, CardRules::getType(nines), 0, false);
    EXPECT_TRUE(tools::ddzSameCards(answer, {ddz(11), ddz(11, 2)}));
    std::vector<int> queens = {ddz(12), ddz(12, 2)};
    EXPECT_TRUE(tools::ddzAnswerChoice(hand, queens, CardRules::getType(queens), 0, false).empty());
    // a hand that is one play goes out at once
    EXPECT_TRUE(tools::ddzSameCards(tools::ddzLeadChoice({ddz(11), ddz(11, 2)}, 0), {ddz(11), ddz(11, 2)}));
}

TEST(DdzRulesTest, LossesAreCappedAtTheLosersCoinsAndChangesStillBalance) {
    struct Case {
        const char* name;
        std::array<long long, 3> raw;
        std::array<long long, 3> coins;
        std::array<long long, 3> expected;
    } cases[] = {
        {"all can pay", {120, -60, -60}, {1000, 1000, 1000}, {120, -60, -60}},
        {"a farmer short of coins", {120, -60, -60}, {1000, 20, 1000}, {80, -20, -60}},
        {"the landlord short of coins", {-240, 120, 120}, {100, 0, 0}, {-100, 50, 50}},
        {"an odd chip to the first winner", {-2, 1, 1}, {1, 5, 5}, {-1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<long long, 3> got = tools::ddzCapLosses(c.raw, c.coins);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(got[0] + got[1] + got[2], 0);
    }
}

}  // namespace

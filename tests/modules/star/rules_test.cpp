// The star board's rules: flood fill, gravity, column closing, scores, props and the end of a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "modules/star/StarRules.h"
#include "tests/modules/star/StarBoardText.h"

using startest::board;
using startest::text;

namespace {

// Drops both order and repeats, so a test that cares about either has to check it separately.
std::set<int> asSet(const std::vector<int>& v) {
    return {v.begin(), v.end()};
}

// The group is found from any of its members, always within the four direct neighbours. An empty
// or outside cell gives an empty group, not an error, so callers need no range check of their own.
TEST(StarRules, GroupFollowsOneColourThroughTouchingCells) {
    const star::Board b = board({
        "................",
        "................",
        "................",
        "................",
        "2...............",
        "21.3............",
        "1114............",
    });
    struct Case {
        int c, r;
        std::set<int> cells;
    };
    // The first two cases start in different cells of one group. (1, 1) belongs to it through (1,
    // 0) below, not through its diagonal to (0, 0).
    const Case cases[] = {
        {0, 0, {star::cellIndex(0, 0), star::cellIndex(1, 0), star::cellIndex(2, 0), star::cellIndex(1, 1)}},
        {1, 1, {star::cellIndex(0, 0), star::cellIndex(1, 0), star::cellIndex(2, 0), star::cellIndex(1, 1)}},
        {0, 1, {star::cellIndex(0, 1), star::cellIndex(0, 2)}},
        {3, 1, {star::cellIndex(3, 1)}},  // a lone star: diagonals do not touch
        {2, 1, {}},                       // empty cell
        {16, 0, {}},                      // outside the board
        {-1, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c << "," << c.r);
        const std::vector<int> g = b.group(c.c, c.r);
        EXPECT_EQ(asSet(g), c.cells);
        EXPECT_EQ(g.size(), c.cells.size());  // no cell twice
    }
}

// The order is part of the contract. The fill goes as deep as it can before it turns: from (0, 0)
// up to (0, 2), and only then to (1, 0). A search ring by ring would take (1, 0) before (0, 2).
TEST(StarRules, GroupOrderStartsAtTheTappedStarAndGoesUpFirst) {
    const star::Board b = board({
        "................",
        "................",
        "................",
        "................",
        "1...............",
        "1...............",
        "11..............",
    });
    const std::vector<int> g = b.group(0, 0);
    // Stops the test here if the size is wrong, since the lines below index the vector.
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0], star::cellIndex(0, 0));
    EXPECT_EQ(g[1], star::cellIndex(0, 1));
    EXPECT_EQ(g[2], star::cellIndex(0, 2));
    EXPECT_EQ(g[3], star::cellIndex(1, 0));
}

TEST(StarRules, ScoresAndCoins) {
    struct Case {
        int count, score, coin, banner;
        bool vibrates;
    };
    // For n stars the score is 5 x n x n and each coin is worth 5 x n: seven stars give 245, as
    // seven coins of 35. The banner level is (n - 1) / 2 in whole numbers, so 3 and 4 share level
    // 1 and 9 and 10 share level 4. Vibration begins at six.
    const Case cases[] = {
        {2, 20, 10, 0, false},  {3, 45, 15, 1, false}, {4, 80, 20, 1, false},
        {5, 125, 25, 2, false}, {6, 180, 30, 2, true}, {7, 245, 35, 3, true},
        {8, 320, 40, 3, true},  {9, 405, 45, 4, true}, {10, 500, 50, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(star::groupScore(c.count), c.score);
        EXPECT_EQ(star::coinScore(c.count), c.coin);
        EXPECT_EQ(star::coinScore(c.count) * c.count, c.score);  // the coins add up to the score
        EXPECT_EQ(star::bannerLevel(c.count), c.banner);
        EXPECT_EQ(star::vibratesFor(c.count), c.vibrates);
    }
}

TEST(StarRules, GravityKeepsEachColumnsOrder) {
    star::Board b = board({
        "1...............",
        ".....4..........",
        "2...............",
        "..5..3..........",
        "3.......1.......",
        "..........2.....",
        "4.......2......1",
    });
    // Each column settles on its own: in column 5 the 3 from row 3 lands in row 0 and the 4 from
    // row 5 on top of it. Columns without stars stay open, as closing them is a separate step.
    b.applyGravity();
    EXPECT_EQ(text(b), (std::vector<std::string>{
                           "................",
                           "................",
                           "................",
                           "1...............",
                           "2...............",
                           "3....4..1.......",
                           "4.5..3..2.2....1",
                       }));
    // settled boards do not move
    EXPECT_TRUE(b.applyGravity().empty());
}

TEST(StarRules, ColumnsCloseOnlyWhenEmptyAndThoseToTheRightMoveLeft) {
    struct Case {
        const char* what;
        std::vector<std::string> before, after;
    };
    // A column moves as a whole. In the second case columns 3, 4 and 15 go to 1, 2 and 3, and the
    // 5 that stood on the 3 in column 4 still stands on it in column 2.
    const Case cases[] = {
        {"a column with a star left stays",
         {"................", "................", "................", "................", "................",
          "................", "1.23............"},
         // the gap of column 1 closes, the stars keep their order
         {"................", "................", "................", "................", "................",
          "................", "123............."}},
        {"two empty neighbours both close",
         {"................", "................", "................", "................", "................",
          "4...5...........", "1..23..........5"},
         {"................", "................", "................", "................", "................",
          "4.5.............", "1235............"}},
        {"three empty neighbours close, and the long gap before the right edge",
         {"................", "................", "................", "................", "................",
          "................", "1...2..........3"},
         {"................", "................", "................", "................", "................",
          "................", "123............."}},
        {"a column of stars at the right edge stays in place when nothing is empty",
         {"................", "................", "................", "................", "................",
          "................", "1111111111111111"},
         {"................", "................", "................", "................", "................",
          "................", "1111111111111111"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        star::Board b = board(c.before);
        // Gravity comes first, as in the game, so that columns are closed on a settled board.
        b.applyGravity();
        b.closeColumns();
        EXPECT_EQ(text(b), c.after);
        // Counted on a freshly read board: both steps move stars and must not lose or add one.
        EXPECT_EQ(b.starsLeft(), board(c.before).starsLeft());
    }
}

TEST(StarRules, SwapsReplayedOnAnotherArrayGiveTheSameBoard) {
    // the game mirrors the rules' swaps on its sprites: replaying them must land every star
    star::Board b = star::deal(99);
    std::vector<int> first;
    // Plays the largest group in up to six rounds and ends early when no pair is left.
    // largestGroup() also fills the cells that the round clears.
    for (int round = 0; round < 6 && b.largestGroup(&first) >= 2; ++round) {
        b.clear(first);
        // Copied after the clear and before the fall, so that the swaps alone account for the
        // difference.
        std::array<int, star::kCells> mirror = b.colours();
        std::vector<star::Swap> swaps = b.applyGravity();
        const std::vector<star::Swap> closing = b.closeColumns();
        // The closing swaps name cells of the settled board, so they must follow those of gravity.
        swaps.insert(swaps.end(), closing.begin(), closing.end());
        // Order matters because swaps share cells: a-b and then b-c carries a star from a to c,
        // while the reverse order leaves it at b.
        for (const star::Swap& s : swaps) std::swap(mirror[s.a], mirror[s.b]);
        EXPECT_EQ(mirror, b.colours());
    }
}

TEST(StarRules, LargestGroupAndTheFirstOfThatSize) {
    const star::Board b = board({
        "................",
        "................",
        "................",
        "................",
        "..............33",
        "1.........2...33",
        "1.........2..4..",
    });
    std::vector<int> first;
    // The square of 3s in the top right beats the two pairs, though column 0 is scanned before it.
    EXPECT_EQ(b.largestGroup(&first), 4);
    EXPECT_EQ(asSet(first), asSet(b.group(14, 1)));
    EXPECT_TRUE(b.hasMove());

    const star::Board twos =
        board({"................", "................", "................", "................",
               "................", "1.........2.....", "1.........2....."});
    // On a tie the earlier group stays, so a later one has to be strictly larger to replace it.
    EXPECT_EQ(twos.largestGroup(&first), 2);
    EXPECT_EQ(asSet(first), asSet(twos.group(0, 0)));  // column 0 is scanned first

    // The 1s and 2s in the corner touch only diagonally. Lone stars count as groups of one, and a
    // move needs two.
    const star::Board stuck =
        board({"................", "................", "................", "................",
               "................", "21..............", "12345..........."});
    EXPECT_EQ(stuck.largestGroup(), 1);
    EXPECT_FALSE(stuck.hasMove());
    // The vector still holds the pair from above; an empty board must clear it as well as return
    // 0.
    EXPECT_EQ(star::Board().largestGroup(&first), 0);
    EXPECT_TRUE(first.empty());
}

TEST(StarRules, BombTakesTheBlockOnTheBoard) {
    struct Case {
        int c, r;
        size_t cells;
    };
    // The three by three block is cut at the edges: two by two in a corner, two by three along a
    // side, all nine inside.
    const Case cases[] = {{0, 0, 4}, {15, 6, 4}, {0, 6, 4}, {15, 0, 4}, {5, 0, 6}, {0, 3, 6}, {7, 3, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c << "," << c.r);
        const std::vector<int> cells = star::bombCells(c.c, c.r);
        EXPECT_EQ(cells.size(), c.cells);
        for (int cell : cells) {
            EXPECT_LE(std::abs(star::cellColumn(cell) - c.c), 1);
            EXPECT_LE(std::abs(star::cellRow(cell) - c.r), 1);
        }
    }
    star::Board full = star::deal(5);
    // clear() returns the stars it really removed, not the cells it was given, so the second blast
    // on the same corner counts 0.
    EXPECT_EQ(full.clear(star::bombCells(0, 0)), 4);
    EXPECT_EQ(full.clear(star::bombCells(0, 0)), 0);  // empty cells count nothing
}

TEST(StarRules, EndOfGame) {
    struct Case {
        int64_t score;
        int target, ratio, bottom, left, streak;
        star::GameEnd end;
    };
    // A win pays score x ratio - 20 for each star left + 2000: 2000 - 60 + 2000 = 3940, and the
    // streak goes from 4 to 5. The target is compared with the bare score: 700 loses against 800
    // although 700 x 2 would pass it. A loss is the bottom alone, without a charge for the stars
    // left, and ends the streak.
    const Case cases[] = {
        {1000, 800, 2, 1000, 3, 4, {3940, true, 5}},
        {800, 800, 1, 1000, 0, 0, {2800, true, 1}},  // the target itself wins
        {700, 800, 2, 1000, 3, 4, {-1000, false, 0}},
        {0, 800, 1, 500, 20, 2, {-500, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        const star::GameEnd end = star::finishGame(c.score, c.target, c.ratio, c.bottom, c.left, c.streak);
        EXPECT_EQ(end.score, c.end.score);
        EXPECT_EQ(end.won, c.end.won);
        EXPECT_EQ(end.streak, c.end.streak);
    }
}

TEST(StarRules, DealIsFullAndFollowsTheSeed) {
    const star::Board a = star::deal(42), b = star::deal(42), c = star::deal(43);
    EXPECT_EQ(a.colours(), b.colours());
    EXPECT_NE(a.colours(), c.colours());
    EXPECT_EQ(a.starsLeft(), star::kCells);
    // Gathers the colours that occur. The seed is fixed, so finding all five among the cells does
    // not depend on luck.
    std::set<int> seen;
    for (int colour : a.colours()) {
        EXPECT_GE(colour, 1);
        EXPECT_LE(colour, 5);
        seen.insert(colour);
    }
    EXPECT_EQ(seen.size(), 5u);
}

}  // namespace

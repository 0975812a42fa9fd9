/*
 * Ranks poker hands and divides the chips of a Hold'em hand, with functions that keep no state.
 * bestHand tries every choice of five cards, values each with fiveCardValue and keeps the winner
 * by compareHands. The chip functions work on vectors indexed by seat and belong in a fixed order:
 * take back what uncalledExcess finds, build the pots, then split each among its winners.
 */
#include "tools/rooms/HandRank.h"

#include <algorithm>

namespace tools {

namespace {

int rankOf(int card) {
    return card % 13;
}
int suitOf(int card) {
    return card / 13;
}

// The value of exactly five cards.
HandValue fiveCardValue(const std::array<int, 5>& in) {
    std::array<int, 5> c = in;
    // By rank count, then rank, both descending: quads, trips and pairs come first.
    int count[13] = {};
    for (int x : c) ++count[rankOf(x)];
    // After this sort the category can be read from fixed positions: K 5 9 5 K becomes K K 5 5 9,
    // with the larger group at the front. The suit comes in only to make the order definite.
    std::sort(c.begin(), c.end(), [&](int a, int b) {
        if (count[rankOf(a)] != count[rankOf(b)]) return count[rankOf(a)] > count[rankOf(b)];
        if (rankOf(a) != rankOf(b)) return rankOf(a) > rankOf(b);
        return a > b;
    });
    bool flush = true;
    for (int x : c) flush = flush && suitOf(x) == suitOf(c[0]);
    int distinct = 0;
    for (int n : count) distinct += n > 0;
    bool straight = false;
    int high = rankOf(c[0]);
    // Five different ranks mean the sort went purely by rank, so a span of four between first and
    // last is a straight.
    if (distinct == 5) {
        if (rankOf(c[0]) - rankOf(c[4]) == 4) {
            straight = true;
        } else if (rankOf(c[0]) == 12 && rankOf(c[1]) == 3) {
            // The wheel: ace, five, four, three, two; the ace counts low.
            straight = true;
            // The five (rank 3) becomes the top card, so this straight loses to a six-high one
            // and, when suited, is not taken for a royal flush. The ace moves to the end of the
            // cards.
            high = 3;
            std::rotate(c.begin(), c.begin() + 1, c.end());
        }
    }
    HandValue v;
    v.cards = c;
    const int top = count[rankOf(c[0])];
    // The tests run from the best category down, and the order matters: a full house also has a
    // top group of three, and a straight flush is also a flush.
    if (straight && flush) {
        v.category = high == 12 ? HandCategory::RoyalFlush : HandCategory::StraightFlush;
    } else if (top == 4) {
        v.category = HandCategory::Quads;
    } else if (top == 3 && count[rankOf(c[3])] == 2) {
        v.category = HandCategory::FullHouse;
    } else if (flush) {
        v.category = HandCategory::Flush;
    } else if (straight) {
        v.category = HandCategory::Straight;
    } else if (top == 3) {
        v.category = HandCategory::Trips;
    } else if (top == 2 && count[rankOf(c[2])] == 2) {
        v.category = HandCategory::TwoPair;
    } else if (top == 2) {
        v.category = HandCategory::OnePair;
    } else {
        v.category = HandCategory::HighCard;
    }
    // The top card alone decides between straights. The ace of a five-high straight must not
    // appear here as rank 12.
    if (straight) {
        v.ranks = {{high, -1, -1, -1, -1}};
    } else {
        // One entry per group of equal ranks.
        int k = 0;
        // K K 5 5 9 gives ranks 11, 3, 7: the high pair, the low pair, then the kicker.
        for (int i = 0; i < 5; ++i)
            if (i == 0 || rankOf(c[i]) != rankOf(c[i - 1])) v.ranks[k++] = rankOf(c[i]);
    }
    return v;
}

}  // namespace

// Suits and the cards themselves are never looked at, so hands with equal ranks return 0 and share
// a pot. Unused entries are -1 on both sides and compare equal.
int compareHands(const HandValue& a, const HandValue& b) {
    if (a.category != b.category) return a.category < b.category ? -1 : 1;
    for (int i = 0; i < 5; ++i)
        if (a.ranks[i] != b.ranks[i]) return a.ranks[i] < b.ranks[i] ? -1 : 1;
    return 0;
}

HandValue bestHand(const std::vector<int>& cards) {
    const int n = static_cast<int>(cards.size());
    // The category stays HighCard even when two cards form a pair, so a caller with only hole
    // cards has to look for pairs itself.
    if (n < 5) {
        HandValue v;
        std::vector<int> sorted = cards;
        std::sort(sorted.begin(), sorted.end(), [](int a, int b) { return rankOf(a) > rankOf(b); });
        for (int i = 0; i < n; ++i) {
            v.cards[i] = sorted[i];
            v.ranks[i] = rankOf(sorted[i]);
        }
        return v;
    }
    HandValue best;
    bool have = false;
    // Every choice of five: the two (or fewer) cards left out.
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
            for (int c = b + 1; c < n; ++c) {
                for (int d = c + 1; d < n; ++d) {
                    for (int e = d + 1; e < n; ++e) {
                        HandValue v = fiveCardValue({{cards[a], cards[b], cards[c], cards[d], cards[e]}});
                        // Only a strictly better hand replaces the current one, so among equal
                        // choices the first found supplies the cards shown.
                        if (!have || compareHands(v, best) > 0) {
                            best = v;
                            have = true;
                        }
                    }
                }
            }
        }
    }
    return best;
}

// Both vectors must be equally long, and Pot::seats holds indexes into them. With 50, 100 and 100
// from live seats and 30 from a folded one, the main pot is 50 + 50 + 50 + 30 = 180 for three
// seats and the side pot 50 + 50 = 100 for two.
std::vector<Pot> buildPots(const std::vector<long long>& putIn, const std::vector<bool>& folded) {
    // One pot per distinct amount of the seats still in the hand.
    std::vector<long long> levels;
    for (size_t i = 0; i < putIn.size(); ++i)
        if (!folded[i] && putIn[i] > 0) levels.push_back(putIn[i]);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    std::vector<Pot> pots;
    long long below = 0;
    for (long long level : levels) {
        Pot pot;
        for (size_t i = 0; i < putIn.size(); ++i) {
            // Takes the slice of this seat's chips between the previous level and this one; a seat
            // that stopped below the previous level would give a negative slice and counts as 0.
            pot.amount += std::max(0LL, std::min(putIn[i], level) - below);
            if (!folded[i] && putIn[i] >= level) pot.seats.push_back(static_cast<int>(i));
        }
        below = level;
        if (pot.amount > 0) pots.push_back(pot);
    }
    // Folded chips above every live amount join the last pot.
    long long extra = 0;
    for (size_t i = 0; i < putIn.size(); ++i)
        if (folded[i] && putIn[i] > below) extra += putIn[i] - below;
    if (extra > 0) {
        // No live seat has put anything in, so there was no level to build a pot from; one pot is
        // opened for all live seats to hold the folded chips.
        if (pots.empty()) {
            Pot p;
            for (size_t i = 0; i < putIn.size(); ++i)
                if (!folded[i]) p.seats.push_back(static_cast<int>(i));
            pots.push_back(p);
        }
        pots.back().amount += extra;
    }
    return pots;
}

// Folded seats' chips count as a match: with 100 from this seat and 60 and 40 from others, 40 come
// back whether or not the 60 folded. A folded or unknown seat gets 0.
long long uncalledExcess(const std::vector<long long>& putIn, const std::vector<bool>& folded, int seat) {
    if (seat < 0 || static_cast<size_t>(seat) >= putIn.size() || folded[seat]) return 0;
    long long second = 0;
    for (size_t i = 0; i < putIn.size(); ++i)
        if (static_cast<int>(i) != seat) second = std::max(second, putIn[i]);
    return std::max(0LL, putIn[seat] - second);
}

// 100 among three winners gives 34, 33, 33. With no winners the result is empty and the amount is
// not handed out.
std::vector<long long> splitPot(long long amount, size_t winners) {
    std::vector<long long> out;
    if (winners == 0) return out;
    const long long share = amount / static_cast<long long>(winners);
    long long odd = amount % static_cast<long long>(winners);
    for (size_t i = 0; i < winners; ++i) out.push_back(share + (odd-- > 0 ? 1 : 0));
    return out;
}

}  // namespace tools

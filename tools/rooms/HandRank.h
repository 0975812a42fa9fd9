// Hold'em rules of the room server: the value of a hand (best five of up to seven cards), pots
// and side pots from what each seat has put in, and the split of a pot among its winners.
// Cards are 0 to 51: suit n / 13, rank n % 13 (0 the two, 12 the ace).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace tools {

// Categories from the lowest; the protocol's numbers count from the royal flush down.
enum class HandCategory : int {
    HighCard = 0,
    OnePair,
    TwoPair,
    Trips,
    Straight,
    Flush,
    FullHouse,
    Quads,
    StraightFlush,
    RoyalFlush,
};

struct HandValue {
    HandCategory category = HandCategory::HighCard;
    // The ranks that decide between hands of the category, most significant first (a five-high
    // straight counts its five as the highest rank); unused entries are -1.
    std::array<int, 5> ranks{{-1, -1, -1, -1, -1}};
    // The five cards of the best hand, in the order of ranks (a five-high straight ends with
    // its ace).
    std::array<int, 5> cards{{-1, -1, -1, -1, -1}};

    // The value of "29": 1 royal flush to 10 high card.
    int protocolCategory() const { return 10 - static_cast<int>(category); }
};

// -1, 0 or 1 as a is worse than, ties with or beats b.
int compareHands(const HandValue& a, const HandValue& b);

// The best five-card hand among 5 to 7 distinct cards; fewer than five cards give a high-card
// value of what there is.
HandValue bestHand(const std::vector<int>& cards);

struct Pot {
    long long amount = 0;
    std::vector<int> seats;  // who may win it (put in at least its level and did not fold)
};

// Pots from each seat's total put in this hand, main pot first: one per distinct amount of the
// seats still in the hand, open to the seats that reached it. Folded seats' chips stay in the
// pots they reached. Return an uncalled bet (uncalledExcess) before building the pots.
std::vector<Pot> buildPots(const std::vector<long long>& putIn, const std::vector<bool>& folded);
// Chips of seat's total that no other seat matched.
long long uncalledExcess(const std::vector<long long>& putIn, const std::vector<bool>& folded, int seat);

// The amount each winner takes from a pot, in the order given; the odd chips go one each to the
// first winners (the caller lists them from the dealer's left).
std::vector<long long> splitPot(long long amount, size_t winners);

}  // namespace tools

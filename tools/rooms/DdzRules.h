// The Doudizhu room server's side of the rules, on top of the table's own rules library: which
// readings of a play stand and beat the play before it, the computer players' choices, the
// protocol's hand-type numbers and the settlement's arithmetic. Plain C++ on card codes 1 to 54.
#pragma once

#include <array>
#include <vector>

#include "modules/ddz_classes/CardRules.h"

namespace tools {

// One reading of a play: the hand's cards and, in the same order, the cards they are read as
// (a wild card as the card it stands for; a natural card as itself).
struct DdzReading {
    SPaiType type;
    std::vector<int> cards;
    std::vector<int> asPlayed;
};

// The readings of cards taken from hand that make a hand and, with toBeat, beat it; the best
// reading first. Empty when a card is not in the hand (or named twice), when the cards make no
// hand, or when nothing beats. Without wild cards (wild false, or none among the cards) there is
// one reading at most.
std::vector<DdzReading> ddzPlayableReadings(const std::vector<int>& hand, const std::vector<int>& cards,
                                            int wildCode, bool wild, const SPaiType* toBeat);

// The same multiset of cards.
bool ddzSameCards(std::vector<int> a, std::vector<int> b);

// A computer player's lead: the whole hand when it is one hand, else the cards of its lowest
// natural value (a triple takes the lowest lone card along).
std::vector<int> ddzLeadChoice(const std::vector<int>& hand, int wildCode);
// A computer player's answer to a play: the first answer of the hint engine that beats it;
// empty for a pass.
std::vector<int> ddzAnswerChoice(const std::vector<int>& hand, const std::vector<int>& lastCards,
                                 const SPaiType& lastType, int wildCode, bool wild);
int ddzLowestCard(const std::vector<int>& hand);

// How much a hand is worth calling for: jokers, twos, wild cards and bombs.
int ddzHandStrength(const std::vector<int>& hand, int wildCode);
// The bottom cards' multiplier: 3 for both jokers or three of a kind, 2 for a joker or a pair.
int ddzBottomMultiplier(const std::vector<int>& bottom);
// The wild card of a hand from a random number: an ace or three to queen, in spades.
int ddzChooseWild(unsigned random);

bool ddzIsBomb(const SPaiType& type);
// The protocol's hand-type number of a classification (the table's voices and effects).
int ddzServerCardType(const SPaiType& type);

// Coin changes with every loss limited to the loser's coins, the winners' gains cut in
// proportion so that the changes still add up to 0.
std::array<long long, 3> ddzCapLosses(const std::array<long long, 3>& raw,
                                      const std::array<long long, 3>& coins);

}  // namespace tools

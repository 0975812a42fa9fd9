// Helpers for the Doudizhu rules tests, and plain transcriptions of the rules used as
// references by the differential tests.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "modules/ddz_classes/CardRules.h"

namespace ddztest {

// Rank code of a value (3 to 13 as themselves, ace 1, two 2); jokers give 53 and 54.
int code(int value, int suit);
// Codes for values; repeated values take successive suits.
std::vector<int> codes(const std::vector<int>& values);

// A 20-slot hand array filled from slot 0.
struct Hand {
    int slots[20] = {};
    explicit Hand(const std::vector<int>& codeList);
    const int* data() const { return slots; }
};

SPaiType pai(int type, int value, int count, int extra);
std::string describe(const SPaiType& t);

// Values of the cards at the slots, sorted.
std::vector<int> valuesAt(const int* hand, const std::vector<int>& slots);
std::vector<std::vector<int>> valuesAt(const int* hand, const std::vector<std::vector<int>>& answers);
std::vector<int> codesAt(const int* hand, const std::vector<int>& slots);

// A play of a random kind (single to rocket, and some that are no hand), as values.
std::vector<int> randomPlay(std::mt19937& rng);

// The positional classification as written, over a sorted value list.
SPaiType positionalCheckCards(const std::vector<int>& sortedValues);
// The wild reading as written: every assignment in lexicographic order.
SPaiType lexicographicReading(const std::vector<int>& normal, int wilds, std::vector<int>& trueCards);
// The wild answer list as written: one classic search per assignment into one list (natural
// cards before wild cards of the same value; fall-backs count the answers that beat).
void literalWildAnswers(const int* hand, const std::vector<int>& previous, int wildCode,
                        std::vector<std::vector<int>>& out);

}  // namespace ddztest

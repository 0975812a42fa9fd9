// Doudizhu wild-card (laizi) rules: every card of the wild rank may stand for any rank from ace
// to king; a play is read as its best substitution.
#pragma once

#include <cstdint>
#include <vector>

#include "modules/ddz_classes/CardRules.h"

class LaiziCardRules {
  public:
    static constexpr int kMaxWild = 4;

    // A card's value (as CardUtils::getCardCaclPoint).
    static int caclValue(int code);
    // The code of a value in suit suitIndex + 1.
    static int caclTrueCard(int value, int suitIndex);
    // The value wild cards have for a wild code; 0 when there is none (a code of 0 or less, or
    // a joker or no card at all).
    static int wildValue(int wildCode);
    static bool isWild(int code, int wildValue) {
        return wildValue > 0 && CardUtils::isValidCode(code) && caclValue(code) == wildValue;
    }
    // Appends the cards that are not wild to normal; wildCount = the number of wild cards.
    static void splitLaiziAndNormal(const std::vector<int>& cards, int wildCode, std::vector<int>& normal,
                                    int& wildCount);
    // Whether candidate replaces the reading best (wanted < 0: no wanted type).
    static bool isOverType(const SPaiType& best, const SPaiType& candidate, int wanted);
    // The best reading of normal cards with one to four wild cards; trueCards = the normal cards
    // followed by the card each wild card stands for.
    static SPaiType laizi1(const std::vector<int>& normal, std::vector<int>& trueCards, int wanted);
    static SPaiType laizi2(const std::vector<int>& normal, std::vector<int>& trueCards, int wanted);
    static SPaiType laizi3(const std::vector<int>& normal, std::vector<int>& trueCards, int wanted);
    static SPaiType laizi4(const std::vector<int>& normal, std::vector<int>& trueCards, int wanted);
    // The reading of a set of cards and the cards it stands for.
    static void getType(const std::vector<int>& cards, int wildCode, SPaiType& out,
                        std::vector<int>& trueCards, int wanted);
    static bool canChu(const std::vector<int>& cards, int wildCode);
    // mine may answer previous: some reading of mine beats the reading of previous.
    static bool canDayu(const std::vector<int>& previous, const std::vector<int>& mine, int wildCode);

    // The reading of wild cards alone, at their own value.
    static SPaiType wildOnlyReading(int wilds, int wildValue);
    // Whether some substitution of the wild cards, added to the natural cards (counts by value),
    // gives a hand that beats previous (a bomb needing a wild card reads as a soft bomb).
    static bool anyReadingBeats(const SPaiType& previous, const uint8_t* naturalCounts, int naturals,
                                int wilds, int wildValue);
};

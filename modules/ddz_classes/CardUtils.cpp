/*
 * Searches card lists and turns card codes into strengths and voice numbers; the jokers are tested
 * before the remainder by 13, which would read 53 as an ace and 54 as a two.
 */
#include "modules/ddz_classes/CardUtils.h"

#include <algorithm>

bool CardUtils::contain(const std::vector<int>& cards, int x) {
    return std::find(cards.begin(), cards.end(), x) != cards.end();
}

// The code is not checked: an empty slot, 0, comes out as 13 like a king, so test it first.
int CardUtils::getCardCaclPoint(int code) {
    if (code == kBigJoker) return 17;
    if (code == kSmallJoker) return 16;
    int rank = code % 13;
    if (rank == 0) return 13;
    if (rank == 1) return 14;
    if (rank == 2) return 15;
    return rank;
}

int CardUtils::getCardEffectPoint(int code) {
    int value = getCardCaclPoint(code);
    switch (value) {
        case 14:
            return 1;
        case 15:
            return 2;
        case 16:
            return 14;
        case 17:
            return 15;
        default:
            return value;
    }
}

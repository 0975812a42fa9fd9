/*
 * Finds the tiles with which a hand could declare a kong, either from four equal tiles or by
 * adding one to a pong already laid down.
 */
#include "modules/mahjong/CommonFunction.h"

#include "modules/mahjong/GameLogical.h"

bool CommonFunction::IsWangGangCard(BYTE card, const STAND_CARD& stand) {
    for (int i = 0; i < stand.count && i < 5; ++i)
        if (stand.kind[i] == MJ_STAND_PENG && stand.card[i] == card) return true;
    return false;
}

void CommonFunction::GetAGEnableCards(const PLAYER_DATA& hand, const STAND_CARD& stand, bool addedKong,
                                      BYTE out[4]) {
    std::memset(out, MJ_NO_CARD, 4);
    int n = 0;
    auto add = [&](BYTE card) {
        if (n < 4) out[n++] = card;
    };
    for (int s = 0; s < 3; ++s) {
        const BYTE* list = hand.cards[s];
        for (int i = 1; i <= list[0] && i < MJ_LIST_LEN; ++i) {
            BYTE card = list[i];
            // Equal tiles must lie side by side in a list for this to skip repeats.
            if (i > 1 && card == list[i - 1]) continue;
            // Counts the list alone, so three there plus an equal drawnCard make four.
            int held = CGameLogical::ListFind(list, card);
            if (addedKong && IsWangGangCard(card, stand))
                add(card);
            else if (held == 3 && card == hand.drawnCard)
                add(card);
            else if (held == 4)
                add(card);
        }
    }
    // The drawn tile may complete a pong without any equal tile in the lists.
    if (addedKong && hand.drawnCard != MJ_NO_CARD && IsWangGangCard(hand.drawnCard, stand))
        add(hand.drawnCard);
}

// Phases, commands, answer priority and the blood-battle continuation.
#include "modules/mahjong/GameLogical.h"

// ---- hand helpers ----

void CGameLogical::AddToHand(BYTE chair, BYTE card) {
    // A tile outside the three suits is ignored without notice, so callers that depend on the
    // insert check the type first.
    BYTE suit = GetCardType(card);
    if (suit > PAI_TYPE_TONG) return;
    ListInsert(m_player[chair].cards[suit], card);
}

// Takes out one copy and returns false if there is none. A tile still held in drawnCard is not in
// the lists and is not found here.
bool CGameLogical::RemoveFromHand(BYTE chair, BYTE card) {
    BYTE suit = GetCardType(card);
    if (suit > PAI_TYPE_TONG) return false;
    BYTE* list = m_player[chair].cards[suit];
    if (!ListFind(list, card)) return false;
    ListDelete(list, card);
    return true;
}

// Leaves out the drawn tile, which stays in drawnCard until the discard; HandleChooseAnGang adds
// it by hand.
int CGameLogical::CountInHand(BYTE chair, BYTE card) const {
    BYTE suit = GetCardType(card);
    if (suit > PAI_TYPE_TONG) return 0;
    return ListFind(m_player[chair].cards[suit], card);
}

int CGameLogical::CountInStand(BYTE chair, BYTE card) const {
    const STAND_CARD& st = m_stand[chair];
    int n = 0;
    for (int i = 0; i < st.count && i < 5; ++i) {
        if (st.kind[i] == MJ_STAND_CHI) {
            // A chow holds one copy of each of its three tiles. The suit test stops a range near
            // the end of one suit from matching the next suit's codes.
            if (card >= st.card[i] && card < st.card[i] + 3 && GetCardType(card) == GetCardType(st.card[i]))
                ++n;
        } else if (st.card[i] == card) {
            n += st.kind[i] == MJ_STAND_PENG ? 3 : 4;
        }
    }
    return n;
}

// Position 0-12 counts the hand's tiles in list order so that the last one is 12.
BYTE CGameLogical::CardAtPosition(BYTE chair, BYTE position) const {
    const PLAYER_DATA& p = m_player[chair];
    int total = 0;
    for (int s = 0; s < MJ_LIST_COUNT; ++s) total += p.cards[s][0];
    // Melds shorten the hand from the front of the numbering. With 10 tiles left, position 3 is
    // index 0 and position 12 is index 9, while positions 0 to 2 are refused.
    int index = static_cast<int>(position) - (13 - total);
    if (position > 12 || index < 0 || index >= total) return MJ_NO_CARD;
    for (int s = 0; s < MJ_LIST_COUNT; ++s) {
        int n = p.cards[s][0];
        if (index < n) return p.cards[s][1 + index];
        index -= n;
    }
    return MJ_NO_CARD;
}

// source is the chair the tile came from and claimed the tile taken; a concealed kong passes its
// own chair and MJ_NO_CARD.
void CGameLogical::AddStand(BYTE chair, BYTE kind, BYTE source, BYTE claimed, BYTE card) {
    STAND_CARD& st = m_stand[chair];
    if (st.count >= 5) return;
    st.kind[st.count] = kind;
    st.chair[st.count] = source;
    st.claimed[st.count] = claimed;
    st.card[st.count] = card;
    ++st.count;
}

// The latest discard stays in m_lastOutCard while others may claim it and reaches the table list
// later. Clearing it at the end makes a second call harmless.
void CGameLogical::PutLastOutOnTable() {
    if (m_lastOutCard != MJ_NO_CARD && m_lastOutChair < MJ_CHAIRS) {
        BYTE& n = m_numTableCards[m_lastOutChair];
        if (n < MJ_TABLE_CARDS) m_tableCards[m_lastOutChair][n++] = m_lastOutCard;
    }
    m_lastOutCard = MJ_NO_CARD;
    m_lastOutChair = MJ_NO_CARD;
}

// Skips chairs that have already won. The fourth step comes back to the starting chair, so that
// chair is returned if it is the last one playing.
BYTE CGameLogical::NextPlayChair(BYTE after) const {
    BYTE c = after;
    for (int i = 0; i < MJ_CHAIRS; ++i) {
        c = AntiClock(c);
        if (!m_won[c]) return c;
    }
    return after;
}

void CGameLogical::NextChairDraw(BYTE after) {
    DealCard(NextPlayChair(after));
}

// From here on the chair is passed over for draws and offers. The count of winners decides when
// the set ends, so call this once per win.
void CGameLogical::SetWon(BYTE chair) {
    m_won[chair] = 1;
    m_player[chair].state = MJ_STATE_HU;
    ClearChoose(chair);
    ++m_numWinners;
}

bool CGameLogical::AnyAnswerPending() const {
    for (BYTE c = 0; c < MJ_CHAIRS; ++c) {
        // m_curChair is still the discarder or the kong maker during the answer phase, and that
        // chair has nothing to answer.
        if (c == m_curChair || m_won[c]) continue;
        const BYTE* ch = m_choose[c];
        if (ch[0] || ch[1] || ch[2] || ch[3]) return true;
    }
    return false;
}

// The discard that follows a kong gives item 46 to any winner but the discarder saved with it.
bool CGameLogical::AfterGangFor(BYTE chair) const {
    return m_afterGang && chair != m_afterGangChair;
}

// Tries the tile in the hand and takes it out again, leaving no items behind. The list lookup
// comes first because it is cheap and rejects most tiles.
bool CGameLogical::OfferDiscardWin(BYTE chair, BYTE card) {
    if (!IsInHuList(chair, card)) return false;
    AddToHand(chair, card);
    bool ok = false;
    if (JudgeHu(chair)) {
        // This item can lift a hand over m_minFan, so it has to be added before the fan is
        // compared.
        if (AfterGangFor(chair)) AddHuItem(chair, MJ_FAN_GANGPAO);
        ok = JudgeFan(chair) >= m_minFan;
    }
    m_huCurt[chair].clear();
    RemoveFromHand(chair, card);
    return ok;
}

// ---- commands ----

bool CGameLogical::OnGameMessage(BYTE chair, int command, const void* data, int length) {
    // The first byte of the data is the argument, a suit, a position or a tile depending on the
    // command; without data it is MJ_NO_CARD. The return value tells whether the command was
    // accepted, while the owner is told only when the table has moved on.
    if (chair >= MJ_CHAIRS) return false;
    BYTE arg = (data && length > 0) ? *static_cast<const BYTE*>(data) : MJ_NO_CARD;
    bool accepted = false;
    bool notify = false;
    switch (m_phase) {
        case MJ_PHASE_DINGQUE:
            if (command == MJ_CMD_DINGQUE) accepted = HandleDingQue(chair, arg);
            break;
        case MJ_PHASE_PLAY:
            // Only the chair on turn may act in the play phase; for anyone else accepted stays
            // false.
            if (chair != m_curChair || m_won[chair]) break;
            switch (command) {
                case MJ_CMD_OUT:
                    accepted = notify = HandleOutCard(chair, arg);
                    break;
                case MJ_CMD_PASS:
                    accepted = notify = HandlePass(chair);
                    break;
                case MJ_CMD_ANGANG:
                    accepted = notify = HandleChooseAnGang(chair, arg);
                    break;
                case MJ_CMD_MINGGANG:
                    accepted = notify = HandleChooseMingGangM(chair, arg);
                    break;
                case MJ_CMD_HU:
                    // A win call without an offer is still accepted, because it leads to
                    // HandleZhaHu, but it does not notify the owner.
                    accepted = true;
                    if (!m_choose[chair][MJ_CHOOSE_HU])
                        HandleZhaHu(chair);
                    else
                        notify = HandleHuZiMo(chair);
                    break;
                default:
                    break;
            }
            break;
        case MJ_PHASE_ANSWER:
            if (chair == m_curChair || m_won[chair]) break;
            switch (command) {
                case MJ_CMD_PASS:
                case MJ_CMD_PENG:
                case MJ_CMD_GANG:
                case MJ_CMD_HU:
                    // Called back once the last answer has been resolved.
                    accepted = HandleAnswer(chair, command);
                    // While other chairs still have to answer, the phase remains MJ_PHASE_ANSWER
                    // and the owner is not called.
                    notify = accepted && m_phase != MJ_PHASE_ANSWER;
                    break;
                default:
                    break;
            }
            break;
        case MJ_PHASE_OVER:
            // A request after the end builds nothing the table reads.
            break;
        default:
            break;
    }
    // Called last, so the owner sees the state after all changes of this command.
    if (notify && m_owner) m_owner->OnLogicOver();
    return accepted;
}

// Each chair declares once and a second try is refused. The last declaration starts play.
bool CGameLogical::HandleDingQue(BYTE chair, BYTE suit) {
    if (suit > PAI_TYPE_TONG || m_dingQue[chair].chosen) return false;
    m_dingQue[chair].chosen = 1;
    m_dingQue[chair].suit = suit;
    for (int c = 0; c < MJ_CHAIRS; ++c)
        if (!m_dingQue[c].chosen) return true;
    SceneStatusToPhasePlaying();
    return true;
}

void CGameLogical::SceneStatusToPhasePlaying() {
    m_phase = MJ_PHASE_PLAY;
    m_curChair = m_banker;
    m_player[m_banker].state = MJ_STATE_OUT;
    // The lists must exist before ExamineDraw, which looks up the banker's drawn tile in them.
    for (BYTE c = 0; c < MJ_CHAIRS; ++c) InitHuList(c);
    ExamineDraw(m_banker);
}

// Starts a turn for the chair: it resets the other chairs that are still playing, draws the next
// tile and works out what the chair may do with it. Winners are skipped, so their winning tile
// stays in drawnCard.
void CGameLogical::DealCard(BYTE chair) {
    m_firstRound = 0;
    // Stops at 2, since JudgeHuShapes only asks whether there were fewer than two draws.
    if (m_drawCount[chair] < 2) ++m_drawCount[chair];
    for (int c = 0; c < MJ_CHAIRS; ++c) {
        ClearChoose(static_cast<BYTE>(c));
        if (m_won[c]) continue;
        m_player[c].state = MJ_STATE_WAIT;
        m_player[c].drawnCard = MJ_NO_CARD;
        m_player[c].notice = 1;
    }
    m_gangMine.clear();
    m_curChair = chair;
    m_phase = MJ_PHASE_PLAY;
    // An empty deck ends the set, so callers must not assume that the play phase still holds after
    // this call.
    if (m_deck.pos >= MJ_DECK_SIZE) {
        m_endReason = MJ_END_NO_CARD;
        HandleSetOver();
        return;
    }
    // The tile stays outside the sorted lists; discarding by position and the win lists both count
    // on that.
    m_player[chair].drawnCard = m_deck.cards[m_deck.pos++];
    m_player[chair].state = MJ_STATE_OUT;
    ExamineDraw(chair);
}

// Kongs and a self-drawn win open to the chair holding a drawn tile.
void CGameLogical::ExamineDraw(BYTE chair) {
    PLAYER_DATA& p = m_player[chair];
    m_gangMine.clear();
    ClearChoose(chair);
    BYTE drawn = p.drawnCard;
    if (GetCardType(drawn) > PAI_TYPE_TONG) return;

    // Added for a moment so that a four completed by the drawn tile is found; it is taken out
    // again below.
    AddToHand(chair, drawn);
    for (int s = 0; s < 3; ++s) {
        // Tiles of the declared suit cannot be made into a concealed kong.
        if (m_missingSuit && m_dingQue[chair].suit == s) continue;
        const BYTE* list = p.cards[s];
        for (int i = 1; i <= list[0]; ++i) {
            // The list is sorted, so equal tiles are neighbours and each kind is tested once.
            if (i > 1 && list[i] == list[i - 1]) continue;
            if (ListFind(list, list[i]) == 4 && m_gangMine.count < 5) {
                m_gangMine.cards[m_gangMine.count] = list[i];
                m_gangMine.cmds[m_gangMine.count++] = MJ_CMD_ANGANG;
                // On the chair's own turn this flag stands for a concealed kong, while in the
                // answer phase it stands for a claim of two tiles.
                m_choose[chair][MJ_CHOOSE_PENG] = 1;
            }
        }
    }
    const STAND_CARD& st = m_stand[chair];
    for (int i = 0; i < st.count; ++i) {
        // The drawn tile is still in the lists, so this finds the fourth tile whether it was just
        // drawn or held for some time.
        if (st.kind[i] != MJ_STAND_PENG || !CountInHand(chair, st.card[i]) || m_gangMine.count >= 5) continue;
        m_gangMine.cards[m_gangMine.count] = st.card[i];
        m_gangMine.cmds[m_gangMine.count++] = MJ_CMD_MINGGANG;
        m_choose[chair][MJ_CHOOSE_GANG] = 1;
    }
    RemoveFromHand(chair, drawn);

    // The list was built from the hand without this tile, so a tile that is not on it needs no
    // judging.
    if (IsInHuList(chair, drawn)) {
        AddToHand(chair, drawn);
        if (JudgeHu(chair) && JudgeFan(chair) >= m_minFan) m_choose[chair][MJ_CHOOSE_HU] = 1;
        m_huCurt[chair].clear();
        RemoveFromHand(chair, drawn);
    }
    const BYTE* ch = m_choose[chair];
    if (ch[MJ_CHOOSE_PENG] || ch[MJ_CHOOSE_GANG] || ch[MJ_CHOOSE_HU]) p.state = MJ_STATE_CHOOSE;
}

// Position 13 is the drawn tile and 0 to 12 are hand tiles. The tests come before the first
// change, so a refused discard leaves the table as it was.
bool CGameLogical::HandleOutCard(BYTE chair, BYTE position) {
    PLAYER_DATA& p = m_player[chair];
    if (p.drawnCard == MJ_NO_CARD) return false;
    BYTE card = position == 13 ? p.drawnCard : CardAtPosition(chair, position);
    if (card == MJ_NO_CARD || GetCardType(card) > PAI_TYPE_TONG) return false;

    // The previous discard must be stored before m_lastOutCard is overwritten below.
    PutLastOutOnTable();
    m_answerCode = 0;
    m_answerChair = MJ_NO_CARD;
    m_numHuChairs = 0;
    m_qiangGang = false;
    // The bonus for a win on the tile drawn after a kong ends with this discard.
    m_gangFlower = 0;
    // When a hand tile is thrown, the drawn tile takes its place in the lists, so the hand keeps
    // its size.
    if (position != 13) {
        RemoveFromHand(chair, card);
        AddToHand(chair, p.drawnCard);
    }
    p.drawnCard = MJ_NO_CARD;
    m_lastOutCard = card;
    m_lastOutChair = chair;
    m_lastAction = MJ_CMD_OUT;
    // The list must be built after the swap, when the hand holds the tiles it will wait with.
    SetHuList(chair);
    p.notice = 1;
    if (p.state == MJ_STATE_CHOOSE) p.state = MJ_STATE_WAIT;
    ClearChoose(chair);
    m_gangMine.clear();

    bool offered = false;
    BYTE c = chair;
    // Offers the tile to the other three chairs in play order. A chair may receive several offers
    // and answers with one of them.
    for (int k = 0; k < 3; ++k) {
        c = AntiClock(c);
        ClearChoose(c);
        if (m_won[c]) continue;
        PLAYER_DATA& o = m_player[c];
        o.notice = 0;
        // A chair may not peng or kong a tile of the suit it declared.
        bool suitOk = !(m_missingSuit && m_dingQue[c].suit == GetCardType(card));
        int have = CountInHand(c, card);
        if (suitOk && have >= 2) m_choose[c][MJ_CHOOSE_PENG] = 1;
        // Three copies allow a kong as well as the peng offered above.
        if (suitOk && have == 3) m_choose[c][MJ_CHOOSE_GANG] = 1;
        if (OfferDiscardWin(c, card)) m_choose[c][MJ_CHOOSE_HU] = 1;
        const BYTE* ch = m_choose[c];
        if (ch[MJ_CHOOSE_PENG] || ch[MJ_CHOOSE_GANG] || ch[MJ_CHOOSE_HU]) {
            o.notice = 1;
            o.state = MJ_STATE_CHOOSE;
            offered = true;
        }
    }
    if (offered) {
        m_phase = MJ_PHASE_ANSWER;
    } else {
        // Nobody can win on this tile, so the next discard no longer counts as the one after a
        // kong. If there are offers, the flag stays set until the answers are resolved.
        m_afterGang = false;
        NextChairDraw(chair);
    }
    return true;
}

// Gives up the offers on the chair's own turn, and the chair must still discard. With the flags
// cleared, a later win call in this turn goes to HandleZhaHu.
bool CGameLogical::HandlePass(BYTE chair) {
    m_player[chair].state = MJ_STATE_OUT;
    ClearChoose(chair);
    m_gangMine.clear();
    m_lastAction = MJ_CMD_PASS;
    return true;
}

bool CGameLogical::HandleChooseAnGang(BYTE chair, BYTE card) {
    if (GetCardType(card) > PAI_TYPE_TONG) return false;
    bool listed = false;
    for (int i = 0; i < m_gangMine.count; ++i)
        if (m_gangMine.cards[i] == card && m_gangMine.cmds[i] == MJ_CMD_ANGANG) listed = true;
    PLAYER_DATA& p = m_player[chair];
    // The four may be complete in the lists or include the drawn tile, so both places are counted.
    int held = CountInHand(chair, card) + (p.drawnCard == card ? 1 : 0);
    if (!listed || held < 4) return false;

    // Saved now because PutLastOutOnTable clears both fields, and AfterGangFor later compares
    // against the saved chair.
    BYTE savedCard = m_lastOutCard, savedChair = m_lastOutChair;
    // Merging the drawn tile first lets the loop below remove four copies wherever they were. From
    // 13 tiles plus the drawn one, 10 remain, which is why handCount drops by 3.
    if (p.drawnCard != MJ_NO_CARD) AddToHand(chair, p.drawnCard);
    p.drawnCard = MJ_NO_CARD;
    for (int i = 0; i < 4; ++i) RemoveFromHand(chair, card);
    p.handCount = static_cast<BYTE>(p.handCount - 3);
    AddStand(chair, MJ_STAND_ANGANG, chair, MJ_NO_CARD, card);
    m_gangFlower = 1;
    PayGang(chair, MJ_CMD_ANGANG, MJ_NO_CARD);
    m_afterGang = true;
    m_afterGangKind = MJ_STAND_ANGANG;
    m_afterGangCard = savedCard;
    m_afterGangChair = savedChair;
    // The tile in the air goes to its discarder's list instead of vanishing.
    PutLastOutOnTable();
    m_lastAction = MJ_CMD_ANGANG;
    ClearChoose(chair);
    // The hand has changed, and the list must be fresh before DealCard tests the replacement tile
    // against it.
    InitHuList(chair);
    DealCard(chair);
    return true;
}

// Turns a peng into a kong with the fourth tile. Others may win on that tile first, so the
// replacement is drawn either here, if nobody can, or in ResolveQiangGang.
bool CGameLogical::HandleChooseMingGangM(BYTE chair, BYTE card) {
    if (GetCardType(card) > PAI_TYPE_TONG) return false;
    bool listed = false;
    for (int i = 0; i < m_gangMine.count; ++i)
        if (m_gangMine.cards[i] == card && m_gangMine.cmds[i] == MJ_CMD_MINGGANG) listed = true;
    PLAYER_DATA& p = m_player[chair];
    STAND_CARD& st = m_stand[chair];
    int meld = -1;
    for (int i = 0; i < st.count; ++i)
        if (st.kind[i] == MJ_STAND_PENG && st.card[i] == card) meld = i;
    if (!listed || meld < 0 || p.drawnCard == MJ_NO_CARD) return false;
    if (p.drawnCard != card && !CountInHand(chair, card)) return false;

    BYTE savedCard = m_lastOutCard, savedChair = m_lastOutChair;
    m_qiangGang = true;
    m_qiangGangCard = card;
    m_qiangGangChair = chair;
    m_gangFlower = 1;
    PayGang(chair, MJ_CMD_MINGGANG, MJ_NO_CARD);
    m_afterGang = true;
    m_afterGangKind = MJ_STAND_BUGANG;
    m_afterGangCard = savedCard;
    m_afterGangChair = savedChair;
    // If the fourth tile came from the hand, the drawn tile fills its place. One tile leaves in
    // both cases, so the lists keep their length and handCount is unchanged.
    if (p.drawnCard != card) {
        RemoveFromHand(chair, card);
        AddToHand(chair, p.drawnCard);
    }
    p.drawnCard = MJ_NO_CARD;
    // The meld is changed in place, so its source and claimed tile are kept; ResolveQiangGang
    // turns the kind back if the tile is won.
    st.kind[meld] = MJ_STAND_BUGANG;
    ClearChoose(chair);
    m_gangMine.clear();
    m_lastAction = MJ_CMD_MINGGANG;

    bool offered = false;
    m_answerCode = 0;
    m_answerChair = MJ_NO_CARD;
    m_numHuChairs = 0;
    BYTE c = chair;
    for (int k = 0; k < 3; ++k) {
        c = AntiClock(c);
        ClearChoose(c);
        // Only a win can take this tile, so no peng or kong is offered.
        if (m_won[c] || !IsInHuList(c, card)) continue;
        AddToHand(c, card);
        bool ok = false;
        if (JudgeHu(c)) {
            // Added to the trial before the comparison, since this item counts towards m_minFan.
            AddHuItem(c, MJ_FAN_QIANGGANG);
            ok = JudgeFan(c) >= m_minFan;
        }
        m_huCurt[c].clear();
        RemoveFromHand(c, card);
        if (ok) {
            m_choose[c][MJ_CHOOSE_HU] = 1;
            m_player[c].state = MJ_STATE_CHOOSE;
            m_player[c].notice = 1;
            offered = true;
        }
    }
    if (offered) {
        m_phase = MJ_PHASE_ANSWER;
        return true;
    }
    // With no one able to win, the flag must be dropped, or the answers to a later discard would
    // be resolved as claims on this kong.
    m_qiangGang = false;
    InitHuList(chair);
    DealCard(chair);
    return true;
}

// The offer made in ExamineDraw is judged again with the drawn tile in the hand. A failed
// judgement or a score of 0 is treated as a false win, and the chair stays on turn to discard.
bool CGameLogical::HandleHuZiMo(BYTE chair) {
    PLAYER_DATA& p = m_player[chair];
    HU_CURT& hu = m_huCurt[chair];
    BYTE card = p.drawnCard;
    bool ok = false;
    if (GetCardType(card) <= PAI_TYPE_TONG) {
        AddToHand(chair, card);
        ok = JudgeHu(chair) != 0;
        RemoveFromHand(chair, card);
    }
    if (ok) {
        // ScoreOneHuCal comes after the kind, the tile and the kong item have been set, so the
        // result is complete when it is called.
        hu.kind = MJ_HU_ZIMO;
        hu.card = card;
        if (m_gangFlower) {
            AddHuItem(chair, MJ_FAN_GANGKAI);
            m_gangFlower = 0;
        }
        ok = ScoreOneHuCal(chair, MJ_NO_CARD) != 0;
    }
    if (!ok) {
        hu.clear();
        HandleZhaHu(chair);
        p.state = MJ_STATE_OUT;
        return false;
    }
    m_lastAction = MJ_CMD_HU;
    m_afterGang = false;
    m_gangMine.clear();
    SetWon(chair);
    // Without blood battle the first win ends the set; otherwise play goes on until three of the
    // four chairs have won.
    if (!m_bloodBattle || m_numWinners >= 3) {
        m_endReason = MJ_END_THIRD_HU;
        HandleSetOver();
    } else {
        NextChairDraw(chair);
    }
    return true;
}

// Records one answer and resolves the round when no offer is left open. Until then nothing happens
// on the table, so the order in which chairs answer does not decide who gets the tile.
bool CGameLogical::HandleAnswer(BYTE chair, int command) {
    BYTE* ch = m_choose[chair];
    bool offered = ch[0] || ch[1] || ch[2] || ch[3];
    switch (command) {
        case MJ_CMD_PASS:
            if (!offered) return false;
            ClearChoose(chair);
            m_player[chair].state = MJ_STATE_WAIT;
            break;
        case MJ_CMD_PENG:
            if (!ch[MJ_CHOOSE_PENG]) return false;
            ClearChoose(chair);
            break;
        case MJ_CMD_GANG:
            if (!ch[MJ_CHOOSE_GANG]) return false;
            ClearChoose(chair);
            break;
        case MJ_CMD_HU:
            if (!ch[MJ_CHOOSE_HU]) {
                // This returns before the flags are cleared, so a chair that also held a peng or
                // kong offer must still answer it.
                HandleZhaHu(chair);
                return true;
            }
            ClearChoose(chair);
            // Winners are kept in a list of their own, because several chairs can win on one tile
            // while a peng or kong has a single taker.
            if (m_numHuChairs < 3) m_huChairs[m_numHuChairs++] = chair;
            break;
        default:
            return false;
    }
    // Answers are ranked by the numeric value of their command, so the order of the MJ_CMD
    // constants matters here.
    if (command > m_answerCode) {
        m_answerCode = static_cast<BYTE>(command);
        m_answerChair = chair;
    }
    if (AnyAnswerPending()) return true;
    // The stored answers are reset only after this call, because it reads them to choose the
    // outcome.
    HandleChooseResult();
    m_numHuChairs = 0;
    m_answerCode = 0;
    m_answerChair = MJ_NO_CARD;
    return true;
}

void CGameLogical::HandleChooseResult() {
    // Comes first because the win answers here refer to the kong tile and not to m_lastOutCard.
    if (m_qiangGang) {
        ResolveQiangGang();
        return;
    }
    // One win call is enough to set aside every peng and kong answer.
    if (m_numHuChairs > 0) {
        ResolveDianPao();
        return;
    }
    m_firstRound = 0;
    m_afterGang = false;
    if (m_answerCode == MJ_CMD_PENG && m_answerChair < MJ_CHAIRS) {
        HandleChoosePeng(m_answerChair);
    } else if (m_answerCode == MJ_CMD_GANG && m_answerChair < MJ_CHAIRS) {
        HandleChooseMingGangC(m_answerChair);
    } else {
        m_lastAction = MJ_CMD_PASS;
        NextChairDraw(m_curChair);
    }
}

namespace {
// Orders the chairs by play order after `from` (anticlockwise).
void SortByPlayOrder(BYTE* chairs, int n, BYTE from) {
    auto rank = [from](BYTE c) { return CGameLogical::ChairTo(c, from); };
    // A plain insertion sort is enough for at most three winners.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && rank(chairs[j]) < rank(chairs[j - 1]); --j)
            std::swap(chairs[j], chairs[j - 1]);
}
}  // namespace

// Settles the win calls on an added kong. If at least one holds, the kong falls back to a peng and
// play passes on from its maker; if none does, the kong stands and its maker draws the
// replacement.
void CGameLogical::ResolveQiangGang() {
    BYTE maker = m_qiangGangChair;
    BYTE card = m_qiangGangCard;
    BYTE winners[3];
    int n = m_numHuChairs;
    std::memcpy(winners, m_huChairs, n);
    SortByPlayOrder(winners, n, maker);

    bool any = false;
    for (int i = 0; i < n; ++i) {
        BYTE w = winners[i];
        // Each winner is judged with a copy of the tile, so one win does not take it from the
        // next.
        AddToHand(w, card);
        bool ok = JudgeHu(w) != 0;
        RemoveFromHand(w, card);
        if (ok) {
            AddHuItem(w, MJ_FAN_QIANGGANG);
            m_huCurt[w].kind = MJ_HU_ZIMO;
            m_huCurt[w].card = card;
            ok = ScoreOneHuCal(w, maker) != 0;
        }
        if (!ok) {
            m_huCurt[w].clear();
            // A call that fails affects that chair alone, and the other callers are still judged.
            HandleZhaHu(w);
            continue;
        }
        SetWon(w);
        // The winning tile stays here rather than in the sorted lists, and DealCard leaves it
        // alone once the chair has won.
        m_player[w].drawnCard = card;
        any = true;
    }
    m_qiangGang = false;
    if (any) {
        m_lastAction = MJ_CMD_HU;
        STAND_CARD& st = m_stand[maker];
        // The fourth tile had already left the maker's hand, so only the meld has to be changed
        // back.
        for (int i = 0; i < st.count; ++i)
            if (st.kind[i] == MJ_STAND_BUGANG && st.card[i] == card) st.kind[i] = MJ_STAND_PENG;
        // The kong did not stand: no kong flower for the maker, no kong item for the next discard.
        m_afterGang = false;
        m_gangFlower = 0;
        if (!m_bloodBattle || m_numWinners >= 3) {
            m_endReason = MJ_END_THIRD_HU;
            HandleSetOver();
        } else {
            NextChairDraw(maker);
        }
        return;
    }
    m_curChair = maker;
    m_phase = MJ_PHASE_PLAY;
    InitHuList(maker);
    DealCard(maker);
    // DealCard can end the set on an empty deck, and then the last action is left as it is.
    if (m_phase == MJ_PHASE_PLAY) m_lastAction = MJ_CMD_MINGGANG;
}

// Settles the win calls on a discard, where up to three chairs can win on the same tile. Winners
// are handled in play order from the discarder, and each is scored with the discarder as the other
// party.
void CGameLogical::ResolveDianPao() {
    BYTE discarder = m_curChair;
    BYTE card = m_lastOutCard;
    BYTE winners[3];
    int n = m_numHuChairs;
    std::memcpy(winners, m_huChairs, n);
    SortByPlayOrder(winners, n, discarder);

    bool any = false;
    for (int i = 0; i < n; ++i) {
        BYTE w = winners[i];
        bool ok = false;
        if (GetCardType(card) <= PAI_TYPE_TONG) {
            AddToHand(w, card);
            ok = JudgeHu(w) != 0;
            RemoveFromHand(w, card);
        }
        if (ok) {
            m_huCurt[w].kind = MJ_HU_DIANPAO;
            m_huCurt[w].card = card;
            ok = ScoreOneHuCal(w, discarder) != 0;
        }
        if (!ok) {
            m_huCurt[w].clear();
            HandleZhaHu(w);
            continue;
        }
        SetWon(w);
        m_player[w].drawnCard = card;
        any = true;
    }
    m_afterGang = false;
    m_firstRound = 0;
    // If no call holds, play moves on as after a pass. The tile stays in m_lastOutCard and goes to
    // the table list with the next discard.
    if (!any) {
        m_lastAction = MJ_CMD_PASS;
        NextChairDraw(discarder);
        return;
    }
    m_lastAction = MJ_CMD_HU;
    // The won tile is in the winners' hands, not on the discarder's list.
    m_lastOutCard = MJ_NO_CARD;
    m_lastOutChair = MJ_NO_CARD;
    if (!m_bloodBattle || m_numWinners >= 3) {
        m_endReason = MJ_END_THIRD_HU;
        HandleSetOver();
    } else {
        // The next draw is counted from the discarder, so with several winners the turn goes to
        // the first chair after it that has not won.
        NextChairDraw(discarder);
    }
}

// Takes two tiles from the hand for the meld and gives the turn to the chair without a draw.
// ExamineDraw is not called, so no kong or win is offered before the discard.
void CGameLogical::HandleChoosePeng(BYTE chair) {
    BYTE card = m_lastOutCard;
    BYTE discarder = m_curChair;
    PLAYER_DATA& p = m_player[chair];
    if (GetCardType(card) > PAI_TYPE_TONG || CountInHand(chair, card) < 2) return;
    RemoveFromHand(chair, card);
    RemoveFromHand(chair, card);
    AddStand(chair, MJ_STAND_PENG, discarder, card, card);
    // The highest tile moves to drawnCard so that HandleOutCard finds a drawn tile although none
    // was dealt. From 13 tiles, 2 go to the meld and 1 moves here, which leaves 10 in the lists.
    for (int s = MJ_LIST_COUNT - 1; s >= 0; --s) {
        BYTE* list = p.cards[s];
        if (!list[0]) continue;
        BYTE top = list[list[0]];
        ListDelete(list, top);
        p.drawnCard = top;
        break;
    }
    p.handCount = static_cast<BYTE>(p.handCount - 3);
    // The tile now belongs to the meld; left here, PutLastOutOnTable would put it on the
    // discarder's list as well.
    m_lastOutCard = MJ_NO_CARD;
    m_lastOutChair = MJ_NO_CARD;
    for (int c = 0; c < MJ_CHAIRS; ++c) {
        ClearChoose(static_cast<BYTE>(c));
        if (!m_won[c]) m_player[c].state = MJ_STATE_WAIT;
    }
    std::memset(m_drawCount, MJ_NO_CARD, sizeof(m_drawCount));
    m_gangMine.clear();
    m_phase = MJ_PHASE_PLAY;
    m_curChair = chair;
    p.state = MJ_STATE_OUT;
    m_lastAction = MJ_CMD_PENG;
}

// Takes three tiles from the hand for the kong. The lists go from 13 to 10 tiles and the missing
// one is drawn by DealCard, so no tile has to move to drawnCard as it does after a peng.
void CGameLogical::HandleChooseMingGangC(BYTE chair) {
    BYTE card = m_lastOutCard;
    BYTE discarder = m_curChair;
    PLAYER_DATA& p = m_player[chair];
    if (GetCardType(card) > PAI_TYPE_TONG || CountInHand(chair, card) < 3) return;
    for (int i = 0; i < 3; ++i) RemoveFromHand(chair, card);
    AddStand(chair, MJ_STAND_GANG, discarder, card, card);
    p.handCount = static_cast<BYTE>(p.handCount - 3);
    m_lastOutCard = MJ_NO_CARD;
    m_lastOutChair = MJ_NO_CARD;
    m_gangFlower = 1;
    PayGang(chair, MJ_CMD_GANG, discarder);
    m_afterGang = true;
    m_afterGangKind = MJ_STAND_GANG;
    // The discard went into the meld, so no discarder is saved and AfterGangFor excludes no chair.
    m_afterGangCard = MJ_NO_CARD;
    m_afterGangChair = MJ_NO_CARD;
    std::memset(m_drawCount, MJ_NO_CARD, sizeof(m_drawCount));
    m_phase = MJ_PHASE_PLAY;
    m_curChair = chair;
    m_lastAction = MJ_CMD_GANG;
    // Built from the shortened hand before the draw, because ExamineDraw compares the replacement
    // tile with this list.
    InitHuList(chair);
    DealCard(chair);
}

// Kong and win payments, false claims and the end-of-hand settlement.
#include "modules/mahjong/GameLogical.h"

// The amount doubles with each fan: fan 1 gives 6, fan 2 gives 12, fan 3 gives 24. Fan is capped
// at 9, so the most is 6 << 8 = 1536, and zero or less gives 0.
int CGameLogical::HuAmount(int fan) {
    if (fan <= 0) return 0;
    if (fan > 9) fan = 9;
    return 6 << (fan - 1);
}

// Copies the diagonal, which is each chair's net kong money, into m_gangRow. The pointer leads to
// that member, so the next call overwrites what it shows.
const int* CGameLogical::GetGangScore() {
    for (int c = 0; c < MJ_CHAIRS; ++c) m_gangRow[c] = m_gangScore[c][c];
    return m_gangRow;
}

// Concealed: every other chair in play 12. Added: every other chair in play 6. On a discard:
// the discarder 12 and, with the extra-kong switch, every other chair in play (the discarder
// among them) 6.
void CGameLogical::PayGang(BYTE maker, int command, BYTE discarder) {
    // Cleared first so that it holds this kong alone, which is what PassGangScore reads.
    std::memset(m_lastGangScore, 0, sizeof(m_lastGangScore));
    int total = 0;
    for (BYTE j = 0; j < MJ_CHAIRS; ++j) {
        if (j == maker || m_won[j]) continue;
        int pay = 0;
        if (command == MJ_CMD_ANGANG)
            pay = 12;
        else if (command == MJ_CMD_MINGGANG)
            pay = 6;
        else if (command == MJ_CMD_GANG)
            pay = (j == discarder ? 12 : 0) + (m_guaFengXiaYu == 1 ? 6 : 0);
        if (!pay) continue;
        m_lastGangScore[j] -= pay;
        m_lastGangScore[maker] += pay;
        // The diagonal keeps each chair's net, while entry [maker][j] remembers what j paid this
        // maker so that ScoreNoCardBloodCal can hand it back. A kong on a discard with the switch
        // on and three others in play takes 18 from the discarder and 6 from each of the other
        // two, 30 in total.
        m_gangScore[maker][maker] += pay;
        m_gangScore[j][j] -= pay;
        m_gangScore[maker][j] += pay;
        total += pay;
    }
    m_afterGangScore = total;
    m_gangPassed = false;
}

// The latest kong's money goes from its maker to a winner, once; the payers' entries of that
// kong are cleared so the maker never hands it back at the wall end.
void CGameLogical::PassGangScore(BYTE maker, BYTE winner) {
    if (m_gangPassed || maker >= MJ_CHAIRS) return;
    m_gangPassed = true;
    int sum = 0;
    for (BYTE p = 0; p < MJ_CHAIRS; ++p) {
        if (p == maker || m_lastGangScore[p] >= 0) continue;
        int paid = -m_lastGangScore[p];
        sum += paid;
        int& entry = m_gangScore[maker][p];
        entry = entry > paid ? entry - paid : 0;
    }
    // After a concealed kong paid by three chairs the maker loses 36 and the winner gains 36. A
    // winner who was one of the payers is left 24 up on that kong.
    m_gangScore[maker][maker] -= sum;
    m_gangScore[winner][winner] += sum;
}

void CGameLogical::PayHu(BYTE winner, BYTE payer, int amount) {
    m_lastHuScore[payer] -= amount;
    m_setLoseScore[payer] -= amount;
    m_lastHuScore[winner] += amount;
    m_setWinScore[winner] += amount;
}

// Returns 1 when the win was paid and 0 when it was refused. Both refusals come before any money
// moves, and for a valid chair they clear its record.
int CGameLogical::ScoreOneHuCal(BYTE chair, BYTE payer) {
    if (chair >= MJ_CHAIRS) return 0;
    HU_CURT& hu = m_huCurt[chair];
    bool gangPao = hu.kind == MJ_HU_DIANPAO && AfterGangFor(chair);
    if (gangPao) AddHuItem(chair, MJ_FAN_GANGPAO);
    int fan = JudgeFan(chair);
    if (fan == 0 || fan < m_minFan) {
        hu.clear();
        return 0;
    }
    if ((hu.kind == MJ_HU_DIANPAO && payer >= MJ_CHAIRS) ||
        (hu.kind != MJ_HU_DIANPAO && hu.kind != MJ_HU_ZIMO)) {
        hu.clear();
        return 0;
    }
    m_numFan[chair] = static_cast<BYTE>(fan);
    int amount = HuAmount(fan);
    // Holds one win only, so PayHu's entries for the previous winner must go first.
    std::memset(m_lastHuScore, 0, sizeof(m_lastHuScore));
    hu.payerCount = 0;

    if (hu.kind == MJ_HU_DIANPAO) {
        if (gangPao) PassGangScore(payer, chair);
        PayHu(chair, payer, amount);
        hu.payers[hu.payerCount++] = payer;
        return 1;
    }

    // The maker of a robbed kong pays the share of every other chair still in play, its own
    // included, and is listed as payer once per share. With fan 2 and three such chairs it pays 3
    // x 12 = 36.
    bool robbing = m_qiangGang && chair != m_qiangGangChair;
    if (robbing) PassGangScore(m_qiangGangChair, chair);
    for (BYTE j = 0; j < MJ_CHAIRS; ++j) {
        if (j == chair || m_won[j]) continue;
        BYTE p = robbing ? m_qiangGangChair : j;
        PayHu(chair, p, amount);
        if (hu.payerCount < 3) hu.payers[hu.payerCount++] = p;
        if (m_selfDrawBonus) {
            m_ziMoScore[p] -= 6;
            m_ziMoScore[chair] += 6;
        }
    }
    return 1;
}

void CGameLogical::HandleZhaHu(BYTE chair) {
    // The 96 is booked in the win column, so it lowers the chair's total in either settlement.
    m_setWinScore[chair] -= 96;
    ++m_zhaHuCount[chair];
    m_choose[chair][MJ_CHOOSE_HU] = 0;
}

void CGameLogical::HandleSetOver() {
    m_phase = MJ_PHASE_OVER;
    // The order matters: CalcNoCardScore sums the arrays that ScoreNoCardBloodCal fills.
    if (m_endReason == MJ_END_NO_CARD) {
        ScoreNoCardBloodCal();
        CalcNoCardScore();
    } else {
        CalcHuScore();
    }
    for (int c = 0; c < MJ_CHAIRS; ++c) {
        Score_Struct& s = m_scores[c];
        // This also wipes the score WriteScore has just stored, so it is taken again from
        // m_writeScore.
        std::memset(&s, 0, sizeof(s));
        s.score = m_writeScore[c];
        s.win = s.score >= 1;
        s.lose = s.score < 0;
        s.draw = s.score == 0;
        s.last = 1;
    }
}

// Only the diagonal of m_gangScore is added, because it already nets what the other entries
// record.
void CGameLogical::CalcHuScore() {
    for (int c = 0; c < MJ_CHAIRS; ++c)
        m_writeScore[c] = m_setWinScore[c] + m_setLoseScore[c] + m_ziMoScore[c] + m_gangScore[c][c];
    WriteScore();
}

void CGameLogical::CalcNoCardScore() {
    for (int c = 0; c < MJ_CHAIRS; ++c)
        m_writeScore[c] = m_setWinScore[c] + m_setLoseScore[c] + m_daJiaoScore[c] + m_huaZhuScore[c] +
                          m_ziMoScore[c] + m_gangScore[c][c];
    WriteScore();
}

void CGameLogical::WriteScore() {
    for (int c = 0; c < MJ_CHAIRS; ++c) m_scores[c].score = m_writeScore[c];
}

// Sorts the chairs that have not won into pig, ready and not ready, then books the payments
// between these groups. It adds to the score arrays, so a second run in the same hand would charge
// the pigs and the unready chairs again.
void CGameLogical::ScoreNoCardBloodCal() {
    bool pig[MJ_CHAIRS] = {false}, ready[MJ_CHAIRS] = {false}, noTing[MJ_CHAIRS] = {false};
    int numReady = 0;
    m_numHuaZhu = 0;
    m_numNoTing = 0;
    for (BYTE c = 0; c < MJ_CHAIRS; ++c) {
        if (m_won[c]) continue;
        if (JudgeHuaZhu(c)) {
            pig[c] = true;
            m_player[c].state = MJ_STATE_HUAZHU;
            ++m_numHuaZhu;
            continue;
        }
        int d = JudgeDajiao(c);
        m_daJiaoFan[c] = static_cast<BYTE>(d);
        if (d > 0) {
            ready[c] = true;
            m_huCurt[c].kind = MJ_HU_DAJIAO;
            ++numReady;
        } else {
            noTing[c] = true;
            m_player[c].state = MJ_STATE_NOTING;
            ++m_numNoTing;
        }
    }
    if (m_numHuaZhu == MJ_CHAIRS) {
        for (int c = 0; c < MJ_CHAIRS; ++c) m_huCurt[c].kind = MJ_HU_NONE;
        return;
    }
    // Each pig pays 96 to every chair that is no pig, including those that have already won. One
    // pig loses 288; two pigs lose 192 each.
    for (int p = 0; p < MJ_CHAIRS; ++p) {
        if (!pig[p]) continue;
        for (int c = 0; c < MJ_CHAIRS; ++c) {
            if (pig[c]) continue;
            m_huaZhuScore[p] -= 96;
            m_huaZhuScore[c] += 96;
        }
    }
    // Without both a ready and an unready chair there are no ready-hand payments, and the kong
    // refunds below are skipped too.
    if (m_numNoTing == 0 || numReady == 0) return;
    for (int r = 0; r < MJ_CHAIRS; ++r) {
        if (!ready[r]) continue;
        m_numFan[r] = m_daJiaoFan[r];
        int amount = HuAmount(m_daJiaoFan[r]);
        for (int n = 0; n < MJ_CHAIRS; ++n) {
            if (!noTing[n]) continue;
            m_daJiaoScore[n] -= amount;
            m_daJiaoScore[r] += amount;
        }
    }
    // An unready maker returns its kong money to the payers. Entries that PassGangScore brought to
    // 0 are passed over, so money already given to a winner is not paid twice.
    for (int n = 0; n < MJ_CHAIRS; ++n) {
        if (!noTing[n]) continue;
        for (int o = 0; o < MJ_CHAIRS; ++o) {
            int v = m_gangScore[n][o];
            if (o == n || v <= 0) continue;
            m_gangScore[n][n] -= v;
            m_gangScore[o][o] += v;
            m_gangScore[n][o] = 0;
        }
    }
}

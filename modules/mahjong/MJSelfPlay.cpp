/*
 * Plays one mahjong hand from start to end with four robots and no screen. PlayHand builds a fresh
 * engine from the seed, has the robots name their missing suits if the engine asks for that, then
 * loops on the engine's phase. In the play phase the current chair draws on its robot; in the
 * answer phase the chairs with an open claim do. Each answer goes through Send, which counts it
 * and reports it to the observer. m_result gathers the counters and is returned by value.
 */
#include "modules/mahjong/MJSelfPlay.h"

#include "modules/mahjong/CommonFunction.h"

MJSelfPlay::MJSelfPlay(const MJSelfPlayOptions& options) : m_options(options) {}

bool MJSelfPlay::Send(BYTE chair, int command, BYTE arg) {
    BYTE data[8] = {arg, 0, 0, 0, 0, 0, 0, 0};
    bool accepted = m_engine->OnGameMessage(chair, command, data, sizeof(data));
    // Refused commands count as well, so maxCommands also ends a hand in which the engine keeps
    // saying no.
    ++m_result.commands;
    if (m_observer) m_observer(*m_engine, chair, command, arg, accepted);
    return accepted;
}

MJSelfPlayResult MJSelfPlay::PlayHand(long seed, const Observer& observer) {
    m_result = MJSelfPlayResult();
    m_result.seed = seed;
    m_observer = observer;
    m_random.Seed(seed);
    // The clock follows from the seed, so the same seed gives the same time: seed 1 sets 7936.
    m_clock.Set(seed * 7919 + 17);
    m_engine.reset(new CGameLogical(&m_random, &m_clock));
    CGameLogical& engine = *m_engine;
    engine.SetUseSuitTable(m_options.useSuitTable);
    engine.OnInit(m_options.missingSuit, m_options.minThreeFan, m_options.selfDrawBonus, 1);
    engine.OnTableStatusToPlaying();
    engine.OnSceneStatusToPlaying(0, 0);
    // The previous hand's engine is gone by now, so the robots must be given the new one before
    // they are asked anything.
    for (BYTE c = 0; c < MJ_CHAIRS; ++c) {
        m_robots[c].Init(&engine, c);
        m_robots[c].SetAILevel(m_options.aiLevel);
    }
    if (engine.GetPhase() == MJ_PHASE_DINGQUE)
        for (BYTE c = 0; c < MJ_CHAIRS; ++c) Send(c, MJ_CMD_DINGQUE, m_robots[c].DingQue());

    while (engine.GetPhase() != MJ_PHASE_OVER) {
        // Tested once per pass, and a pass may send several commands, so the final count can end
        // slightly above the limit.
        if (m_result.commands >= m_options.maxCommands) {
            m_result.stuck = true;
            break;
        }
        if (engine.GetPhase() == MJ_PHASE_PLAY) {
            BYTE c = engine.GetCurChair();
            Robot& robot = m_robots[c];
            const PLAYER_DATA& p = engine.GetPlayerData()[c];
            if (p.state == MJ_STATE_CHOOSE) {
                const BYTE* ch = engine.GetChooseBuf(c);
                int code =
                    robot.ChoosingCommonAfterMo(ch[MJ_CHOOSE_PENG], ch[MJ_CHOOSE_GANG], ch[MJ_CHOOSE_HU]);
                if (code == MJ_CMD_HU) {
                    Send(c, MJ_CMD_HU, 0);
                } else if (code == MJ_CMD_ANGANG || code == MJ_CMD_MINGGANG) {
                    BYTE tile = robot.GetOutCard();
                    // A tile that extends an exposed pong makes the kong a MINGGANG; otherwise it
                    // is sent as ANGANG.
                    bool added =
                        ch[MJ_CHOOSE_GANG] && CommonFunction::IsWangGangCard(tile, engine.GetStandCard()[c]);
                    if (!Send(c, added ? MJ_CMD_MINGGANG : MJ_CMD_ANGANG, tile)) {
                        // After a refusal the chair still owes a move, so the robot picks a
                        // discard instead.
                        ++m_result.refusedKongs;
                        robot.ChoosingOutCard();
                        Send(c, MJ_CMD_OUT, robot.GetOutIndex());
                    }
                } else {
                    Send(c, MJ_CMD_OUT, robot.GetOutIndex());
                }
            } else {
                robot.ChoosingOutCard();
                // If the chosen index is refused, position 13 is tried, the one the table view
                // gives the drawn tile.
                if (!Send(c, MJ_CMD_OUT, robot.GetOutIndex())) Send(c, MJ_CMD_OUT, 13);
            }
            continue;
        }
        if (engine.GetPhase() == MJ_PHASE_ANSWER) {
            bool sent = false;
            // The phase is read again for each chair because an answer just sent may have closed
            // the round.
            for (BYTE c = 0; c < MJ_CHAIRS && engine.GetPhase() == MJ_PHASE_ANSWER; ++c) {
                if (c == engine.GetCurChair() || engine.GetPlayerData()[c].state != MJ_STATE_CHOOSE) continue;
                const BYTE* ch = engine.GetChooseBuf(c);
                if (!(ch[MJ_CHOOSE_PENG] || ch[MJ_CHOOSE_GANG] || ch[MJ_CHOOSE_HU])) continue;
                int code =
                    m_robots[c].ChoosingCommon(ch[MJ_CHOOSE_PENG], ch[MJ_CHOOSE_GANG], ch[MJ_CHOOSE_HU]);
                Send(c, code, 0);
                sent = true;
            }
            // With no answer sent the phase cannot change, and the loop would spin without raising
            // the command count.
            if (!sent) {
                m_result.stuck = true;
                break;
            }
            continue;
        }
        m_result.stuck = true;
        break;
    }
    m_result.endReason = engine.GetEndReason();
    m_result.winners = engine.GetNumWinners();
    for (BYTE c = 0; c < MJ_CHAIRS; ++c) {
        m_result.scores[c] = engine.GetScore()[c].score;
        m_result.falseClaims += engine.GetFalseClaims(c);
    }
    // Drops the callback so that whatever it captured is not held after the hand.
    m_observer = Observer();
    return m_result;
}

/*
 * Runs a mahjong table for the user in chair 0 and three robots in chairs 1 to 3. m_logic holds
 * the rules and the state of play; this layer draws them and feeds in commands through Send. A
 * one-second timer calls undateState, which acts according to m_state, while buttons and touches
 * act only in the states that allow them. When the engine reports through OnLogicOver, the state
 * becomes DESK_LOGIC and the next tick redraws the table in Process_LogicOver. From there play
 * goes on to the next turn, to answers to a discard, or to the result.
 */
#include "modules/mahjong/GameDeskLayer.h"

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "modules/mahjong/MJTableCommon.h"

namespace {
// Read by create(), so setRandomSource affects only tables created after it. The layer keeps plain
// pointers and deletes neither object.
MJRandom* s_random = nullptr;
MJClock* s_clock = nullptr;
}  // namespace

void GameDeskLayer::setRandomSource(MJRandom* random, MJClock* clock) {
    s_random = random;
    s_clock = clock;
}

GameDeskLayer::GameDeskLayer(MJRandom* random, MJClock* clock)
    : m_random(random ? random : MJSystemRandom::Instance()), m_logic(random, clock) {
    for (PLAYER& p : m_players) p.clear();
}

GameDeskLayer* GameDeskLayer::create() {
    PLAYER opponents[3];
    // Checked before anything is allocated, so a failure returns null and leaves no half-built
    // layer behind.
    if (!MJTableCommon::GetPlayersByGuan(0, opponents)) {
        engine::log("mahjong table needs three opponents");
        return nullptr;
    }
    auto* layer = new GameDeskLayer(s_random, s_clock);
    // The caller has to add the layer to a parent or retain it, or the autorelease pool frees it.
    layer->autorelease();
    layer->initWithPlayers(opponents);
    return layer;
}

bool GameDeskLayer::initWithPlayers(const PLAYER opponents[3]) {
    m_players[0] = MJTableCommon::GetUser();
    std::snprintf(m_players[0].nickname, sizeof(m_players[0].nickname), "%s", "我");
    // Opponent i takes chair i + 1. The same shift applies to m_robots, which is indexed by chair
    // - 1.
    for (int i = 0; i < 3; ++i) m_players[i + 1] = opponents[i];
    for (int i = 0; i < 4; ++i) m_userType[i] = m_players[i].female ? USERTYPE_WOMAN : USERTYPE_MAN;

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("image/game0.plist");
    m_deskCards = DeskCardsBatchNode::create();
    addChild(m_deskCards, 2);
    m_timerSprite = GameTimerSprite::timerWithFrameName("timer_bj.png");
    engine::Size vs = engine::Director::getInstance()->getVisibleSize();
    m_timerSprite->setPosition(engine::Vec2(vs.width / 2, vs.height / 2));
    addChild(m_timerSprite, 3);
    m_actions = ActionBatchNode::create(this);
    addChild(m_actions, 4);
    m_marks = MarkBatchNode::create(m_random);
    addChild(m_marks, 5);
    m_myCards = MyCardsBatch::create(this);
    addChild(m_myCards, 6);

    for (int i = 0; i < 4; ++i)
        m_marks->SetMarkPerson(i, m_players[i].nickname, m_players[i].score, m_players[i].avatar,
                               m_userType[i]);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);
    return true;
}

void GameDeskLayer::onEnter() {
    engine::Layer::onEnter();
    // Set before the deal so that the engine already knows its owner when the first commands reach
    // it.
    m_logic.SetOwner(this);
    cce::CCEDirector::getInstance()->playMusic("sound/gaming.mp3", true);
    // onEnter can run again when the layer returns to a running scene; the flag keeps a hand in
    // progress from being dealt anew.
    if (!m_dealt) {
        m_dealt = true;
        DealAllCardAction();
    }
}

void GameDeskLayer::onExit() {
    engine::AudioEngine::getInstance()->stopAll();
    engine::Layer::onExit();
}

void GameDeskLayer::playEffect(const std::string& path) {
    if (!path.empty()) cce::CCEDirector::getInstance()->playEffect(path, false);
}

bool GameDeskLayer::Send(BYTE chair, int command, BYTE arg) {
    // The meaning of the first byte depends on the command: a hand position for a discard, a tile
    // for a kong after a draw, a suit for the missing-suit choice. The other bytes are zero.
    BYTE data[8] = {arg, 0, 0, 0, 0, 0, 0, 0};
    return m_logic.OnGameMessage(chair, command, data, sizeof(data));
}

void GameDeskLayer::DealAllCardAction() {
    auto* ud = engine::UserDefault::getInstance();
    int xzdq = ud->getIntegerForKey("xzdq_value", 1);
    ud->getIntegerForKey("jjy_value", 1);
    int sfqh = ud->getIntegerForKey("sfqh_value", 0);
    int zmjd = ud->getIntegerForKey("zmjd_value", 1);
    // The engine calls come first because everything below reads the banker, the wall position and
    // the hands from m_logic.
    m_logic.OnInit(xzdq != 0, sfqh != 0, zmjd != 0, 1);
    m_logic.OnTableStatusToPlaying();
    m_logic.OnSceneStatusToPlaying(0, 0);
    ud->getIntegerForKey("iscontinueset", 0);
    ud->setIntegerForKey("iscontinueset", 0);

    BYTE banker = m_logic.GetBanker();
    m_marks->SetMarkZhuang(banker);
    m_deskCards->InitWall(banker);
    m_deskCards->SetCardWall(m_logic.GetCardBuf()->pos);
    for (int i = 0; i < 3; ++i) {
        m_robots[i].Init(&m_logic, static_cast<BYTE>(i + 1));
        m_robots[i].SetAILevel(m_aiLevel);
    }
    DrawHands();

    if (m_logic.IsMissingSuitMode() && m_logic.GetPhase() == MJ_PHASE_DINGQUE) {
        m_actions->showDingQue();
        // The robots name their missing suit at once, whereas the user chooses on the panel.
        // undateState starts play when the engine's phase has moved on.
        for (int i = 0; i < 3; ++i) ActionDingQue(static_cast<BYTE>(i + 1), m_robots[i].DingQue());
        SetDeskState(DESK_DINGQUE);
    } else {
        SetDeskState(DESK_MO);
    }
    schedule([this](float dt) { undateState(dt); }, 1.0f, "undateState");
}

void GameDeskLayer::DrawHands() {
    const PLAYER_DATA* pd = m_logic.GetPlayerData();
    m_myCards->SetMyCard(&pd[0]);
    m_deskCards->SetCardHand(pd);
}

// Entering a state also sets its countdown. DESK_MO and DESK_LOGIC get 0 and so act on the next
// tick, and the waiting states get the full turn, even when re-entered after a refused command.
// DESK_BUSY and DESK_OVER leave the timer as it is.
void GameDeskLayer::SetDeskState(DeskState state) {
    m_state = state;
    switch (state) {
        case DESK_MO:
        case DESK_LOGIC:
            SetTimer(0);
            break;
        case DESK_DINGQUE:
        case DESK_AFTERMO:
        case DESK_OUT:
        case DESK_ANSWER:
        case DESK_CHOOSEGANG:
            SetTimer(kTurnSeconds);
            break;
        default:
            break;
    }
}

void GameDeskLayer::SetTimer(int seconds) {
    m_timer = static_cast<int16_t>(seconds);
    m_timerSprite->SetTime(seconds);
}

void GameDeskLayer::undateState(float) {
    if (m_state == DESK_OUT && m_actChair != 0 && m_actChair < 4) {
        // Gives robots an uneven thinking time. d is drawn anew on each tick, from 0 to 4: one
        // second into the turn only d = 0 lets the robot discard, after two seconds 0 or 1 does,
        // and after five seconds every value does.
        int d = static_cast<int>(m_random->Rand() % 5);
        if (m_timer < kTurnSeconds - d) {
            Robot robot = m_robots[m_actChair - 1];
            robot.ChoosingOutCard();
            Action_ChooseOutCard(m_actChair, robot.GetOutCard(), robot.GetOutIndex());
            return;
        }
    }
    // Leaving the missing-suit stage depends on the engine's phase and not on the countdown. The
    // switch below has no case for it, so at 0 the table goes on waiting for the user.
    if (m_state == DESK_DINGQUE && m_logic.GetPhase() == MJ_PHASE_PLAY) {
        SetDeskState(DESK_MO);
        return;
    }
    // The switch is reached only by a tick that finds the timer already at 0.
    if (m_timer > 0) {
        SetTimer(m_timer - 1);
        return;
    }
    switch (m_state) {
        case DESK_MO:
            m_timerSprite->setVisible(true);
            Action_Mo();
            break;
        case DESK_AFTERMO:
            // The offer lapses and the user gets a fresh countdown to discard.
            m_actions->close();
            SetDeskState(DESK_OUT);
            break;
        case DESK_OUT:
            OutCardActionForce();
            break;
        case DESK_ANSWER:
        case DESK_CHOOSEGANG:
            m_actions->close();
            ActionX();
            break;
        case DESK_LOGIC:
            Process_LogicOver();
            break;
        default:
            break;
    }
}

void GameDeskLayer::ShowCardNo13(BYTE chair) {
    const PLAYER_DATA& p = m_logic.GetPlayerData()[chair];
    if (chair == 0)
        m_myCards->MoCardActive(&p);
    else
        m_deskCards->MoCardActive(chair, p.drawnCard);
    // Follows the engine's position in the wall, so that the tile just taken disappears from it.
    m_deskCards->SetCardWall(m_logic.GetCardBuf()->pos);
}

void GameDeskLayer::Action_Mo() {
    SetDeskState(DESK_BUSY);
    // The engine has already drawn the tile at this point; this method only shows it and decides
    // whether the chair has a choice or must discard.
    m_actChair = m_logic.GetCurChair();
    m_timerSprite->SetChair(m_actChair);
    ShowCardNo13(m_actChair);
    if (m_logic.GetPlayerData()[m_actChair].state == MJ_STATE_CHOOSE)
        Process_AfterMoPlayerChoose(m_actChair);
    else
        SetDeskState(DESK_OUT);
}

void GameDeskLayer::Process_AfterMoPlayerChoose(BYTE chair) {
    const BYTE* ch = m_logic.GetChooseBuf(chair);
    if (chair == 0) {
        // After an own draw the MJ_CHOOSE_PENG flag goes to the second argument of show; for an
        // answer to a discard, Process_LogicOver passes it as the first.
        m_actions->show(false, ch[MJ_CHOOSE_PENG], ch[MJ_CHOOSE_GANG], ch[MJ_CHOOSE_HU], true);
        SetDeskState(DESK_AFTERMO);
        return;
    }
    Robot& robot = m_robots[chair - 1];
    int code = robot.ChoosingCommonAfterMo(ch[MJ_CHOOSE_PENG], ch[MJ_CHOOSE_GANG], ch[MJ_CHOOSE_HU]);
    if (code == MJ_CMD_ANGANG || code == MJ_CMD_MINGGANG) {
        m_marks->SetMarkAction(chair, code);
        // Only the tile is handed on. Action_ChooseMoGCard works out the kind of kong again from
        // the melds.
        Action_ChooseMoGCard(chair, robot.GetOutCard());
    } else if (code == MJ_CMD_HU) {
        SetDeskState(DESK_BUSY);
        // A refused win falls back to discarding, so the turn cannot get stuck in DESK_BUSY.
        if (!Send(chair, MJ_CMD_HU, 0)) SetDeskState(DESK_OUT);
    } else if (code == MJ_CMD_OUT) {
        Action_ChooseOutCard(chair, robot.GetOutCard(), robot.GetOutIndex());
    } else {
        SetDeskState(DESK_OUT);
    }
}

void GameDeskLayer::Action_ChooseOutCard(BYTE chair, BYTE tile, BYTE position) {
    // Set before Send, not after it, so that a state set by OnLogicOver during the call is not
    // overwritten. On success the state is left to that callback.
    SetDeskState(DESK_BUSY);
    if (!Send(chair, MJ_CMD_OUT, position)) {
        // refused: the chair still has to discard
        SetDeskState(DESK_OUT);
        return;
    }
    // Only the user's discard is voiced and drawn here. A robot's appears later through
    // ShowAirDiscard, which in turn skips chair 0.
    if (chair == 0) {
        playEffect(MJTableCommon::GetSoundByByte(m_userType[0], tile, m_random));
        m_myCards->OutCardActive(&m_logic.GetPlayerData()[0]);
        m_deskCards->OutCardAction(0, tile);
    }
    playEffect("sound/give.mp3");
}

void GameDeskLayer::Action_ChooseMoGCard(BYTE chair, BYTE tile) {
    SetDeskState(DESK_BUSY);
    const BYTE* ch = m_logic.GetChooseBuf(chair);
    // A tile that matches a laid-down pong extends it; any other is declared as four from the
    // hand.
    int command = ch[MJ_CHOOSE_GANG] && CommonFunction::IsWangGangCard(tile, m_logic.GetStandCard()[chair])
                      ? MJ_CMD_MINGGANG
                      : MJ_CMD_ANGANG;
    if (!Send(chair, command, tile)) {
        SetDeskState(DESK_OUT);
        return;
    }
    // The robots' mark was already set in Process_AfterMoPlayerChoose.
    if (chair == 0) m_marks->SetMarkAction(chair, command);
    // The phase tells how the kong went. In play it stands and the chair gets another tile, which
    // may offer a further kong and lead back into this method.
    switch (m_logic.GetPhase()) {
        case MJ_PHASE_PLAY:
            m_deskCards->SetCardStand(m_logic.GetStandCard());
            DrawHands();
            ShowCardNo13(chair);
            if (m_logic.GetPlayerData()[chair].state == MJ_STATE_CHOOSE)
                Process_AfterMoPlayerChoose(chair);
            else
                SetDeskState(DESK_OUT);
            break;
        case MJ_PHASE_ANSWER:
            // The others are now answering the kong and not a discard, so Process_LogicOver must
            // not show the last discard again.
            m_robbableKong = true;
            SetDeskState(DESK_LOGIC);
            break;
        default:
            SetDeskState(DESK_LOGIC);
            break;
    }
}

void GameDeskLayer::OutCardActionForce() {
    if (m_actChair == 0) {
        // The hand view may name the tile to throw on time-out; without one the drawn tile goes,
        // as for a robot.
        MyCardSprite* s = m_myCards->GetForceOutCard();
        if (s) {
            Action_ChooseOutCard(0, s->m_card, s->m_position);
            return;
        }
    }
    // Position 13 is the drawn tile's place, behind the positions 0 to 12.
    Action_ChooseOutCard(m_actChair, m_logic.GetPlayerData()[m_actChair].drawnCard, 13);
}

void GameDeskLayer::Action_ChooseCard(BYTE chair, BYTE tile, BYTE position) {
    if (m_state == DESK_OUT) {
        Action_ChooseOutCard(chair, tile, position);
    } else if (m_state == DESK_CHOOSEGANG) {
        Action_ChooseMoGCard(chair, tile);
        playEffect("sound/give.mp3");
    }
}

void GameDeskLayer::ActionX() {
    if (m_state != DESK_AFTERMO && m_state != DESK_ANSWER && m_state != DESK_CHOOSEGANG) return;
    DeskState back = m_state;
    SetDeskState(DESK_BUSY);
    // A refused pass reopens an answer, but on the user's own turn it leads to the discard, which
    // is still owed.
    if (!Send(0, MJ_CMD_PASS, 0)) SetDeskState(back == DESK_ANSWER ? DESK_ANSWER : DESK_OUT);
}

void GameDeskLayer::ActionP() {
    if (m_state != DESK_ANSWER) return;
    SetDeskState(DESK_BUSY);
    if (!Send(0, MJ_CMD_PENG, 0)) SetDeskState(DESK_ANSWER);
}

void GameDeskLayer::ActionZG() {
    if (m_state != DESK_ANSWER) return;
    SetDeskState(DESK_BUSY);
    if (!Send(0, MJ_CMD_GANG, 0)) SetDeskState(DESK_ANSWER);
}

void GameDeskLayer::ActionH() {
    if (m_state == DESK_ANSWER || m_state == DESK_AFTERMO) {
        DeskState back = m_state;
        SetDeskState(DESK_BUSY);
        // After an own draw a refused win leaves the user to discard; during an answer the choice
        // opens again.
        if (!Send(0, MJ_CMD_HU, 0)) SetDeskState(back == DESK_AFTERMO ? DESK_OUT : back);
    }
}

void GameDeskLayer::ActionMoG() {
    if (m_state != DESK_AFTERMO) return;
    const BYTE* ch = m_logic.GetChooseBuf(0);
    BYTE cands[4];
    CommonFunction::GetAGEnableCards(m_logic.GetPlayerData()[0], m_logic.GetStandCard()[0],
                                     ch[MJ_CHOOSE_GANG] != 0, cands);
    // only the kongs the engine lists (a four of the missing suit is none)
    const GangMine_SUIT* listed = m_logic.GetGangMine();
    int n = 0;
    for (BYTE c : cands) {
        bool ok = false;
        for (int i = 0; i < listed->count && i < 5; ++i) ok = ok || listed->cards[i] == c;
        // Compacts the array in place. n never runs ahead of the element being read, so no unread
        // candidate is overwritten. If only the second of two is listed, it moves to the front and
        // n is 1.
        if (c != MJ_NO_CARD && ok) cands[n++] = c;
    }
    for (int i = n; i < 4; ++i) cands[i] = MJ_NO_CARD;
    // A single candidate leaves nothing to choose and is played at once.
    if (n == 1) {
        Action_ChooseMoGCard(0, cands[0]);
        return;
    }
    m_myCards->ChooseCardAfterAction(cands);
    SetDeskState(DESK_CHOOSEGANG);
}

void GameDeskLayer::ActionDingQue(BYTE chair, BYTE suit) {
    if (chair >= 4 || suit > PAI_TYPE_TONG) return;
    if (!Send(chair, MJ_CMD_DINGQUE, suit)) return;
    // Reached only when the engine accepted the suit, so a refused choice leaves no mark.
    m_marks->SetMarkDingQue(chair, suit);
    if (chair == 0) {
        m_myCards->setMissingSuit(suit);
        m_myCards->setEnableCard();
    }
}

void GameDeskLayer::OnLogicOver() {
    // Only the state changes here. The redraw waits for the next tick, so it does not run in the
    // middle of the engine's call.
    SetDeskState(DESK_LOGIC);
}

void GameDeskLayer::OnGetExCard() {
    engine::log("mahjong arranged start");
}

void GameDeskLayer::DrawTableCards() {
    m_deskCards->SetCardStand(m_logic.GetStandCard());
    for (BYTE c = 0; c < 4; ++c) {
        int n = m_logic.GetNumTableCards(c);
        const BYTE* tiles = m_logic.GetTableCards(c);
        // The discards are numbered from 1, so i runs up to and including n.
        for (int i = 1; i <= n; ++i) m_deskCards->SetCardTable(c, i, tiles);
    }
}

void GameDeskLayer::ShowAirDiscard() {
    BYTE chair = m_logic.GetLastOutChair();
    BYTE tile = m_logic.GetLastOutCard();
    // The user's own discard was shown when it was made; without a last tile there is nothing to
    // show.
    if (chair == 0 || chair >= 4 || tile == MJ_NO_CARD) return;
    playEffect(MJTableCommon::GetSoundByByte(m_userType[chair], tile, m_random));
    m_deskCards->OutCardAction(chair, tile);
}

void GameDeskLayer::DrawLastAction() {
    int last = m_logic.GetLastAction();
    switch (last) {
        case MJ_CMD_PENG:
            m_marks->SetMarkAction(m_actChair, last);
            // The claimed tile leaves the discards because it now belongs to the meld.
            m_deskCards->HideLastOut();
            ShowCardNo13(m_actChair);
            break;
        case MJ_CMD_GANG:
        case MJ_CMD_ANGANG:
        case MJ_CMD_MINGGANG:
            m_marks->SetMarkAction(m_actChair, last);
            m_deskCards->HideLastOut();
            break;
        case MJ_CMD_HU:
            DrawHu();
            break;
        default:
            break;
    }
}

void GameDeskLayer::DrawHu() {
    const HU_CURT* hu = m_logic.GetHuCurt();
    for (BYTE c = 0; c < 4; ++c) {
        // Runs again for each win of the hand, so m_huDrawn keeps a chair that has already won
        // from being marked twice.
        if (m_huDrawn[c] || (hu[c].kind != MJ_HU_ZIMO && hu[c].kind != MJ_HU_DIANPAO)) continue;
        int type = hu[c].kind == MJ_HU_ZIMO ? 1 : 0;
        // A high score overrides the kind of win: a self-drawn win of 3 fan has type 1, one of 4
        // fan has type 2.
        if (m_logic.GetNumFan(c) > 3) type = 2;
        m_marks->SetMarkHU(c, type);
        if (c == 0)
            m_myCards->SetHU(hu[c].card);
        else
            m_deskCards->SetHU(c, hu[c].card);
        m_huDrawn[c] = true;
        engine::log("show msg %s", m_players[c].nickname);
    }
}

void GameDeskLayer::Process_LogicOver() {
    SetDeskState(DESK_BUSY);
    // Has to precede DrawLastAction, which places its mark on m_actChair.
    m_actChair = m_logic.GetCurChair();
    DrawTableCards();
    DrawHands();
    m_timerSprite->SetChair(m_actChair);
    DrawLastAction();
    int phase = m_logic.GetPhase();
    if (phase == MJ_PHASE_PLAY) {
        // After a pass on a discard that gave player 0 a notice, the tile was already shown in the
        // answer phase. After a pong or kong it has been claimed, so it is not shown either.
        bool voiced = m_logic.GetLastAction() == MJ_CMD_PASS && m_userNotice;
        if (!voiced && m_logic.GetLastAction() != MJ_CMD_PENG && m_logic.GetLastAction() != MJ_CMD_GANG)
            ShowAirDiscard();
        m_userNotice = false;
        Action_Mo();
        return;
    }
    if (phase == MJ_PHASE_OVER) {
        if (IsOver()) GameOver();
        return;
    }
    if (phase == MJ_PHASE_ANSWER) {
        m_userNotice = m_logic.GetPlayerData()[0].notice != 0;
        if (!m_robbableKong) ShowAirDiscard();
        m_robbableKong = false;
        const BYTE* ch = m_logic.GetChooseBuf(0);
        if (!m_logic.IsHuChair(0) && m_logic.GetPlayerData()[0].state == MJ_STATE_CHOOSE) {
            m_actions->show(ch[MJ_CHOOSE_PENG], false, ch[MJ_CHOOSE_GANG], ch[MJ_CHOOSE_HU], false);
            // Set before the robots answer, because one of their commands may end the round and
            // bring DESK_LOGIC, which must not be overwritten.
            SetDeskState(DESK_ANSWER);
        }
        // The robots answer at once, in chair order, without waiting for the user. The phase is
        // tested before each one because an earlier answer may already have settled the round.
        for (BYTE c = 1; c < 4 && m_logic.GetPhase() == MJ_PHASE_ANSWER; ++c) {
            if (m_logic.IsHuChair(c) || m_logic.GetPlayerData()[c].state != MJ_STATE_CHOOSE) continue;
            const BYTE* rc = m_logic.GetChooseBuf(c);
            int code =
                m_robots[c - 1].ChoosingCommon(rc[MJ_CHOOSE_PENG], rc[MJ_CHOOSE_GANG], rc[MJ_CHOOSE_HU]);
            Send(c, code, 0);
        }
    }
}

bool GameDeskLayer::IsOver() const {
    return m_logic.GetPhase() == MJ_PHASE_OVER;
}

void GameDeskLayer::GameOver() {
    SetDeskState(DESK_OVER);
    m_deskCards->SetLIANG(m_logic.GetPlayerData());
    m_myCards->SetLIANG();
    // Stops the ticks, so no further state change comes from the timer.
    unschedule("undateState");
    cce::CCEDirector::getInstance()->stopMusic();
    m_timerSprite->setVisible(false);
    // The result view receives a pointer to m_logic, which is a member of this layer, so the layer
    // has to stay alive while the result is read from it.
    if (getParent()) cce::CCEDirector::addNode(getParent(), "layout/result.cce", &m_logic);
}

bool GameDeskLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (engine::Director::getInstance()->isPaused()) return false;
    // Touches reach the hand only on the user's own turn and while a tile is wanted, either to
    // discard or to pick a kong.
    if (m_logic.GetCurChair() != 0 || (m_state != DESK_OUT && m_state != DESK_CHOOSEGANG)) return false;
    return m_myCards->touchBegan(touch->getLocation());
}

void GameDeskLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    m_myCards->touchMoved(touch->getLocation());
}

void GameDeskLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    m_myCards->touchEnded(touch->getLocation());
}

void GameDeskLayer::onTouchCancelled(engine::Touch*, engine::Event*) {
    m_myCards->touchCancelled();
}

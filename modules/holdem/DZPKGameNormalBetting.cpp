// The hand-level half of the table: betting controls, bets, cards, pots and results.
#include <algorithm>

#include "app/MessageController.h"
#include "engine/Actions.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/holdem/DZPKCardSpriteController.h"
#include "modules/holdem/DZPKGameNormalController.h"
#include "modules/holdem/DZPKHelpers.h"
#include "modules/holdem/DZPKPlayerSpriteController.h"

using dzpk::readInt;

namespace {

// The cast gives null for a null node as well as for one that isn't a sprite, so callers can pass
// a lookup result unchecked.
void setFrame(engine::Node* node, const std::string& frame) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprite->setSpriteFrame(frame);
}

// Falls back to an empty sprite when the frame is missing, so the caller's animation, and any
// callback at its end, still runs. The caller adds the sprite to the table and ends its action
// with RemoveSelf.
engine::Sprite* flyingSprite(const std::string& frame, int tag, const engine::Vec2& at) {
    engine::Sprite* s = spriteOf(frame);
    if (!s) s = engine::Sprite::create();
    s->setTag(tag);
    s->setPosition(at);
    return s;
}

// Drops bad entries and closes the gaps, so the result suits membership tests but no longer tells
// which slot a card came from.
std::vector<int> validCards(const std::vector<int>& in) {
    std::vector<int> out;
    for (int c : in)
        if (dzpk::validCard(c)) out.push_back(c);
    return out;
}

}  // namespace

void DZPKGameNormalController::onBettingButton(const std::string& name) {
    // These four bets are sent with amount 0; the type alone says what the player did. The button
    // names must match the names passed in.
    static const std::pair<const char*, int> bets[] = {{"fold", dzpk::BET_FOLD},
                                                       {"call", dzpk::BET_CALL},
                                                       {"check", dzpk::BET_CHECK},
                                                       {"allin", dzpk::BET_ALLIN}};
    for (const auto& b : bets) {
        if (name != b.first) continue;
        send(dzpk::betMessage(0, b.second));
        onPlayerActionTab("clearTab", -1);
        return;
    }
    if (name == "raise") {
        engine::Node* raiseTab = named("raiseTab");
        // Checked before the toggle, so the action bar isn't moved for a raise tab that can't be
        // shown.
        if (!m_room || !m_room->raiseList.get() || !raiseTab) return;
        raiseTab->setVisible(!raiseTab->isVisible());
        // Visibility is read after the toggle: the action bar moves up to 70 while the raise tab
        // is open and returns to 0 when it closes.
        if (engine::Node* action = named("actionTab")) action->setPositionY(raiseTab->isVisible() ? 70 : 0);
    } else if (name == "autoCallAny") {
        onAutoAction(0);
    } else if (name == "autoCallCur") {
        onAutoAction(1);
    } else if (name == "autoCheckOrFold") {
        onAutoAction(2);
    }
}

// Keeps at most one advance choice on. With 1 on, picking 2 turns 1 off and 2 on; picking 2 again
// leaves none. Passing -1 clears all three, which onPlayerActionTab does once a choice has been
// used.
void DZPKGameNormalController::onAutoAction(int i) {
    if (!m_room || i < -1 || i > 2) return;
    for (int j = 0; j < 3; ++j) {
        // The chosen entry is skipped so that its old value survives to be flipped below.
        if (j == i) continue;
        m_room->autoActions[j] = false;
        setFrame(named("check" + std::to_string(j)), "icon_checkbox1.png");
    }
    if (i < 0) return;
    m_room->autoActions[i] = !m_room->autoActions[i];
    setFrame(named("check" + std::to_string(i)),
             m_room->autoActions[i] ? "icon_checkbox2.png" : "icon_checkbox1.png");
}

// Shows one of the tabs in m_tabs and hides the others. For "actionTab" it first either plays an
// advance choice or prepares the buttons and raise list for the action code: 1 call, 2 check, 4
// all-in. The tab is taken by value because it may be replaced below.
void DZPKGameNormalController::onPlayerActionTab(std::string tab, int action) {
    engine::log("onPlayerActionTab");
    // "clearTab" is a command rather than a tab: it hides them all, and comes before the seat test
    // so it works for a player without a seat too.
    if (tab == "clearTab") {
        for (const std::string& t : m_tabs)
            if (engine::Node* n = named(t)) n->setVisible(false);
        return;
    }
    PlayerInfo* self = Self();
    // Without an own record or a seat number above 0, any requested tab becomes the sit tab, which
    // also skips the betting set-up below.
    if (!self || self->seat <= 0) tab = "sitTab";
    if (tab == "actionTab" && m_room) {
        engine::log("actionTab action==%d", action);
        bool* autos = m_room->autoActions;
        int autoType = -1;
        // The first choice covers any price: when the turn can be met just by going all-in, code
        // 4, it sends all-in instead of a call.
        if (autos[0])
            autoType = action == 4 ? dzpk::BET_ALLIN : dzpk::BET_CALL;
        else if (autos[1])
            autoType = dzpk::BET_CALL;
        else if (autos[2])
            autoType = dzpk::BET_FOLD;
        // The choice is good for one turn: it is sent, cleared, and the function returns before
        // the action buttons come up.
        if (autoType >= 0) {
            send(dzpk::betMessage(0, autoType));
            onAutoAction(-1);
            return;
        }
        auto show = [this](const char* name, bool visible) {
            if (engine::Node* n = named(name)) n->setVisible(visible);
        };
        // Starts from a known state, since the buttons keep what the last turn left. Call, check
        // and all-in exclude each other, and the action code then reveals the right one.
        show("fold", true);
        show("raise", true);
        show("call", false);
        show("check", false);
        show("allin", false);
        auto* raise = m_reader ? m_reader->getWidget("raise") : nullptr;
        // Needed because an earlier turn with code 4 leaves the raise button disabled.
        if (raise) raise->setEnabled(true);
        // callLevel is the total to reach this round and roundChips what is already in: with a
        // level of 200 and 50 paid, the button shows 150.
        int toCall = m_room->callLevel - self->roundChips;
        if (action == 1) {
            show("call", true);
            if (engine::Node* call = named("call")) {
                engine::Node* label = call->getChildByName("callCount");
                // getChildByName looks at direct children, so a label nested deeper or placed
                // elsewhere is fetched through the layout's reader.
                if (!label && m_reader) label = m_reader->getNode("callCount");
                setNodeText(label, getChipNumFormat(toCall));
            }
            engine::log("callCount==%s", getChipNumFormat(m_room->callLevel).c_str());
        } else if (action == 2) {
            show("check", true);
        } else if (action == 4) {
            show("allin", true);
            if (raise) raise->setEnabled(false);
        }
        // Undoes the shift and the open raise tab that onBettingButton may have left from an
        // earlier turn.
        if (engine::Node* a = named("actionTab")) a->setPositionY(0);
        show("raiseTab", false);
        engine::ui::ListView* list = m_room->raiseList.get();
        if (list) {
            // Rebuilt on each own turn, as the offers depend on the amounts, call level and chips
            // of that moment.
            list->removeAllItems();
            float width = 0;
            for (const dzpk::RaiseItem& item :
                 dzpk::raiseItems(m_room->raiseAmounts, m_room->callLevel, self->roundChips, self->chips)) {
                auto* root = dynamic_cast<engine::Node*>(
                    cce::CCEDirector::load(nullptr, dzpk::kLayoutRaiseItem, nullptr));
                if (!root) break;
                // The loaded root carries its reader as user object; without one the item is still
                // added, but with no text set and no listener.
                auto* reader = dynamic_cast<cce::CCEReader*>(root->getUserObject());
                engine::Node* allin = reader ? reader->getNode("allin") : nullptr;
                engine::Node* count = reader ? reader->getNode("count") : nullptr;
                if (allin) allin->setVisible(item.allin);
                if (count) {
                    count->setVisible(!item.allin);
                    if (!item.allin) setNodeText(count, std::to_string(item.amount));
                }
                if (auto* btn = reader ? reader->getWidget("btn") : nullptr) {
                    // Plain copies for the listener, because item refers to a list that is gone
                    // once the loop ends.
                    int amount = item.amount;
                    int type = item.allin ? dzpk::BET_ALLIN : dzpk::BET_RAISE;
                    btn->addClickEventListener([this, amount, type](engine::Ref*) {
                        engine::log("raise");
                        send(dzpk::betMessage(amount, type));
                        onPlayerActionTab("clearTab", -1);
                    });
                }
                auto* widget = dynamic_cast<engine::ui::Widget*>(root);
                // The list takes widgets, so another kind of root is put in a widget. The wrapper
                // needs the root's size, or the item would add no width to the total below.
                if (!widget) {
                    widget = engine::ui::Widget::create();
                    widget->setContentSize(root->getContentSize());
                    widget->addChild(root);
                }
                list->pushBackCustomItem(widget);
                // Each width is cut to a whole number before adding, so 120.6 counts as 120.
                width += static_cast<float>(static_cast<int>(widget->getContentSize().width));
            }
            // The inner width is the sum of the items, which lets a row longer than the visible
            // list scroll.
            list->setInnerContainerSize(engine::Size(width, list->getContentSize().height));
        }
    }
    engine::log("size == %d", 4);
    for (const std::string& t : m_tabs)
        if (engine::Node* n = named(t)) n->setVisible(t == tab);
}

// Puts a fresh countdown ring on the seat, filling from 0 to 100 over the room's think time. The
// record must not be null; a missing seat node means no ring. stopThinkRings ends it early.
void DZPKGameNormalController::startThinkRing(PlayerInfo* record) {
    engine::Node* seat = record->seatNode.get();
    if (!seat || !m_room) return;
    if (engine::Node* old = record->thinkRing.get()) old->removeFromParent();
    engine::Sprite* sprite = spriteOf("block_player_think1.png");
    if (!sprite) sprite = engine::Sprite::create();
    engine::ProgressTimer* ring = engine::ProgressTimer::create(sprite);
    ring->setType(engine::ProgressTimer::Type::RADIAL);
    engine::Node* thinking = record->seatController ? record->seatController->child("thinking") : nullptr;
    if (thinking) ring->setPosition(thinking->getPosition());
    seat->addChild(ring);
    record->thinkRing = ring;
    float think = static_cast<float>(m_room->thinkTime);
    // The callback belongs to an action on the ring itself, so a strong reference would make the
    // ring keep itself alive.
    engine::WeakRef<engine::ProgressTimer> weak(ring);
    ring->runAction(engine::Sequence::create(engine::ProgressFromTo::create(think, 0, 100),
                                             engine::CallFunc::create([weak] {
                                                 if (engine::ProgressTimer* r = weak.get())
                                                     r->setPercentage(0);
                                             })));
    // The alarm below is for the local player's own turn; other seats get just the ring.
    if (!record->own) return;
    auto effect = [] {
        cce::CCEDirector::getInstance()->playEffect("sound/half_time.mp3", false);
        if (engine::UserDefault::getInstance()->getBoolForKey("enable_vibrate", true))
            engine::device::vibrate(0.5f);
    };
    float half = static_cast<float>(m_room->thinkTime / 2);
    // Runs beside the filling action and fires twice: with a think time of 20, after 10 and after
    // 20 seconds. Being on the ring, it is cancelled along with it.
    ring->runAction(
        engine::Sequence::create(engine::DelayTime::create(half), engine::CallFunc::create(effect),
                                 engine::DelayTime::create(half), engine::CallFunc::create(effect)));
}

void DZPKGameNormalController::stopThinkRings() {
    for (PlayerInfo* p : m_players) {
        if (engine::Node* ring = p->thinkRing.get()) {
            // Cancels the half-time alarm as well as the filling; hiding alone would let the sound
            // still play after the bet. The ring stays attached until startThinkRing replaces it.
            ring->stopAllActions();
            ring->setVisible(false);
        }
    }
}

// Handles both halves of a bet: the betting message that gives a player the turn and the beted
// message that reports what was done. It updates the room, then the record, then the tabs, and
// last the animation for the new status.
void DZPKGameNormalController::onPlayerBetAction(const rapidjson::Value& doc) {
    int type = dzpk::messageType(doc);
    int id = readInt(doc, "2");
    int callLevel = readInt(doc, "23");
    int roundChips = readInt(doc, "22");
    int action = readInt(doc, "18");
    int chips = readInt(doc, "10");
    // Cleared for both message types, so raise amounts from an earlier turn can't be offered
    // again.
    m_room->raiseAmounts.clear();
    if (type == dzpk::MSG_BETTING) m_room->raiseAmounts = dzpk::readIntArray(doc, "21");
    m_room->callLevel = callLevel;
    // The room values above are already stored, so they stay current even when the player isn't
    // found.
    PlayerInfo* record = id < 0 ? nullptr : findPlayer(id);
    if (!record) return;
    // Actions 5 and 6 are recorded and move chips like others, but change no status icon and speak
    // no word.
    bool quiet = action == 5 || action == 6;
    // A betting message means the player is now thinking, whatever action it carries.
    int status = type == dzpk::MSG_BETED ? dzpk::statusFromAction(action) : dzpk::ACTION_THINKING;
    record->status = status;
    DZPKPlayerSpriteController* c = record->seatController;
    if (c && !quiet) c->setStatue(status);
    // Must come before onPlayerActionTab, which reads chips and roundChips from the own record to
    // work out the call amount and raise list.
    record->chips = chips;
    record->roundChips = roundChips;
    if (record->own && status == dzpk::ACTION_THINKING) {
        engine::log("Self == %d", record->playerId);
        engine::log("actionBtnTab");
        int code = dzpk::ownTurnActionCode(callLevel, roundChips, chips, dzpk::readTrue(doc, "20"));
        if (code == 4) engine::log("actionBtnTab allin");
        if (code == 2) engine::log("actionBtnTab check");
        onPlayerActionTab("actionTab", code);
        playEffect("sound/on_turn.mp3");
    } else {
        engine::log("waitBtnTab");
        // Also reached when the own bet is reported back.
        onPlayerActionTab("waitTab", status);
    }
    if (type == dzpk::MSG_BETED) {
        // The cap of kMaxPots keeps i inside the room's pot array. Just the amounts are stored
        // here; the pot nodes are drawn by createPotChip.
        std::vector<int> pots = dzpk::readIntArray(doc, "11", dzpk::kMaxPots);
        for (size_t i = 0; i < pots.size(); ++i) {
            engine::log("potNum== %d", pots[i]);
            m_room->pots[i] = pots[i];
        }
    }
    // Comes before the switch, since the thinking case starts a new ring that would otherwise be
    // stopped at once.
    stopThinkRings();
    engine::Node* table = m_table.get();
    engine::Node* seat = record->seatNode.get();
    switch (status) {
        case dzpk::ACTION_FOLD: {
            clearPlayer(record, false);
            if (engine::Node* bar = record->chipBar.get()) bar->removeFromParent();
            // Dropped along with the node, so the next bet that needs a bar creates one.
            record->chipBar = nullptr;
            if (c) c->setOpacityDark(true);
            engine::Node* deal = named("dealCardNode");
            if (table && seat && deal) {
                engine::Sprite* back = flyingSprite("card_back_2.png", dzpk::TAG_FLYING, seat->getPosition());
                table->addChild(back);
                back->runAction(engine::Sequence::create(
                    engine::Spawn::create(engine::MoveTo::create(1.2f, deal->getPosition()),
                                          engine::FadeOut::create(1.2f)),
                    engine::RemoveSelf::create()));
            }
            break;
        }
        case dzpk::ACTION_CALL:
        case dzpk::ACTION_RAISE:
        case dzpk::ACTION_ALLIN:
        case dzpk::ACTION_SHOWN_CALL:
        case dzpk::ACTION_POSTED: {
            // The bar is made on first need and then reused. onMergeChip merely hides it between
            // rounds, hence the setVisible below.
            if (!record->chipBar.get()) createChipBar(record);
            engine::Node* bar = record->chipBar.get();
            if (bar) bar->setVisible(true);
            // The callback runs 0.3 seconds later, when the player may have left, so it keeps the
            // id and looks the record up again instead of holding the pointer.
            int pid = record->playerId;
            auto settle = [this, pid, roundChips, chips] {
                playEffect("sound/chip.mp3");
                PlayerInfo* p = findPlayer(pid);
                if (!p) return;
                p->roundChips = roundChips;
                setChildText(p->chipBar.get(), "chip_num", std::to_string(roundChips));
                p->chips = chips;
                if (p->seatController) p->seatController->setRemainChipLabel(chips);
            };
            if (table && seat && bar) {
                engine::Sprite* chip = flyingSprite("icon_chip01.png", dzpk::TAG_CHIP, seat->getPosition());
                table->addChild(chip);
                // The chip stops 40 to the left of the bar's position: a bar at x 300 receives it
                // at 260.
                engine::Vec2 to = bar->getPosition() - engine::Vec2(40, 0);
                chip->runAction(
                    engine::Sequence::create(engine::MoveTo::create(0.2f, to), engine::FadeOut::create(0.1f),
                                             engine::CallFunc::create(settle), engine::RemoveSelf::create()));
            } else {
                // With nothing to animate, the sound and numbers are applied at once, so the
                // labels don't depend on the flight.
                settle();
            }
            break;
        }
        case dzpk::ACTION_THINKING:
            startThinkRing(record);
            break;
        default:
            break;
    }
    if (!quiet) {
        const char* word = dzpk::actionWord(status);
        // The file name is built from the word and the gender, any nonzero gender taking "girl".
        // An empty word means the status has no sound.
        if (*word)
            playEffect(std::string("sound/") + word + "_" + (record->gender != 0 ? "girl" : "boy") + ".mp3");
    }
}

// Returns the new card, or null when the table, room or layout is missing. The node is remembered
// in publicCardNodes, which is how clearPublicCard finds it and onMatchResult dims it.
engine::Node* DZPKGameNormalController::addCard(int card, const engine::Vec2& position) {
    engine::Node* table = m_table.get();
    if (!table || !m_room) return nullptr;
    auto* node = dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, dzpk::kLayoutCard, nullptr));
    if (!node) return nullptr;
    node->setTag(dzpk::TAG_PUBLIC_CARD);
    node->setPosition(position);
    if (auto* c = DZPKCardSpriteController::of(node)) c->onCreate(card);
    table->addChild(node);
    m_room->publicCardNodes.push_back(node);
    return node;
}

// Lays out the board in one go, without turning cards over. It adds to what is on the table and
// removes nothing.
void DZPKGameNormalController::createPublicCard(const rapidjson::Value& doc) {
    std::vector<int> cards = dzpk::readIntArray(doc, "28", dzpk::kMaxPublicCards);
    engine::Node* first = named("publicCard0");
    engine::Vec2 base = first ? first->getPosition() : engine::Vec2();
    for (size_t i = 0; i < cards.size(); ++i) {
        engine::log("onDealPublicCard cardNumber== %d", cards[i]);
        // A bad entry leaves its place empty rather than shifting the rest: the card at index 2
        // still lies 178 to the right of the first.
        if (!dzpk::validCard(cards[i])) continue;
        m_room->publicCards[i] = cards[i];
        addCard(cards[i], base + engine::Vec2(static_cast<float>(i) * 89, 0));
    }
}

void DZPKGameNormalController::onDealPublicCard(const rapidjson::Value& doc) {
    // Runs first so that the bets of the finished round go to the pots before the new cards come
    // out.
    onMergeChip(doc);
    int round = readInt(doc, "36");
    engine::log("onDealPublicCard round==%d", round);
    m_room->round = round;
    // Board slots by round: round 1 fills 0 to 2, round 2 fills 3 and round 3 fills 4.
    int from = 0, count = 0;
    if (round == 1)
        from = 0, count = 3;
    else if (round == 2)
        from = 3, count = 1;
    else if (round == 3)
        from = 4, count = 1;
    std::vector<int> cards = dzpk::readIntArray(doc, "26", dzpk::kMaxPublicCards);
    engine::Node* first = named("publicCard0");
    engine::Vec2 base = first ? first->getPosition() : engine::Vec2();
    // In any other round the values are stored but no cards are drawn; the read limit of five
    // keeps i inside the array.
    if (count == 0) {
        for (size_t i = 0; i < cards.size(); ++i)
            if (dzpk::validCard(cards[i])) m_room->publicCards[i] = cards[i];
    }
    for (int k = 0; k < count && k < static_cast<int>(cards.size()); ++k) {
        // The message lists just the new cards, so k counts in the message and i on the board: in
        // round 2, cards[0] goes to slot 3, 267 to the right of the first.
        int i = from + k;
        if (!dzpk::validCard(cards[k])) continue;
        m_room->publicCards[i] = cards[k];
        engine::Node* card = addCard(cards[k], base + engine::Vec2(static_cast<float>(i) * 89, 0));
        if (auto* c = card ? DZPKCardSpriteController::of(card) : nullptr)
            c->actionTurnOverCardAtY(i * 0.2f + 2.0f);
        playEffect("sound/fapai1.mp3");
    }
    int category = readInt(doc, "29");
    PlayerInfo* self = Self();
    // The hand title is for a local player who is still in the hand. The category test also
    // protects the category - 1 index below.
    if (!self || getNumFromPlayerList(self->playerId) < 0 || self->status == dzpk::ACTION_FOLD ||
        self->status == dzpk::ACTION_WAITING || !dzpk::validCategory(category))
        return;
    engine::log("onDealPublicCard selfCardsType==%d, num==%d", category, static_cast<int>(cards.size()));
    engine::Node* node = controllerNode();
    if (!node) return;
    std::string name = m_cardTypeNames[category - 1];
    // The state is checked again when the timer fires, because within three seconds the player may
    // have lost the seat or the table may have closed. The name is captured as a copy.
    node->scheduleOnce(
        [this, name](float) {
            PlayerInfo* s = Self();
            if (s && s->seatController && !m_closed) s->seatController->setCardType(name);
        },
        3.0f, "cardType");
}

// Stores the own two cards, then deals a back to each eligible seat in two passes. The cards are
// stored first because the callbacks read them when the second pass lands.
void DZPKGameNormalController::onDealPrivateCard(const rapidjson::Value& doc) {
    onPlayerActionTab("clearTab", -1);
    PlayerInfo* self = Self();
    if (self) {
        // -1 stands for no card, so a short or bad message can't leave a card from the last hand.
        self->holeCards[0] = self->holeCards[1] = -1;
        std::vector<int> cards = dzpk::readIntArray(doc, "26", 2);
        for (size_t k = 0; k < cards.size(); ++k)
            if (dzpk::validCard(cards[k])) self->holeCards[k] = cards[k];
    }
    engine::Node* table = m_table.get();
    engine::Node* deal = named("dealCardNode");
    for (int k = 0; k < 2 && table && deal; ++k) {
        for (size_t j = 0; j < m_players.size(); ++j) {
            PlayerInfo* p = m_players[j];
            engine::Node* seat = p->seatNode.get();
            // Just fully opaque seats with a seat number are dealt to; a dimmed seat gets no card.
            if (p->seat <= 0 || !seat || seat->getOpacity() != 255) continue;
            engine::Sprite* back = flyingSprite("card_back_2.png", dzpk::TAG_DEALT_CARD, deal->getPosition());
            back->setVisible(false);
            table->addChild(back);
            // The start time rises by 0.1 per player and 0.6 per pass: the player at index 2 gets
            // the first card after 0.3 seconds and the second after 0.9.
            std::vector<engine::FiniteTimeAction*> steps = {
                engine::DelayTime::create((j + 1) * 0.1f + k * 0.6f), engine::Show::create(),
                engine::Spawn::create(engine::RotateBy::create(0.2f, 360),
                                      engine::MoveTo::create(0.2f, seat->getPosition())),
                engine::FadeOut::create(0.2f)};
            // The hand appears when the second card lands. Self's cards are passed for every seat,
            // so the own flag has to tell the receiver whether they belong to that player.
            if (k == 1) {
                int pid = p->playerId;
                steps.push_back(engine::CallFunc::create([this, pid] {
                    PlayerInfo* q = findPlayer(pid);
                    PlayerInfo* s = Self();
                    if (q && q->seatController && s)
                        q->seatController->showHoleCardsAtRight(q->own, s->holeCards);
                }));
            }
            steps.push_back(engine::RemoveSelf::create());
            back->runAction(engine::Sequence::create(steps));
            playEffect("sound/fapai.mp3");
        }
    }
    // Set before createButtonSprite, which places the button by this seat number.
    m_room->dealerSeat = readInt(doc, "32");
    createButtonSprite();
    if (self) self->chips = readInt(doc, "10");
}

// Brings the pot stacks in line with the message. Existing nodes are reused by index and new ones
// loaded; immediate places them at once, otherwise they slide out after a delay.
void DZPKGameNormalController::createPotChip(const rapidjson::Value& doc, bool immediate) {
    engine::log("createPotChip");
    std::vector<int> pots = dzpk::readIntArray(doc, "11", dzpk::kMaxPots);
    int n = static_cast<int>(pots.size());
    engine::Node* table = m_table.get();
    engine::Node* anchor = named("potChip1");
    if (n < 1 || !table) return;
    engine::Vec2 base = anchor ? anchor->getPosition() : engine::Vec2();
    for (int i = 0; i < n; ++i) {
        if (pots[i] <= 0) continue;
        engine::log("potNum== %d", pots[i]);
        m_room->pots[i] = pots[i];
        engine::Node* pot =
            i < static_cast<int>(m_room->potNodes.size()) ? m_room->potNodes[i].get() : nullptr;
        if (!pot) {
            pot = dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, dzpk::kLayoutChip, nullptr));
            if (!pot) continue;
            table->addChild(pot);
            if (i < static_cast<int>(m_room->potNodes.size()))
                m_room->potNodes[i] = pot;
            else
                m_room->potNodes.push_back(pot);
            // A new stack starts at the common anchor, hidden unless immediate, so it appears when
            // its slide is over.
            pot->setPosition(base);
            pot->setVisible(immediate);
        }
        // The offset depends on the number of pots as well as the index, so stacks already on the
        // table can move when another is added.
        engine::Vec2 to(base.x + static_cast<float>(dzpk::potOffset(i, n)), base.y);
        setChildText(pot, "chip_num", std::to_string(pots[i]));
        if (immediate) {
            pot->setPosition(to);
            pot->setVisible(true);
        } else {
            // The wait of 1.5 seconds outlasts the 1.2 second flight of the bets in onMergeChip,
            // so the stacks move after those chips have arrived.
            pot->runAction(engine::Sequence::create(
                engine::DelayTime::create(1.5f), engine::MoveTo::create(0.3f, to), engine::Show::create()));
        }
    }
}

// Clears the round's bets from the seats, sends a chip from each to the middle and then redraws
// the pots. Dealing public cards and the match result both begin with it.
void DZPKGameNormalController::onMergeChip(const rapidjson::Value& doc) {
    engine::log("onMergeChip");
    engine::Node* table = m_table.get();
    engine::Node* target = nullptr;
    // With two or more pots the chips fly to the last one, otherwise to the deal point. The choice
    // precedes createPotChip, so a pot first created by this message isn't the target.
    if (m_room->potNodes.size() >= 2) target = m_room->potNodes.back().get();
    if (!target) target = named("dealCardNode");
    for (size_t i = 0; i < m_players.size(); ++i) {
        PlayerInfo* p = m_players[i];
        engine::Node* bar = p->chipBar.get();
        if (!bar || !bar->isVisible()) continue;
        engine::log("i==%d", static_cast<int>(i));
        // Hidden rather than removed, so the next bet of the same hand can show the same bar
        // again.
        bar->setVisible(false);
        setChildText(bar, "chip_num", "0");
        if (table && target) {
            engine::Sprite* chip = flyingSprite("icon_chip01.png", dzpk::TAG_FLYING, bar->getPosition());
            table->addChild(chip);
            chip->runAction(engine::Sequence::create(
                engine::Spawn::create(
                    engine::MoveTo::create(1.2f, target->getPosition() - engine::Vec2(45, 0)),
                    engine::FadeOut::create(1.2f)),
                engine::DelayTime::create(i * 0.1f), engine::RemoveSelf::create()));
        }
        p->roundChips = 0;
    }
    createPotChip(doc, false);
}

void DZPKGameNormalController::createButtonSprite() {
    engine::Node* table = m_table.get();
    // A dealer seat of 0 or less means there is no dealer to mark. A dealer without a seat node
    // also ends the call, leaving an existing button where it was.
    if (!table || !m_room || m_room->dealerSeat <= 0) return;
    PlayerInfo* dealer = nullptr;
    for (PlayerInfo* p : m_players)
        if (p->seat == m_room->dealerSeat) dealer = p;
    engine::Node* seat = dealer ? dealer->seatNode.get() : nullptr;
    if (!seat) return;
    engine::Sprite* button = m_room->dealerButton.get();
    // Created once and then just moved; onEndGame hides it, which is why it is made visible again
    // below.
    if (!button) {
        button = spriteOf("icon_button.png");
        if (!button) button = engine::Sprite::create();
        button->setScale(0.6f);
        table->addChild(button, 99999);
        m_room->dealerButton = button;
    }
    button->setVisible(true);
    // Sits up and to the left of the seat: a seat at 400, 300 puts the button at 337, 366.
    button->setPosition(seat->getPosition() + engine::Vec2(-63, 66));
}

// The record must not be null. If the table, seat or layout is missing, chipBar stays empty, so
// callers test it again afterwards.
void DZPKGameNormalController::createChipBar(PlayerInfo* record) {
    engine::Node* table = m_table.get();
    engine::Node* seat = record->seatNode.get();
    if (!table || !seat) return;
    auto* bar = dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, dzpk::kLayoutChip, nullptr));
    if (!bar) return;
    bar->setTag(dzpk::TAG_CHIP);
    table->addChild(bar);
    record->chipBar = bar;
    float x, y;
    dzpk::chipBarPosition(seat->getPositionX(), seat->getPositionY(), &x, &y);
    bar->setPosition(x, y);
    auto* reader = dynamic_cast<cce::CCEReader*>(bar->getUserObject());
    if (reader)
        setFrame(reader->getNode("chip_icon"), record->gender != 0 ? "icon_chip04.png" : "icon_chip01.png");
}

// Nodes may already be gone, so each reference is tested before removal. Filling with -1 marks the
// slots as empty, since 0 is a card.
void DZPKGameNormalController::clearPublicCard() {
    if (!m_room) return;
    for (auto& w : m_room->publicCardNodes)
        if (engine::Node* n = w.get()) n->removeFromParent();
    m_room->publicCardNodes.clear();
    std::fill(std::begin(m_room->publicCards), std::end(m_room->publicCards), -1);
}

void DZPKGameNormalController::clearChip() {
    if (!m_room) return;
    for (PlayerInfo* p : m_players) {
        if (engine::Node* bar = p->chipBar.get()) bar->removeFromParent();
        p->chipBar = nullptr;
    }
    for (auto& w : m_room->potNodes)
        if (engine::Node* n = w.get()) n->removeFromParent();
    m_room->potNodes.clear();
    // Zeroed together with the nodes, because onMatchResult takes an amount of 0 to mean there is
    // no such pot.
    std::fill(std::begin(m_room->pots), std::end(m_room->pots), 0);
}

void DZPKGameNormalController::onStartGame(const rapidjson::Value& doc) {
    m_gameRunning = true;
    // Clears here as well as in onEndGame, so leftovers disappear even if the previous hand's end
    // was not received.
    for (PlayerInfo* p : m_players) clearPlayer(p, false);
    clearPublicCard();
    clearChip();
    m_room->gameStatus = readInt(doc, "5");
    m_room->dealerSeat = readInt(doc, "32");
    m_room->round = 0;
    // Lets the winner's sound and the dimming of cards happen once more, for this hand.
    m_wonPotShown = false;
    createButtonSprite();
    roomPlayerNotice(resource("game_start"));
}

void DZPKGameNormalController::onEndGame(const rapidjson::Value&) {
    // Mirrors onStartGame, but leaves the room's stored status and dealer seat as they are.
    m_gameRunning = false;
    for (PlayerInfo* p : m_players) clearPlayer(p, false);
    clearPublicCard();
    clearChip();
    if (engine::Sprite* b = m_room->dealerButton.get()) b->setVisible(false);
    roomPlayerNotice(resource("game_end"));
}

// Pays out the hand. The message holds one array per pot, each with an entry per player, and index
// i ties a result to pots[i] and potNodes[i]. Cards and losers' chips are shown right away; a
// winner's numbers wait for the chip to reach the seat.
void DZPKGameNormalController::onMatchResult(const rapidjson::Value& doc) {
    // Must come first: it adds the last bets and fills pots and potNodes, which the loop below
    // depends on.
    onMergeChip(doc);
    const rapidjson::Value* results = dzpk::readArray(doc, "37");
    if (!results) return;
    engine::Node* table = m_table.get();
    int potCount = static_cast<int>(std::min<size_t>(results->Size(), dzpk::kMaxPots));
    for (int i = 0; i < potCount; ++i) {
        const rapidjson::Value& pot = (*results)[i];
        if (!pot.IsArray()) continue;
        engine::log("pot size=%d num = %d", static_cast<int>(pot.Size()), m_room->pots[i]);
        for (const rapidjson::Value& entry : pot.GetArray()) {
            if (!entry.IsObject()) continue;
            int win = readInt(entry, "30", 0);
            int id = readInt(entry, "2");
            PlayerInfo* record = id > 0 ? findPlayer(id) : nullptr;
            if (!record || record->status == dzpk::ACTION_FOLD) continue;
            if (m_room->potNodes.empty()) break;
            if (i >= static_cast<int>(m_room->potNodes.size()) || m_room->pots[i] <= 0) continue;
            int chips = readInt(entry, "10", 0);
            DZPKPlayerSpriteController* c = record->seatController;
            // A player who wins nothing from this pot gets the final count now; a winner's is set
            // in finish.
            if (chips >= 0 && win <= 0) {
                record->chips = chips;
                if (c) c->setRemainChipLabel(chips);
            }
            // Stays -1 when the message shows no cards, so the dimming in finish passes over both.
            int hole[2] = {-1, -1};
            if (dzpk::readArray(entry, "25")) {
                std::vector<int> cards = dzpk::readIntArray(entry, "25", 2);
                for (size_t k = 0; k < cards.size(); ++k)
                    if (dzpk::validCard(cards[k])) hole[k] = cards[k];
                if (c) c->showHoleCardAtCenter(record->own, hole);
            }
            if (c) c->setOverCardType(readInt(entry, "29", 0));
            if (win <= 0) continue;
            std::vector<int> best = validCards(dzpk::readIntArray(entry, "26", 7));
            engine::log("onMatchResult win cards num == %d", static_cast<int>(best.size()));
            engine::log("onMatchResult playerId==%d win", id);
            engine::Node* potNode = m_room->potNodes[i].get();
            // Without a pot node the chip starts from the fixed anchor of the first pot.
            engine::Node* anchor = potNode ? potNode : named("potChip1");
            engine::Node* seat = record->seatNode.get();
            // Everything taken from the message is captured by value, since finish can run seconds
            // after doc is gone. The player is looked up again by id for the same reason.
            auto finish = [this, i, id, best, hole, chips] {
                PlayerInfo* p = findPlayer(id);
                if (!p || !m_room) return;
                DZPKPlayerSpriteController* pc = p->seatController;
                if (i == 0) {
                    // When two players share the first pot, both are marked as winners, but the
                    // sound and the dimming happen for whichever finishes first.
                    bool first = !m_wonPotShown;
                    m_wonPotShown = true;
                    if (first) playEffect("sound/ying.mp3");
                    if (pc) pc->setPlayerWin();
                    if (first && !best.empty()) {
                        engine::log("public cards num == %d",
                                    static_cast<int>(m_room->publicCardNodes.size()));
                        for (auto& w : m_room->publicCardNodes) {
                            engine::Node* card = w.get();
                            auto* cc = card ? DZPKCardSpriteController::of(card) : nullptr;
                            // Cards of the winning hand stay bright: if three of the five board
                            // cards are in best, the other two are dimmed.
                            if (!cc || std::find(best.begin(), best.end(), cc->m_card) != best.end())
                                continue;
                            engine::log("k1 == %d,holeCardNumleave == %d", cc->m_card,
                                        static_cast<int>(best.size()));
                            if (cc->m_reader) setFrame(cc->m_reader->getNode("font"), "card_bg_2.png");
                        }
                        for (int k = 0; k < 2; ++k) {
                            if (!dzpk::validCard(hole[k]) ||
                                std::find(best.begin(), best.end(), hole[k]) != best.end())
                                continue;
                            engine::log("k2 == %d,holeCardNumleave == %d", hole[k],
                                        static_cast<int>(best.size()));
                            if (pc) pc->setHolecardDark(true, 10 + k);
                        }
                    }
                }
                // The size is tested again because clearChip may have emptied the list while the
                // chip was in the air.
                if (i < static_cast<int>(m_room->potNodes.size()))
                    if (engine::Node* pn = m_room->potNodes[i].get()) pn->setVisible(false);
                engine::log("potChipSprites m == %d", i);
                if (pc) pc->setAddChipLabel(m_room->pots[i]);
                p->chips = chips;
                if (pc) pc->setRemainChipLabel(chips);
            };
            if (table && anchor && seat) {
                engine::Sprite* chip =
                    flyingSprite("icon_chip01.png", dzpk::TAG_FLYING, anchor->getPosition());
                chip->setVisible(false);
                table->addChild(chip);
                // Pots are paid in turn: the chip of pot 0 starts after 3 seconds and lands at 4,
                // that of pot 1 starts at 4 and lands at 5. The pot slide from the merge, 1.5 plus
                // 0.3 seconds, is over by then.
                chip->runAction(engine::Sequence::create(
                    engine::DelayTime::create(i + 3.0f), engine::Show::create(), engine::CallFunc::create([] {
                        cce::CCEDirector::getInstance()->playEffect("sound/chipfly.mp3", false);
                    }),
                    engine::Spawn::create(engine::MoveTo::create(1.0f, seat->getPosition()),
                                          engine::FadeOut::create(1.0f)),
                    engine::CallFunc::create(finish), engine::RemoveSelf::create()));
            } else {
                // Without the nodes for a flight, the payout is booked at once instead of being
                // lost.
                finish();
            }
        }
    }
}

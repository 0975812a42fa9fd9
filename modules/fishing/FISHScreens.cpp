/*
 * Drives two screens. The title screen loads two fish that swim in straight legs, the end of one
 * leg starting the next, while its buttons bob in place. The shop keeps unit prices and chosen
 * quantities in two arrays; a plus or minus click goes through change, which redraws the
 * quantities and the coins left. The chosen quantities reach UserDefault only in buy, which also
 * books the cost and then removes the screen.
 */
#include "modules/fishing/FISHScreens.h"

#include <cmath>
#include <cstdio>

#include "app/MessageController.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/UserDefault.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/fishing/FISHGameUtils.h"
#include "modules/fishing/FishRules.h"

using engine::Node;
using engine::Vec2;

CCE_IMPLEMENT_CLASS(FISHMainController)
CCE_IMPLEMENT_CLASS(FISHShopController)

namespace {
// The moves add up to 20 - 40 + 20 = 0, so the node is back at its starting height after a + b + c
// seconds and endless repetition causes no drift.
engine::ActionInterval* bob(float a, float b, float c) {
    return engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(a, Vec2(0, 20)), engine::MoveBy::create(b, Vec2(0, -40)),
        engine::MoveBy::create(c, Vec2(0, 20)), nullptr));
}
}  // namespace

void FISHMainController::onEnter() {
    cce::CCEController::onEnter();
    Node* owner = getOwner();
    if (!owner) return;
    win_ = engine::Director::getInstance()->getWinSize();
    const struct {
        const char* layout;
        float x;
    } kFish[] = {{"action/bluespotsfishaction.cce", 0}, {"action/darkspotsfishaction.cce", win_.width}};
    for (const auto& f : kFish) {
        // One fish starts at the left edge and one at the right, at a random height; movefishing
        // gets the same point as the start of the first leg.
        Vec2 at(f.x, static_cast<float>(FISHGameUtils::getRandomInt(0, static_cast<int>(win_.height))));
        if (Node* fishNode = cce::CCEDirector::addNode(owner, f.layout, nullptr)) {
            fishNode->setLocalZOrder(0);
            fishNode->setPosition(at);
            movefishing(fishNode, at);
        }
        if (!m_reader) continue;
        if (Node* n = m_reader->getNode("jingdianBtn")) n->runAction(bob(3, 4, 3));
        if (Node* n = m_reader->getNode("jinbishangchengBtn")) n->runAction(bob(4, 5, 4));
        if (Node* n = m_reader->getNode("activityBtn")) n->runAction(bob(5, 6, 5));
    }
}

void FISHMainController::movefishing(Node* sprite, const Vec2& from) {
    if (!sprite) return;
    Vec2 t(static_cast<float>(FISHGameUtils::getRandomInt(0, static_cast<int>(win_.width))),
           static_cast<float>(FISHGameUtils::getRandomInt(0, static_cast<int>(win_.height))));
    sprite->setRotation(fish::headingFor({from.x, from.y}, {t.x, t.y}));
    // One second per 100 units keeps the speed equal on long and short legs: (0, 0) to (300, 400)
    // is 500 units, so d is 5. The delay below uses the same d, so the next leg starts as this one
    // ends.
    float d = std::sqrt((from.x - t.x) * (from.x - t.x) + (from.y - t.y) * (from.y - t.y)) / 100;
    sprite->runAction(engine::MoveTo::create(d, t));
    // the sprite carries the next leg, so nothing outlives it
    sprite->runAction(engine::Sequence::create(
        engine::DelayTime::create(d), engine::CallFuncN::create([this, t](Node* n) { movefishing(n, t); }),
        nullptr));
}

namespace {
// These six tables and the price_ and quantity_ arrays share one index, so an entry has to keep
// its place in all of them. The names do not follow one pattern: index 1 is xianjing in the labels
// but shopyingji in kStored.
const char* const kQuantityLabels[3] = {"zhandanLabel", "xianjingLabel", "huojianLabel"};
const char* const kPriceLabels[3] = {"zhandanfenLabel", "xianjingfenLabel", "huojianfenLabel"};
const char* const kPriceKeys[3] = {"zhadanmoney", "xianjingmoney", "huojianmoney"};
const char* const kPlus[3] = {"zhandanjiaBtn", "xianjingjiaBtn", "huojianjiaBtn"};
const char* const kMinus[3] = {"zhandanjianBtn", "xianjingjianBtn", "huojianjianBtn"};
const char* const kStored[3] = {"shopzhadan", "shopyingji", "shophuojian"};

std::string num(long long v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%lld", v);
    return buf;
}
}  // namespace

void FISHShopController::onEnter() {
    cce::CCEController::onEnter();
    auto* ud = engine::UserDefault::getInstance();
    // Read before the reader check, so shengyu and buy have the stored prices even without a
    // reader; a missing key gives 0.
    for (int i = 0; i < 3; ++i) price_[i] = ud->getIntegerForKey(kPriceKeys[i], 0);
    if (!m_reader) return;
    for (int i = 0; i < 3; ++i) {
        quantity_[i] = 0;
        setNodeText(m_reader->getNode(kQuantityLabels[i]), "0");
        setNodeText(m_reader->getNode(kPriceLabels[i]), num(price_[i]));
        if (auto* b = dynamic_cast<engine::ui::Widget*>(m_reader->getNode(kPlus[i]))) {
            b->addClickEventListener([this, i](engine::Ref*) { change(i, 1); });
        }
        if (auto* b = dynamic_cast<engine::ui::Widget*>(m_reader->getNode(kMinus[i]))) {
            b->addClickEventListener([this, i](engine::Ref*) { change(i, -1); });
        }
    }
    setNodeText(m_reader->getNode("shengyujinbiLabel"), num(ud->getInt64ForKey("zongfen", 0)));
    if (auto* b = dynamic_cast<engine::ui::Widget*>(m_reader->getNode("goumaiBtn"))) {
        b->addClickEventListener([this](engine::Ref*) { buy(); });
    }
}

void FISHShopController::onExit() {
    engine::UserDefault::getInstance()->setIntegerForKey("shop", 0);
    cce::CCEController::onExit();
}

int64_t FISHShopController::shengyu() const {
    // Widening before the multiplication avoids 32-bit overflow. With zongfen 1000, prices 100,
    // 200, 300 and quantities 1, 2, 0, the result is 1000 - 100 - 400 = 500.
    int64_t left = engine::UserDefault::getInstance()->getInt64ForKey("zongfen", 0);
    for (int i = 0; i < 3; ++i) left -= static_cast<int64_t>(quantity_[i]) * price_[i];
    return left;
}

void FISHShopController::change(int i, int delta) {
    if (i < 0 || i > 2) return;
    // The test comes before the step, so 99 still goes up to 100 and 100 stays there.
    if (delta > 0 && quantity_[i] <= 99) ++quantity_[i];
    if (delta < 0 && quantity_[i] > 0) --quantity_[i];
    refresh();
}

void FISHShopController::refresh() {
    if (!m_reader) return;
    for (int i = 0; i < 3; ++i) setNodeText(m_reader->getNode(kQuantityLabels[i]), num(quantity_[i]));
    setNodeText(m_reader->getNode("shengyujinbiLabel"), num(shengyu()));
}

void FISHShopController::buy() {
    auto* ud = engine::UserDefault::getInstance();
    int64_t total = 0;
    for (int i = 0; i < 3; ++i) {
        // Replaces the stored quantity instead of adding to it, so buying with nothing chosen
        // writes zeros.
        ud->setIntegerForKey(kStored[i], quantity_[i]);
        total += static_cast<int64_t>(quantity_[i]) * price_[i];
    }
    ud->setIntegerForKey("shopEnd", 1);
    // The cost is booked against daojudefen, while zongfen, from which shengyu computes, is not
    // changed here: from 0, a total of 500 leaves -500.
    ud->setInt64ForKey("daojudefen", ud->getInt64ForKey("daojudefen", 0) - total);
    // after the click has been handled
    if (Node* owner = getOwner()) owner->runAction(engine::RemoveSelf::create());
}

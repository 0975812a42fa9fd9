/*
 * Fills the pause and result panels when they enter, and wires their buttons. The game's outcome
 * reaches them through UserDefault keys rather than calls, so those values must be written before
 * the result panel enters. Both leave by the same choice: a confirmation while "onGaming" is 1,
 * otherwise straight back to the zone list. Widgets missing from a layout are skipped.
 */
#include "modules/star/STARPanels.h"

#include "app/CCEManager.h"
#include "app/DialogText.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/star/STARDataInformation.h"

CCE_IMPLEMENT_CLASS(STARPauseController)
CCE_IMPLEMENT_CLASS(STARGameOverController)

namespace {

engine::UserDefault* settings() {
    return engine::UserDefault::getInstance();
}

void setLabel(cce::CCEReader* reader, const char* name, const std::string& text) {
    if (engine::Label* l = reader->getLabel(name)) l->setString(text);
}

void show(cce::CCEReader* reader, const char* name, bool visible) {
    if (engine::Node* n = reader->getNode(name)) n->setVisible(visible);
}

// Warns that leaving deducts the stake and asks for confirmation; the pause panel shows the
// "tishi1" resource instead.
constexpr const char* kLeaveText = "退出将扣除底注,确定要退出？";

}  // namespace

void STARPauseController::onEnter() {
    cce::CCEController::onEnter();
    if (!m_reader) return;
    if (engine::ui::Widget* go = m_reader->getWidget("jixuBtn"))
        go->addClickEventListener([this](engine::Ref*) {
            // Continuing just takes the panel's layout out of the tree.
            if (engine::Node* root = layoutRoot(this)) root->removeFromParent();
        });
    if (engine::ui::Widget* back = m_reader->getWidget("fanhuiBtn"))
        back->addClickEventListener([this](engine::Ref*) {
            engine::Node* root = layoutRoot(this);
            if (!root) return;
            // The dialog is given the panel's parent to attach to, or the panel itself when it has
            // no parent.
            if (settings()->getIntegerForKey("onGaming", 0) == 1)
                star::confirmBack(root->getParent() ? root->getParent() : root,
                                  cce::CCEDirector::getInstance()->getResource("star", "tishi1"), true);
            else
                star::backToZoneList();
        });
}

void STARGameOverController::onEnter() {
    cce::CCEController::onEnter();
    root_ = layoutRoot(this);
    if (!m_reader || !root_) return;
    // An unchecked cast: whoever opens the panel must leave a Zone pointer, or null, in the root's
    // user data.
    zone_ = static_cast<Zone*>(root_->getUserData());
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Hides all optional parts first, so each branch below only has to show its own.
    for (const char* name : {"particles1", "particles2", "particles3", "lianshengLabel", "lianshengSprite",
                             "tiaozhanshibaiSprite", "kouchuSprite", "huodeSprite"})
        show(m_reader, name, false);

    const int64_t zongfen = settings()->getInt64ForKey("zongfen", 0);
    // The game's score and the props' amount are added, so a negative "daojufen" lowers the gain.
    const int64_t gain = settings()->getInt64ForKey("defen", 0) + settings()->getInt64ForKey("daojufen", 0);
    setLabel(m_reader, "zhongjiLabel", std::to_string(zongfen));
    const int streak = settings()->getIntegerForKey("liansheng", 0);
    setLabel(m_reader, "lianshengLabel", std::to_string(streak));
    // The streak shows from the sixth win in a row.
    if (streak > 5) {
        show(m_reader, "lianshengLabel", true);
        show(m_reader, "lianshengSprite", true);
    }
    if (settings()->getIntegerForKey("win", 0) == 1) {
        show(m_reader, "huodeSprite", true);
        setLabel(m_reader, "huodeLabel", std::to_string(gain));
        // Cleared once read, so a later panel shows a win only if the key is set again.
        settings()->setIntegerForKey("win", 0);
        const float xs[] = {win.width / 3, win.width / 2, 2 * win.width / 3};
        // The bursts start 0, 1 and 2 seconds after entering, from left to right; on a window 960
        // wide they sit at x 320, 480 and 640.
        for (int i = 0; i < 3; ++i) {
            const engine::Vec2 at(xs[i], win.height - 150);
            // The position is captured by value because the callback runs after this loop has
            // ended.
            root_->runAction(engine::Sequence::create(
                engine::DelayTime::create(static_cast<float>(i)),
                engine::CallFuncN::create([at](engine::Node* n) {
                    if (auto* p = engine::ParticleSystem::create("particle/win.plist")) {
                        p->setPosition(at);
                        n->addChild(p, 2);
                    }
                }),
                nullptr));
        }
    } else {
        // Shown as a positive loss. With a stake of 1000 and "daojufen" at -300 this gives 1300;
        // the subtraction is done in 64 bits.
        const int64_t lost = static_cast<int64_t>(STARDataInformation::getInstance()->getbottomNote()) -
                             settings()->getInt64ForKey("daojufen", 0);
        setLabel(m_reader, "huodeLabel", std::to_string(lost));
        show(m_reader, "tiaozhanshibaiSprite", true);
        show(m_reader, "kouchuSprite", true);
    }

    // Restarted here because the same controller may enter more than once.
    runs_ = 0;
    // Counts the total up in tenths of the gain, each time from the starting total: from 2000 with
    // a gain of 500 the label reads 2050, 2100 and so on, reaching 2500 at run ten.
    root_->schedule(
        [this, zongfen, gain](float) {
            ++runs_;
            setLabel(m_reader, "zhongjiLabel", std::to_string(zongfen + gain / 10 * runs_));
        },
        0.2f, 9, 0.2f, "key");

    if (engine::ui::Widget* again = m_reader->getWidget("jixuyouxiBtn"))
        again->addClickEventListener([this](engine::Ref*) {
            engine::log("STARGameController zone %d", zone_ ? zone_->id : 0);
            if (!zone_) return;
            if (engine::Scene* scene = star::loadGameScene(zone_))
                engine::Director::getInstance()->replaceScene(scene);
        });
    if (engine::ui::Widget* back = m_reader->getWidget("backBtn"))
        back->addClickEventListener([this](engine::Ref*) {
            if (settings()->getIntegerForKey("onGaming", 0) == 1)
                star::confirmBack(root_, kLeaveText, false);
            else
                star::backToZoneList();
        });
}

void STARGameOverController::onExit() {
    // The timer sits on the root and its callback uses this controller, so it has to go before the
    // controller does.
    if (root_) root_->unschedule("key");
    cce::CCEController::onExit();
}

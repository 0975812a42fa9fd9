/*
 * Fills the hall's bottom bar from the user held by CCEManager and keeps it current. Entering
 * draws name, score and avatar at once, and also fetches a dirty user again; that reply is
 * announced as "refreshData", which this controller observes itself. On such a notification the
 * bar either redraws directly or, when the user is dirty, fetches first and redraws from the
 * reply. Which buttons show, and whether the red dot does, is read from UserDefault on entry.
 * Leaving drops the observer and cancels requests, because both call back into this object.
 */
#include "lobby/BottomController.h"

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "app/MessageController.h"
#include "engine/ActionInterval.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "lobby/LobbyText.h"

CCE_IMPLEMENT_CLASS(BottomController)

namespace {

// Label and Text are separate classes without a shared getString here, so each is tried in turn. A
// null node fails both casts and gives an empty text.
std::string labelText(engine::Node* node) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) return label->getString();
    if (auto* text = dynamic_cast<engine::ui::Text*>(node)) return text->getString();
    return "";
}

std::string displayName(const User& user) {
    return user.realName;
}

}  // namespace

void BottomController::onEnter() {
    cce::CCEController::onEnter();
    auto* manager = CCEManager::getInstance();
    auto* settings = engine::UserDefault::getInstance();
    if (manager->userDirty) reloadUser(true);
    if (m_reader) {
        m_nicknameLabel = m_reader->getNode("nicknameLabel");
        m_scoreLabel = m_reader->getNode("scoreLabel");
    }
    std::string name = displayName(*manager->getUser());
    engine::log("realname %s ", name.c_str());
    setNodeText(m_nicknameLabel, name);
    engine::NotificationCenter::getInstance()->addObserver(this, "refreshData",
                                                           [this](engine::Ref* o) { refreshData(o); });
    setNodeText(m_scoreLabel, std::to_string(manager->getUser()->score));
    // The first draw may load the avatar picture; refreshScore later passes true, so a score
    // change does not download it again.
    onUserAvatar(false);
    if (!m_reader) return;

    engine::Node* service = m_reader->getNode("weChatServiceBtn");
    engine::Node* recommend = m_reader->getNode("recommendBtn");
    // The layout must declare the button and contain it; a setting that was never stored counts as
    // shown.
    if (m_reader->getPropertyBoolean("hasWeChatService") && service)
        service->setVisible(settings->getBoolForKey("show_wechatservice", true));
    if (m_reader->getPropertyBoolean("hasRecommendBtn") && recommend) {
        recommend->setVisible(settings->getBoolForKey("show_recommend", true));
        // With the recommendation button hidden, the service button moves into its place, which
        // would otherwise stay as a gap in the bar.
        if (service && service->isVisible() && !recommend->isVisible())
            service->setPosition(recommend->getPosition());
    }
    if (engine::ui::Widget* score = m_reader->getWidget("scoreBtn")) {
        score->addClickEventListener([this](engine::Ref*) {
            if (!getOwner()) return;
            // Evaluated at each click, so a later change of the setting or of the registered
            // functions counts. Both conditions are needed: show_charge true without a "pay"
            // function still opens the activities.
            bool charge = engine::UserDefault::getInstance()->getBoolForKey("show_charge", true) &&
                          fn::FunctionFactory::getInstance()->containsFunction("pay");
            cce::CCEDirector::addNode(getOwner(), charge ? "layout/charge.cce" : "layout/activity.cce",
                                      nullptr);
        });
    }
    if (engine::Node* version = m_reader->getNode("versionLabel"))
        setNodeText(version, labelText(version) + gameservice::appVersion());
    engine::Node* dot = m_reader->getNode("dot");
    lobby::setVisible(dot, settings->getBoolForKey("show_red_dot", true));
    if (engine::ui::Widget* hd = m_reader->getWidget("hdBtn")) {
        hd->addClickEventListener([this](engine::Ref*) {
            // Stored, not just hidden, so that the next onEnter keeps the dot away too.
            engine::UserDefault::getInstance()->setBoolForKey("show_red_dot", false);
            if (getOwner()) cce::CCEDirector::addNode(getOwner(), "layout/activity.cce", nullptr);
            if (m_reader) lobby::setVisible(m_reader->getNode("dot"), false);
        });
    }
}

void BottomController::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

// With thenPost the new user is announced to the observers of "refreshData"; without it only this
// bar is redrawn. refreshData passes false, since posting from its own fetch would call it again.
void BottomController::reloadUser(bool thenPost) {
    cce::CCEDirector::getInstance()->httpGetJson(
        gameservice::kUser,
        [this, thenPost](int status, rapidjson::Document& doc) {
            // A failed reply leaves the held user and the labels as they were.
            if (status != gameservice::kStatusOk) return;
            CCEManager::getInstance()->readUser(doc);
            if (thenPost)
                engine::NotificationCenter::getInstance()->postNotification("refreshData", nullptr);
            else
                refreshScore();
        },
        this, false);
}

void BottomController::refreshData(engine::Ref*) {
    engine::log("refreshData");
    if (CCEManager::getInstance()->userDirty)
        reloadUser(false);
    else
        refreshScore();
}

void BottomController::refreshScore() {
    const User& user = *CCEManager::getInstance()->getUser();
    auto* settings = engine::UserDefault::getInstance();
    setNodeText(m_nicknameLabel, displayName(user));
    setNodeText(m_scoreLabel, std::to_string(user.score));
    // Blinks only on a rise over the stored score: with 100 stored, 150 blinks and 80 does not.
    // The drop is stored as well, so a later 90 blinks again.
    if (m_scoreLabel && user.score > settings->getInt64ForKey("lastScore", 0))
        m_scoreLabel->runAction(engine::Blink::create(1.0f, 4));
    onUserAvatar(true);
    // Must follow the comparison above, or no rise would ever be seen.
    settings->setInt64ForKey("lastScore", user.score);
}

void BottomController::onUserAvatar(bool onlyDefault) {
    auto* avatar = m_reader ? m_reader->getSprite("avatar") : nullptr;
    if (!avatar) return;
    const User& user = *CCEManager::getInstance()->getUser();
    std::string genderFrame = user.gender != 0 ? "icon_user_girl.png" : "icon_user_boy.png";
    if (onlyDefault) {
        // A user with an avatar of their own keeps the picture already on the sprite.
        if (user.avatar.empty()) avatar->setSpriteFrame(genderFrame);
        return;
    }
    const std::string& text = user.avatar;
    // Web addresses and paths starting with a slash go through the downloader; other text is taken
    // as a sprite frame name.
    if (text.rfind("http://", 0) == 0 || text.rfind("/", 0) == 0) {
        cce::CCEDirector::getInstance()->downloadSprite(text, avatar, engine::Size(50, 50));
        return;
    }
    avatar->setSpriteFrame(text.empty() ? genderFrame : text);
    const engine::Size& size = avatar->getContentSize();
    // Guards the divisions. Each axis is scaled by itself, so a 100 by 200 frame gets 0.5 and 0.25
    // and fills 50 by 50, stretched if it is not square.
    if (size.width > 0 && size.height > 0) {
        avatar->setScaleX(50 / size.width);
        avatar->setScaleY(50 / size.height);
    }
}

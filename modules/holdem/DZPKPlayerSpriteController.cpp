/*
 * Drives the nodes of one seat: each method finds its nodes by name through child(), which asks
 * the layout reader, and then changes text, frame, position or visibility. Only the last status
 * and the dimmed flag are remembered here; the rest of what a seat shows lives in the nodes
 * themselves. The hole cards have two views, one built under card_font and one under card_show.
 * showHoleCardAtCenter tags its cards, and setHolecardDark finds them again by that tag, so it
 * works only after the centre view has been built.
 */
#include "modules/holdem/DZPKPlayerSpriteController.h"

#include <string>

#include "app/MessageController.h"
#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/holdem/DZPKCardSpriteController.h"
#include "modules/holdem/DZPKDefine.h"
#include "modules/holdem/DZPKProtocol.h"

CCE_IMPLEMENT_CLASS(DZPKPlayerSpriteController)

namespace {

// A dynamic_cast of null gives null, so callers may pass the result of child() unchecked. A node
// that is not a sprite is left alone.
void setFrame(engine::Node* node, const std::string& frame) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprite->setSpriteFrame(frame);
}

void scaleTo(engine::Node* node, float w, float h) {
    const engine::Size& s = node->getContentSize();
    // A node without a size keeps its scale, which avoids a division by zero.
    if (s.width > 0 && s.height > 0) node->setScale(w / s.width, h / s.height);
}

}  // namespace

DZPKPlayerSpriteController* DZPKPlayerSpriteController::of(engine::Node* node) {
    if (!node) return nullptr;
    auto* c = dynamic_cast<CCEComponent*>(node->getComponent("DZPKPlayerSpriteController"));
    // Comparing the class info by address accepts exactly this class. The static_cast below does
    // no check of its own, so it relies on this test. It can name the private base because it
    // stands inside a member.
    if (!c || c->GetClassInfo() != &ms_classinfo) return nullptr;
    return static_cast<DZPKPlayerSpriteController*>(static_cast<cce::CCEController*>(c));
}

engine::Node* DZPKPlayerSpriteController::child(const std::string& name) const {
    return m_reader ? m_reader->getNode(name) : nullptr;
}

void DZPKPlayerSpriteController::setPortrait(std::string avatar, int gender) {
    engine::Node* portrait = child("portrait");
    auto* sprite = dynamic_cast<engine::Sprite*>(portrait);
    if (!sprite) return;
    // rfind with start position 0 can match only at index 0, so these are prefix tests. Such an
    // avatar is fetched by the director; other text is taken as a frame name, and an empty one
    // picks a default by gender.
    if (avatar.rfind("http://", 0) == 0 || avatar.rfind("/", 0) == 0) {
        cce::CCEDirector::getInstance()->downloadSprite(avatar, sprite, engine::Size(130, 127));
        return;
    }
    setFrame(sprite,
             avatar.empty() ? (gender != 0 ? "block_player_girl.png" : "block_player_boy.png") : avatar);
    // Comes after the frame change because the scale is worked out from the content size: a 65 x
    // 127 picture gets the factors 2 and 1.
    scaleTo(sprite, 130, 127);
}

void DZPKPlayerSpriteController::setStatue(int status) {
    // The status indexes kStatusIcons, so a value outside the table is dropped and both the icon
    // and m_status stay as they were.
    if (status < 0 || status >= dzpk::kStatusCount) return;
    m_status = status;
    engine::log("setStatue==%s", dzpk::kStatusIcons[status]);
    setFrame(child("status"), dzpk::kStatusIcons[status]);
}

void DZPKPlayerSpriteController::setNickname(std::string name) {
    setNodeText(child("nickname"), name);
}

void DZPKPlayerSpriteController::setNicknamePos(int pos) {
    if (engine::Node* n = child("nickname")) n->setPositionY(pos == 0 ? -10 : 150);
}

void DZPKPlayerSpriteController::setRemainChipLabel(int n) {
    setNodeText(child("remain_chips_label"), std::to_string(n < 0 ? 0 : n));
}

void DZPKPlayerSpriteController::setAddChipLabel(int n) {
    engine::Node* label = child("add_chips_label");
    if (!label) return;
    setNodeText(label, "+" + std::to_string(n));
    // A second call within the one-second flight ends the first sequence, whose Hide would
    // otherwise cut the new text short. The label then restarts at (63, 30), rises 130 and returns
    // there hidden.
    label->stopAllActions();
    label->setPosition(63, 30);
    label->setVisible(true);
    label->runAction(engine::Sequence::create(engine::MoveTo::create(1.0f, engine::Vec2(63, 160)),
                                              engine::Hide::create(),
                                              engine::Place::create(engine::Vec2(63, 30))));
}

void DZPKPlayerSpriteController::setCardType(std::string name) {
    engine::log("DZPKPlayerSpriteController type==%s", name.c_str());
    engine::Node* label = child("card_type_label");
    if (!label) return;
    setNodeText(label, name);
    label->setVisible(true);
}

void DZPKPlayerSpriteController::setOverCardType(int category) {
    // Done before the range check, so the text label goes away even for an invalid category.
    if (engine::Node* label = child("card_type_label")) label->setVisible(false);
    if (!dzpk::validCategory(category)) return;
    // Categories count from 1 and the table from 0, so category 1 reads entry 0. The entry serves
    // as log text and as frame name.
    const char* title = dzpk::kCategoryTitles[category - 1];
    engine::log("cardsType==%s", title);
    if (engine::Node* hand = child("card_poker_hand")) {
        setFrame(hand, title);
        hand->setVisible(true);
    }
}

void DZPKPlayerSpriteController::setOpacityDark(bool dark) {
    engine::Node* n = node();
    if (!n) return;
    m_dark = dark;
    // Passes the node's opacity on to its children, so that the whole seat fades and not just the
    // root node.
    n->setCascadeOpacityEnabled(true);
    n->setOpacity(dark ? 50 : 255);
}

void DZPKPlayerSpriteController::setPlayerWin() {
    engine::Node* win = child("win");
    if (!win) return;
    win->setVisible(true);
    if (engine::Node* bg = child("winbg")) bg->setVisible(true);
    // A pop of 0.6 seconds that comes to rest at scale 0.8. The win nodes stay visible until
    // showHoleCardsAtRight hides them.
    win->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.0f),
                                            engine::ScaleTo::create(0.2f, 0.7f),
                                            engine::ScaleTo::create(0.2f, 0.8f)));
}

void DZPKPlayerSpriteController::showHoleCardsAtRight(bool own, const int cards[2]) {
    for (const char* name : {"card_type_label", "card_poker_hand", "win", "winbg"})
        if (engine::Node* n = child(name)) n->setVisible(false);
    engine::Node* font = child("card_font");
    if (font) {
        // Removes the cards of an earlier call, which would otherwise pile up under the new ones.
        font->removeAllChildren();
        font->setVisible(own);
        font->setLocalZOrder(101);
    }
    if (engine::Node* back = child("card_back")) back->setVisible(!own);
    setStatue(dzpk::ACTION_WAITING);
    // For another player's seat only the card back is shown and the cards array is not read, so
    // its content does not matter.
    if (!own || !font) return;
    for (int k = 0; k < 2; ++k) {
        if (!dzpk::validCard(cards[k])) continue;
        engine::Node* card = cce::CCEDirector::addNode(font, dzpk::kLayoutCard, nullptr);
        if (!card) continue;
        if (auto* c = DZPKCardSpriteController::of(card)) c->onCreate(cards[k]);
        card->setAnchorPoint(engine::Vec2(0, 0));
        card->setScale(0.85f);
        // The place depends on k and not on the cards added so far, so an invalid first card
        // leaves its gap and the second still sits at 25.
        card->setPosition(k == 0 ? 0 : 25, 0);
    }
}

void DZPKPlayerSpriteController::showHoleCardAtCenter(bool own, const int cards[2]) {
    for (const char* name : {"card_font", "card_back", "card_type_label"})
        if (engine::Node* n = child(name)) n->setVisible(false);
    engine::Node* show = child("card_show");
    if (!show) return;
    show->setVisible(true);
    show->removeAllChildren();
    for (int k = 0; k < 2; ++k) {
        if (!dzpk::validCard(cards[k])) continue;
        engine::Node* card = cce::CCEDirector::addNode(show, dzpk::kLayoutCard, nullptr);
        if (!card) continue;
        if (auto* c = DZPKCardSpriteController::of(card)) c->onCreate(cards[k]);
        card->setAnchorPoint(engine::Vec2(0, 0));
        card->setScale(0.95f);
        card->setPosition(k == 0 ? -3 : 22, -8);
        // The tags 10 and 11 are what setHolecardDark expects as its tag argument.
        card->setTag(10 + k);
    }
}

void DZPKPlayerSpriteController::setHolecardDark(bool dark, int tag) {
    engine::Node* show = child("card_show");
    engine::Node* card = show ? show->getChildByTag(tag) : nullptr;
    // Darkening is one-way here: a call with dark false changes nothing, and the dark frame goes
    // when showHoleCardAtCenter rebuilds the cards.
    if (!card || !dark) return;
    auto* c = DZPKCardSpriteController::of(card);
    engine::Node* font = c && c->m_reader ? c->m_reader->getNode("font") : nullptr;
    setFrame(font, "card_bg_2.png");
}

void DZPKPlayerSpriteController::setRaiseChipsBGPos(RaiseChipsPos pos) {
    if (engine::Node* bg = child("raise_chips_bg")) bg->setPosition(54, pos == RAISE_CHIPS_ABOVE ? 184 : -20);
}

void DZPKPlayerSpriteController::setRaiseChipsIcon(engine::Texture2D* texture) {
    auto* icon = dynamic_cast<engine::Sprite*>(child("raise_chips_icon"));
    if (icon && texture) icon->setTexture(texture);
}

void DZPKPlayerSpriteController::setRaiseChipsLabel(int n) {
    setNodeText(child("raise_chips_label"), std::to_string(n));
}

void DZPKPlayerSpriteController::showChatMsg(const std::string& text) {
    engine::Node* bg = child("chat_bg");
    if (!bg) return;
    setNodeText(child("chat_text"), text);
    // Drops the pending Hide of an earlier message. With messages at 0 and 2 seconds the bubble
    // would otherwise vanish at 3 instead of 5.
    bg->stopAllActions();
    bg->setVisible(true);
    bg->runAction(engine::Sequence::create(engine::DelayTime::create(3.0f), engine::Hide::create()));
}

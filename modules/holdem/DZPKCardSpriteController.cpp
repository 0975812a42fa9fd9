/*
 * Shows one card through the nodes of its layout: onCreate turns a number into rank and suit
 * frames, onCreateBack covers them, and actionTurnOverCardAtY flips from back to face. The flip
 * does not choose the face, so onCreate must have set it.
 */
#include "modules/holdem/DZPKCardSpriteController.h"

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "framework/cce/CCEReader.h"
#include "modules/holdem/DZPKProtocol.h"

CCE_IMPLEMENT_CLASS(DZPKCardSpriteController)

namespace {
void setFrame(engine::Node* node, const std::string& frame) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprite->setSpriteFrame(frame);
}
}  // namespace

DZPKCardSpriteController* DZPKCardSpriteController::of(engine::Node* node) {
    return node ? dynamic_cast<DZPKCardSpriteController*>(node->getComponent("DZPKCardSpriteController"))
                : nullptr;
}

void DZPKCardSpriteController::onCreate(int n) {
    engine::log("poker num == %d", n);
    dzpk::CardFace face;
    // A number that cardFace rejects leaves m_card and the frames as they were.
    if (!m_reader || !dzpk::cardFace(n, &face)) return;
    m_card = n;
    setFrame(m_reader->getNode("rank"), face.rank);
    setFrame(m_reader->getNode("suit_small"), face.suitSmall);
    setFrame(m_reader->getNode("suit_large"), face.suitLarge);
}

void DZPKCardSpriteController::onCreateBack() {
    engine::Node* back = m_reader ? m_reader->getNode("back") : nullptr;
    if (!back) return;
    back->setVisible(true);
    back->setLocalZOrder(2);
}

void DZPKCardSpriteController::actionTurnOverCardAtY(float t) {
    engine::Node* card = getOwner();
    if (!card || !m_reader) return;
    onCreateBack();
    // The weak reference lets the callback find out that the back node is gone by the time the
    // flip is halfway.
    engine::WeakRef<engine::Node> back(m_reader->getNode("back"));
    card->setVisible(false);
    // The first orbit ends at 90 degrees, edge-on, where hiding the back goes unnoticed. The
    // second runs from 270 to 360, so the face ends unmirrored, t + 1 seconds after the call.
    card->runAction(engine::Sequence::create(engine::DelayTime::create(t), engine::Show::create(),
                                             engine::OrbitCamera::create(0.5f, 1, 0, 0, 90, 0, 0),
                                             engine::CallFunc::create([back] {
                                                 if (engine::Node* b = back.get()) b->setVisible(false);
                                             }),
                                             engine::OrbitCamera::create(0.5f, 1, 0, 270, 90, 0, 0)));
}

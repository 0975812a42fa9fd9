/*
 * Keeps a retained stencil node in step with the clipping node's life cycle. Since the stencil is
 * no child, each enter, exit and cleanup call is passed on to it by hand.
 */
#include "engine/ClippingNode.h"

namespace engine {

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = new ClippingNode();
    c->init();
    c->setStencil(stencil);
    c->autorelease();
    return c;
}

ClippingNode::~ClippingNode() {
    if (stencil_) stencil_->release();
}

void ClippingNode::cleanup() {
    Node::cleanup();
    if (stencil_) stencil_->cleanup();
}

void ClippingNode::setStencil(Node* stencil) {
    // Setting the same stencil again must stop here, or the release below could destroy it before
    // the retain.
    if (stencil == stencil_) return;
    if (stencil_) {
        if (running_ && stencil_->isRunning()) {
            stencil_->onExitTransitionDidStart();
            stencil_->onExit();
        }
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_) {
        stencil_->retain();
        // A stencil set on a running node missed the node's own enter calls, so it gets both now.
        if (running_) {
            stencil_->onEnter();
            stencil_->onEnterTransitionDidFinish();
        }
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    // The check keeps a running stencil from being entered twice.
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    // Leaving reverses the order of entering: stencil first, then the node.
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

}  // namespace engine

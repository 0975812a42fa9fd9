// A node that shows its children only where its stencil node draws (or, inverted, where it does not).
#pragma once

#include "engine/Node.h"

namespace engine {

class ClippingNode : public Node {
  public:
    static ClippingNode* create(Node* stencil = nullptr);
    ~ClippingNode() override;
    const char* kindName() const override { return "ClippingNode"; }

    // The stencil is not a child; it enters and exits with this node.
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    // Pixels of the stencil with alpha above this count; 1 means the whole stencil shape.
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool i) { inverted_ = i; }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

  private:
    ClippingNode() = default;
    Node* stencil_ = nullptr;  // retained
    float alphaThreshold_ = 1;
    bool inverted_ = false;
};

}  // namespace engine

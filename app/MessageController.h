// The message box and the short tip: "layout/message.cce" and "layout/tip.cce" show the text
// of their root's user data in the label "msg"; how they close is declared in the layouts.
#pragma once

#include <string>

#include "app/DialogText.h"
#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
}

class MessageController : public cce::CCEController {
    CCE_DECLARE_CLASS(MessageController)
  public:
    // Opens "layout/tip.cce" under the parent with the text; the dialog's root, or null.
    static engine::Node* tip(engine::Node* parent, const std::string& text);
    static engine::Node* show(engine::Node* parent, const std::string& text);
    // Opens "layout/message.cce" under the parent with the text. A non-empty callback runs once,
    // with the dialog's root, when that root leaves the scene (also when its parent is removed).
    static engine::Node* show(engine::Node* parent, const std::string& text, DialogCallback callback);

    void onEnter() override;
};

// Sets the text of a label or a text widget; false for any other kind of node.
bool setNodeText(engine::Node* node, const std::string& text);

/*
 * Shows a question with two buttons and reports the one pressed. The static opener loads the
 * layout with its text and stores the OK callback; onEnter then fills the label and wires the
 * buttons. A press removes the whole layout before it runs the matching callback.
 */
#include "app/ConfirmController.h"

#include "app/MessageController.h"
#include "engine/Node.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEReader.h"

CCE_IMPLEMENT_CLASS(ConfirmController)

engine::Node* ConfirmController::confirm(engine::Node* parent, const std::string& text, DialogCallback onOk) {
    engine::Node* root = DialogText::addNode(parent, "layout/confirm.cce", text);
    if (!root) return nullptr;
    // The dialog may have entered the scene already; this is still in time, because onButton reads
    // the callback only at a press.
    if (auto* c = dynamic_cast<ConfirmController*>(root->getComponent("ConfirmController")))
        c->okCallback = std::move(onOk);
    return root;
}

void ConfirmController::onEnter() {
    cce::CCEController::onEnter();
    if (!m_reader) return;
    if (const std::string* text = DialogText::of(layoutRoot(this)))
        setNodeText(m_reader->getNode("msg"), *text);
    if (engine::ui::Widget* ok = m_reader->getWidget("ok"))
        ok->addClickEventListener([this](engine::Ref* sender) { onButton(sender, true); });
    if (engine::ui::Widget* cancel = m_reader->getWidget("cancel"))
        cancel->addClickEventListener([this](engine::Ref* sender) { onButton(sender, false); });
}

void ConfirmController::onButton(engine::Ref* button, bool ok) {
    // the button goes with the dialog; it must outlive its own click and the callback
    engine::RefPtr<engine::Ref> keep(button);
    // Copied to a local first, because removing the root can destroy this controller and its
    // members.
    DialogCallback call = ok ? okCallback : cancelCallback;
    if (engine::Node* root = layoutRoot(this)) root->removeFromParent();
    if (call) call(button);
}

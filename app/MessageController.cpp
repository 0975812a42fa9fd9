/*
 * Opens the tip and message dialogs and fills in their text. The text travels with the dialog's
 * root: show and tip hand it to DialogText, and onEnter reads it back from the layout root and
 * puts it in the "msg" node. A close callback is attached to the root as a component, so leaving
 * the scene triggers it however the dialog was closed.
 */
#include "app/MessageController.h"

#include <memory>

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "framework/cce/CCEReader.h"

namespace {

// Runs the callback once, the first time the root it is attached to leaves the scene.
class ExitCallback : public engine::Component {
  public:
    static constexpr const char* kComponentName = "MessageCallback";
    explicit ExitCallback(DialogCallback callback) : callback_(std::move(callback)) {
        setName(kComponentName);
        autorelease();
    }
    void onExit() override {
        // The flag is set before the call, so a root that enters and leaves again, or a nested
        // exit, does not repeat it.
        if (done_) return;
        done_ = true;
        engine::Node* node = getOwner();
        // Holds the root during the callback, which may drop the last other reference to it.
        engine::RefPtr<engine::Node> keep(node);
        // Moved to a local first, so the call does not depend on this component's field.
        DialogCallback call = std::move(callback_);
        callback_ = nullptr;
        call(node);
    }

  private:
    DialogCallback callback_;
    bool done_ = false;
};

}  // namespace

CCE_IMPLEMENT_CLASS(MessageController)

bool setNodeText(engine::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<engine::Label*>(node)) {
        label->setString(text);
        return true;
    }
    if (auto* widget = dynamic_cast<engine::ui::Text*>(node)) {
        widget->setString(text);
        return true;
    }
    return false;
}

engine::Node* MessageController::tip(engine::Node* parent, const std::string& text) {
    engine::log("show tip %s", text.c_str());
    return DialogText::addNode(parent, "layout/tip.cce", text);
}

engine::Node* MessageController::show(engine::Node* parent, const std::string& text) {
    return show(parent, text, nullptr);
}

engine::Node* MessageController::show(engine::Node* parent, const std::string& text,
                                      DialogCallback callback) {
    engine::log("show message %s", text.c_str());
    engine::Node* root = DialogText::load("layout/message.cce", text);
    if (!root) return nullptr;
    // in place before the root can enter, and so leave, the scene
    if (callback) root->addComponent(new ExitCallback(std::move(callback)));
    if (parent) parent->addChild(root);
    return root;
}

void MessageController::onEnter() {
    cce::CCEController::onEnter();
    // Without stored text or a reader, the layout's own text stays.
    const std::string* text = DialogText::of(layoutRoot(this));
    if (text && m_reader) setNodeText(m_reader->getNode("msg"), *text);
}

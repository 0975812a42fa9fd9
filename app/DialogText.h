// Texts handed to a layout through its root's user data (a dialog's message, the browser's
// address), and what the shared dialogs have in common.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"

namespace engine {
class Node;
}
class CCEComponent;

// A dialog callback; it gets the engine object that triggered it (a pressed button, a closed dialog).
using DialogCallback = std::function<void(engine::Ref*)>;

// The copy of a text that a layout's root carries as its user data. The root holds it as a
// component, so the copy lives exactly as long as the root.
class DialogText : public engine::Component {
  public:
    static constexpr const char* kComponentName = "DialogText";

    // Loads the layout (cce::CCEDirector::load) with a copy of the text as its root's user data,
    // then adds the root to the parent as a plain child; the root, or null when the file does not
    // load. Any layout that reads a text from its user data is opened this way.
    static engine::Node* addNode(engine::Node* parent, const std::string& layout, const std::string& text);
    // The same without adding the root to a parent (null when the file does not load).
    static engine::Node* load(const std::string& layout, const std::string& text);
    // The text the root's user data holds, or null when it holds none.
    static const std::string* of(const engine::Node* root);

    const std::string& getText() const { return text_; }

  private:
    explicit DialogText(std::string text);
    std::string text_;
};

// The root of the layout that declared the controller: its node, or the first node above it that
// holds the controller's reader; the node itself when none does; null without a node.
engine::Node* layoutRoot(const CCEComponent* controller);

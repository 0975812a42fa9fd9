// Small helpers of the hold'em controllers.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Node;
class Sprite;
}  // namespace engine
namespace cce {
class CCEReader;
}
class DZPKGameNormalController;

namespace dzpk {

// The text with each "%s" or "%d" replaced by the next argument in order ("%%" gives "%"); a
// specifier without an argument is left out. Texts of the string tables are never printf formats.
std::string formatText(const std::string& format, const std::vector<std::string>& args);

}  // namespace dzpk

// A sprite of the sprite frame, else of the image file, else an empty one (never null).
engine::Sprite* spriteOf(const std::string& name);
// Sets the text of the named child (label or text widget) of a loaded layout's root.
void setChildText(engine::Node* root, const std::string& name, const std::string& text);
// Plays a layout animation of the reader by name; nothing without one.
void playLayoutAnimation(cce::CCEReader* reader, const std::string& name);
// The table controller of a loaded "layout/game.cce" root ("visibleLayer"), or null.
DZPKGameNormalController* controllerOf(engine::Node* root);

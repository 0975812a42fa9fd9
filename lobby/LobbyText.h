// What the lobby screens share: entries of the "main" string table and the message boxes that
// show them.
#pragma once
#include <string>

namespace engine {
class Node;
}

namespace lobby {
// The entry of the "main" string table.
std::string text(const std::string& key);
// The entry shown in a message box over the node (nothing without a node).
void showMessage(engine::Node* over, const std::string& key);
// Hides or shows a node when it is there.
void setVisible(engine::Node* node, bool visible);
}  // namespace lobby

/*
 * Wraps string lookups, message boxes and visibility switches for the lobby's screens, with null
 * checks so callers can pass optional layout nodes straight through.
 */
#include "lobby/LobbyText.h"

#include "app/MessageController.h"
#include "engine/Node.h"
#include "framework/cce/CCEDirector.h"

namespace lobby {

std::string text(const std::string& key) {
    return cce::CCEDirector::getInstance()->getResource("main", key);
}

void showMessage(engine::Node* over, const std::string& key) {
    if (over) MessageController::show(over, text(key));
}

void setVisible(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace lobby

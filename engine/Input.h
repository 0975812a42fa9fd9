// Injection of touches and keys, for tests and the desktop host. Points are in design space
// (origin bottom-left); the screen variants take frame pixels with the origin top-left.
#pragma once

#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

class Node;

namespace input {

void touchDown(const Vec2& glPoint, int id = 0);
void touchMove(const Vec2& glPoint, int id = 0);
void touchUp(const Vec2& glPoint, int id = 0);
void touchCancel(int id = 0);
// The nodes that took the touch in progress with that id when it began, front-most first (see
// Touch::getTakers); empty when nothing took it or no such touch is down.
std::vector<Node*> touchTakers(int id = 0);
// Down and up at one point.
void tap(const Vec2& glPoint, int id = 0);
void touchDownScreen(const Vec2& screenPoint, int id = 0);
void touchUpScreen(const Vec2& screenPoint, int id = 0);
void keyPress(int keyCode);
void keyRelease(int keyCode);
// Taps the centre of the node's rectangle; false when the node is not in the running scene.
bool tapNode(const Node* node, int id = 0);
// Taps the first node of that name in the running scene (draw order); false when there is none.
bool clickNamed(const std::string& name, int id = 0);
// Text for the attached text field (the keyboard), and its delete key.
void typeText(const std::string& text);
void deleteBackward();
// Drops every touch in progress without events.
void resetTouches();

}  // namespace input
}  // namespace engine

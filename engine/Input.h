// Injection of touches and keys, for tests and the desktop host. Points are in design space
// (origin bottom-left); the screen variants take frame pixels with the origin top-left.
#pragma once

#include "engine/Types.h"

namespace engine {
namespace input {

void touchDown(const Vec2& glPoint, int id = 0);
void touchMove(const Vec2& glPoint, int id = 0);
void touchUp(const Vec2& glPoint, int id = 0);
void touchCancel(int id = 0);
// Down and up at one point.
void tap(const Vec2& glPoint, int id = 0);
void touchDownScreen(const Vec2& screenPoint, int id = 0);
void touchUpScreen(const Vec2& screenPoint, int id = 0);
void keyPress(int keyCode);
void keyRelease(int keyCode);
// Drops every touch in progress without events.
void resetTouches();

}  // namespace input
}  // namespace engine

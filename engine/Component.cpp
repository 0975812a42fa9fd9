/*
 * Builds a plain Component, initialised and autoreleased, so whoever keeps it must retain it.
 */
#include "engine/Component.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Component* Component::create() {
    auto* c = new Component();
    c->init();
    c->autorelease();
    return c;
}

}  // namespace engine

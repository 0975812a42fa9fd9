// The reader's built-in element builders, by group.
#pragma once

#include <string>
#include <unordered_map>

#include "framework/cce/CCEReader.h"

namespace cce {

// "Component", "Property", "List", "Resource", "Path", "CCEReader", "Include", "IncludeNode".
void addDocumentElements(std::unordered_map<std::string, CCEElementBuilder>& table);
// Nodes, sprites, layers, the scene, labels, menus and items, particles, parallax, clipping, drawing
// and progress timers.
void addNodeElements(std::unordered_map<std::string, CCEElementBuilder>& table);
// The widget elements ("Layout", "Button", ..., "RichText", "RichTextElement", "Text").
void addWidgetElements(std::unordered_map<std::string, CCEElementBuilder>& table);
// "PhysicsBody", its shapes and the joints.
void addPhysicsElements(std::unordered_map<std::string, CCEElementBuilder>& table);
// Names of other parts of the framework that build nothing until their builders are registered.
void addReservedElements(std::unordered_map<std::string, CCEElementBuilder>& table);

}  // namespace cce

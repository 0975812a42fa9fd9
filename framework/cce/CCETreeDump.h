// A text picture of a node tree: one line per node with its kind, name, tag, position and size.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace cce {

// Lines like "  Sprite "name" tag=3 pos=(10,20) size=(30,40)", children indented by two blanks,
// in draw order; clean-up nodes are left out.
std::string describeTree(const engine::Node* root);

}  // namespace cce

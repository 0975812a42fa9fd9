/*
 * Walks a node tree depth first, parent before children, and appends each node's line to one
 * shared string. A null root gives an empty string.
 */
#include "framework/cce/CCETreeDump.h"

#include <cstdio>

#include "engine/Node.h"
#include "framework/cce/CCEReader.h"

namespace cce {

namespace {
void describe(const engine::Node* n, int depth, std::string& out) {
    // Returning here drops the whole subtree, as the children are visited further down.
    if (dynamic_cast<const CleanUpNode*>(n)) return;
    char line[512];
    const engine::Vec2& p = n->getPosition();
    const engine::Size& s = n->getContentSize();
    std::snprintf(line, sizeof line, "%*s%s", depth * 2, "", n->kindName());
    out += line;
    // The name is appended directly, so its length isn't bound by the line buffer.
    if (!n->getName().empty()) out += " \"" + n->getName() + "\"";
    if (n->getTag() != engine::Node::kInvalidTag) {
        std::snprintf(line, sizeof line, " tag=%d", n->getTag());
        out += line;
    }
    std::snprintf(line, sizeof line, " pos=(%g,%g) size=(%g,%g)%s\n", p.x, p.y, s.width, s.height,
                  n->isVisible() ? "" : " hidden");
    out += line;
    for (const engine::Node* c : n->getChildren()) describe(c, depth + 1, out);
}
}  // namespace

std::string describeTree(const engine::Node* root) {
    std::string out;
    if (root) describe(root, 0, out);
    return out;
}

}  // namespace cce

// What the hall's dialogs and zone screens share: texts of the string tables, list set-up and
// sizing, the split of bus arguments and the calls of names the game service supplies.
#pragma once
#include <string>
#include <vector>

namespace engine {
class Node;
namespace ui {
class ListView;
}
}  // namespace engine

namespace hallscreen {
// The entry of the "main" string table.
std::string text(const std::string& key);
// The entry of a named string table.
std::string text(const std::string& table, const std::string& key);
// Pieces of a bus argument at single blanks (empty pieces kept).
std::vector<std::string> split(const std::string& argument);
// The first piece of a bus argument.
std::string firstPiece(const std::string& argument);
// Vertical, bouncing, nine-slice background, items centred across (no-op without a list).
void setUpVerticalList(engine::ui::ListView* list);
// Horizontal, bouncing, nine-slice background, items centred across.
void setUpHorizontalList(engine::ui::ListView* list);
// Inner container as high as the sum of the item heights (width kept).
void fitInnerHeight(engine::ui::ListView* list);
// Inner container as wide as the sum of the item widths in whole points, as high as the list.
void fitInnerWidth(engine::ui::ListView* list);
void setVisible(engine::Node* node, bool visible);
// Runs a name the game service supplied: only the Java side is asked, never a native function.
std::string invokeServiceAction(const std::string& name, const std::string& argument);
// printf of one value into a layout text used as a format; the format is checked to hold exactly
// one conversion of the expected kind ('d' for integers, 's' for texts) and is otherwise kept.
std::string formatOne(const std::string& format, long long value);
std::string formatOne(const std::string& format, const std::string& value);
}  // namespace hallscreen

namespace cce {
class CCEReader;
}
namespace hallscreen {
// The reader of a loaded layout's root (its user object), or null.
cce::CCEReader* readerOf(engine::Node* root);
}  // namespace hallscreen

#include <rapidjson/document.h>
namespace hallscreen {
// The member of an object, or null (also for a value that is no object).
const rapidjson::Value* member(const rapidjson::Value& value, const char* name);
}  // namespace hallscreen

namespace hallscreen {
// Loads the layout as a new entry of the list: a widget root as it is, another root inside a
// layout of its size. The loaded root, or null.
engine::Node* addListItem(engine::ui::ListView* list, const std::string& layout, void* userData);
}  // namespace hallscreen

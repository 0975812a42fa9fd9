/*
 * Stateless helpers shared by the hall's dialogs: table texts, blank-separated arguments, lists
 * and their rows, and values put into format strings. A dialog sets up its list, adds rows with
 * addListItem, fills each through readerOf and then calls a fit function, which measures the rows
 * present at that moment. The formatOne pair examines a format before printf sees it, and returns
 * one with an unsuitable conversion unchanged. Helpers that take a node or list accept null.
 */
#include "lobby/HallScreen.h"

#include <cstdio>
#include <cstring>

#include "app/FunctionFactory.h"
#include "engine/Node.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"

namespace hallscreen {

std::string text(const std::string& key) {
    return text("main", key);
}

std::string text(const std::string& table, const std::string& key) {
    return cce::CCEDirector::getInstance()->getResource(table, key);
}

// Neighbouring blanks give empty pieces: "a  b" becomes "a", "" and "b". There is at least one
// piece, since the rest after the last blank is always added.
std::vector<std::string> split(const std::string& argument) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t blank = argument.find(' ', start);
        if (blank == std::string::npos) {
            pieces.push_back(argument.substr(start));
            break;
        }
        pieces.push_back(argument.substr(start, blank - start));
        start = blank + 1;
    }
    return pieces;
}

std::string firstPiece(const std::string& argument) {
    // Without a blank, find gives npos, and substr then returns the whole argument.
    return argument.substr(0, argument.find(' '));
}

namespace {
void setUpList(engine::ui::ListView* list, engine::ui::ScrollView::Direction direction,
               engine::ui::ListView::Gravity gravity) {
    if (!list) return;
    list->setDirection(direction);
    list->setBounceEnabled(true);
    list->setBackGroundImageScale9Enabled(true);
    list->setGravity(gravity);
}
}  // namespace

void setUpVerticalList(engine::ui::ListView* list) {
    setUpList(list, engine::ui::ScrollView::Direction::VERTICAL,
              engine::ui::ListView::Gravity::CENTER_VERTICAL);
}

void setUpHorizontalList(engine::ui::ListView* list) {
    setUpList(list, engine::ui::ScrollView::Direction::HORIZONTAL,
              engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
}

void fitInnerHeight(engine::ui::ListView* list) {
    if (!list) return;
    float height = 0;
    // Only the items' own heights count: 120, 120 and 80 make 320. Rows added later need another
    // call.
    for (engine::ui::Widget* item : list->getItems()) height += item->getContentSize().height;
    list->setInnerContainerSize(engine::Size(list->getInnerContainerSize().width, height));
}

void fitInnerWidth(engine::ui::ListView* list) {
    if (!list) return;
    int width = 0;
    // Each width loses its fraction before it is added, so two items of 100.6 give 200, not 201.
    for (engine::ui::Widget* item : list->getItems()) width += static_cast<int>(item->getContentSize().width);
    list->setInnerContainerSize(engine::Size(static_cast<float>(width), list->getContentSize().height));
}

void setVisible(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

std::string invokeServiceAction(const std::string& name, const std::string& argument) {
    // A reply that names no action thus calls nothing.
    if (name.empty()) return "";
    return fn::FunctionFactory::getInstance()->invokeJava(name, argument);
}

namespace {
// Position of the single conversion of the format and its letter; npos when there is none or
// more than one (a "%%" counts as text).
size_t findConversion(const std::string& format, char* letter, size_t* end) {
    // For "Win %05d%%" the result is 4, the letter is 'd' and the end is 8; the final "%%" is
    // passed over. The outputs may already be set when npos is returned, so callers must test the
    // position first.
    size_t found = std::string::npos;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        // Flags, width and precision are skipped. A '*' is not among them and becomes the letter
        // itself, which both callers turn down, so printf never looks for an extra argument.
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0123456789.", format[j])) ++j;
        // A lone '%' at the end, or a second conversion, makes the whole format count as having
        // none.
        if (j >= format.size() || found != std::string::npos) return std::string::npos;
        found = i;
        *letter = format[j];
        *end = j + 1;
        i = j;
    }
    return found;
}

std::string render(const std::string& before, const std::string& spec, const std::string& after) {
    // Only the text around the conversion is unescaped; the inserted value is left alone, so a
    // "%%" inside it survives.
    auto unescape = [](const std::string& s) {
        std::string r;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 1 < s.size() && s[i + 1] == '%') ++i;
            r += s[i];
        }
        return r;
    };
    return unescape(before) + spec + unescape(after);
}
}  // namespace

std::string formatOne(const std::string& format, long long value) {
    char letter = 0;
    size_t end = 0;
    size_t at = findConversion(format, &letter, &end);
    if (at == std::string::npos) {
        // The value is dropped and the text still unescaped: "100%%" becomes "100%".
        return render(format, "", "");
    }
    if (letter != 'd' && letter != 'i') return format;
    // The letter is replaced to match a long long: "%05d" becomes "%05lld", and 42 prints as
    // "00042".
    std::string spec = format.substr(at, end - at - 1) + "lld";
    char buf[64];
    // Output is cut at 63 characters, far more than a long long needs without a wide field.
    std::snprintf(buf, sizeof buf, spec.c_str(), value);
    return render(format.substr(0, at), buf, format.substr(end));
}

std::string formatOne(const std::string& format, const std::string& value) {
    char letter = 0;
    size_t end = 0;
    size_t at = findConversion(format, &letter, &end);
    if (at == std::string::npos) return render(format, "", "");
    if (letter != 's') return format;
    std::string spec = format.substr(at, end - at);
    // The first pass only measures. For "%5s" and "ab" it gives 5, so the buffer gets 6 places for
    // the closing zero, which the resize then removes.
    int n = std::snprintf(nullptr, 0, spec.c_str(), value.c_str());
    if (n < 0) return format;
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&buf[0], buf.size(), spec.c_str(), value.c_str());
    buf.resize(static_cast<size_t>(n));
    return render(format.substr(0, at), buf, format.substr(end));
}

}  // namespace hallscreen

#include "framework/cce/CCEReader.h"

namespace hallscreen {
cce::CCEReader* readerOf(engine::Node* root) {
    // The reader travels as the user object of the layout's root; another kind of object there
    // gives null.
    return root ? dynamic_cast<cce::CCEReader*>(root->getUserObject()) : nullptr;
}
}  // namespace hallscreen

namespace hallscreen {
const rapidjson::Value* member(const rapidjson::Value& value, const char* name) {
    // FindMember may be called on objects only. The returned pointer leads into the document and
    // is valid only while that lives unchanged.
    if (!value.IsObject()) return nullptr;
    auto it = value.FindMember(name);
    return it == value.MemberEnd() ? nullptr : &it->value;
}
}  // namespace hallscreen

#include "engine/ui/Layout.h"

namespace hallscreen {
engine::Node* addListItem(engine::ui::ListView* list, const std::string& layout, void* userData) {
    if (!list) return nullptr;
    auto* root = dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, layout, userData));
    if (!root) return nullptr;
    if (dynamic_cast<engine::ui::Widget*>(root)) {
        list->pushBackCustomItem(static_cast<engine::ui::Widget*>(root));
        return root;
    }
    // The list takes only widgets, so another root is wrapped in a box of the same size, which the
    // fit functions can measure.
    auto* box = engine::ui::Layout::create();
    box->setContentSize(root->getContentSize());
    box->addChild(root);
    list->pushBackCustomItem(box);
    // The root is returned and not the box, because readerOf finds the reader on the root.
    return root;
}
}  // namespace hallscreen

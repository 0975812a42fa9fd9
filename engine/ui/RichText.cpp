/*
 * Creates the rich text elements and lays them out into positioned nodes. Each change to the
 * element list, the spacing or the size mode goes through formatText, which rebuilds pieces_ from
 * scratch: it first assigns every node a line and an x, then, once all line heights are known, a
 * y. The result is reported to the widget through formatted_. The formatting_ flag keeps a size
 * change raised during a layout from starting another one.
 */
#include "engine/ui/RichText.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace engine {
namespace ui {

// Like the other factories, this returns an autoreleased element: a caller that doesn't add it to
// a text must take its own reference to keep it.
RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity,
                                         const std::string& text, const std::string& fontName, float fontSize,
                                         const std::string& url) {
    auto* e = new RichElementText(tag, color, opacity);
    e->text_ = text;
    e->fontName_ = fontName;
    e->fontSize_ = fontSize;
    e->url_ = url;
    e->autorelease();
    return e;
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity,
                                           const std::string& filePath, const std::string& url) {
    auto* e = new RichElementImage(tag, color, opacity);
    e->filePath_ = filePath;
    e->url_ = url;
    e->autorelease();
    return e;
}

// The element shares the caller's node, so the layout moves and recolours that very node. A null
// node is accepted and takes no room.
RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity,
                                                     Node* node) {
    auto* e = new RichElementCustomNode(tag, color, opacity);
    e->node_ = node;
    e->autorelease();
    return e;
}

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity) {
    auto* e = new RichElementNewLine(tag, color, opacity);
    e->autorelease();
    return e;
}

RichText::RichText() = default;

RichText* RichText::create() {
    auto* r = new RichText();
    r->init();
    r->autorelease();
    return r;
}

bool RichText::init() {
    ignoreSize_ = true;
    return true;
}

void RichText::pushBackElement(RichElement* element) {
    if (!element) return;
    elements_.push_back(element);
    formatText();
}

// With 3 elements, index 1 inserts before the second, while -1 or 5 both append at position 3.
void RichText::insertElement(RichElement* element, int index) {
    if (!element) return;
    size_t at = index < 0 || static_cast<size_t>(index) > elements_.size() ? elements_.size()
                                                                           : static_cast<size_t>(index);
    elements_.insert(elements_.begin() + static_cast<long>(at), element);
    formatText();
}

void RichText::removeElement(int index) {
    if (index < 0 || static_cast<size_t>(index) >= elements_.size()) return;
    elements_.erase(elements_.begin() + index);
    formatText();
}

// Removes just the first match, so an element added twice stays in the text once.
void RichText::removeElement(RichElement* element) {
    auto it = std::find_if(elements_.begin(), elements_.end(),
                           [element](const RefPtr<RichElement>& e) { return e.get() == element; });
    if (it == elements_.end()) return;
    elements_.erase(it);
    formatText();
}

void RichText::setVerticalSpace(float space) {
    verticalSpace_ = space;
    formatText();
}

// The flag has to change first, because formatText reads it to choose between wrapping and growing
// with the text.
void RichText::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    formatText();
    Widget::ignoreContentAdaptWithSize(ignore);
}

// A new size matters only when the width is fixed. The formatting_ test skips changes that the
// running layout makes itself.
void RichText::onSizeChanged() {
    if (!ignoreSize_ && !formatting_) formatText();
}

void RichText::formatText() {
    if (formatting_) return;
    formatting_ = true;
    pieces_.clear();
    // a fixed width wraps the lines
    float wrap = ignoreSize_ ? 0 : getContentSize().width;
    // There is one line from the start, so an empty text has a line count of 1 and a height of 0.
    std::vector<float> lineHeights(1, 0), lineWidths(1, 0);
    int line = 0;
    auto newLine = [&] {
        ++line;
        lineHeights.push_back(0);
        lineWidths.push_back(0);
    };
    auto place = [&](Node* renderer, RichElement* e) {
        Size s = renderer->getContentSize();
        // With a wrap width of 100 and 80 used, a piece 30 wide would reach 110 and opens a new
        // line at x 0. The test for a used line lets an oversized piece stay on an empty one
        // instead of leaving a blank line above it.
        if (wrap > 0 && lineWidths[line] > 0 && lineWidths[line] + s.width > wrap) newLine();
        renderer->setAnchorPoint(Vec2::ZERO);
        renderer->setPositionX(lineWidths[line]);
        renderer->setColor(e->getColor());
        renderer->setOpacity(e->getOpacity());
        lineWidths[line] += s.width;
        lineHeights[line] = std::max(lineHeights[line], s.height);
        pieces_.push_back(Piece{renderer, e, line});
    };
    for (auto& ref : elements_) {
        RichElement* e = ref.get();
        switch (e->getType()) {
            case RichElement::Type::TEXT: {
                auto* t = static_cast<RichElementText*>(e);
                // one label per line of the text
                std::string text = t->getText();
                size_t start = 0;
                while (true) {
                    size_t nl = text.find('\n', start);
                    std::string part =
                        text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
                    Label* l = Label::createWithSystemFont(part, t->getFontName(), t->getFontSize());
                    // A label too wide for any line starts on a line of its own and wraps inside
                    // itself. However tall it gets, it counts as one line here.
                    if (wrap > 0 && l->getContentSize().width > wrap) {
                        if (lineWidths[line] > 0) newLine();
                        l->setDimensions(wrap, 0);
                    }
                    // An empty part draws nothing, but its break below still counts: "a\n" gives
                    // two lines, the second with height 0.
                    if (!part.empty()) place(l, e);
                    if (nl == std::string::npos) break;
                    newLine();
                    start = nl + 1;
                }
                break;
            }
            case RichElement::Type::IMAGE: {
                auto* i = static_cast<RichElementImage*>(e);
                if (Sprite* s = Sprite::create(i->getFilePath()))
                    place(s, e);
                else
                    log("widget: rich text image %s not found", i->getFilePath().c_str());
                break;
            }
            case RichElement::Type::CUSTOM:
                if (Node* n = static_cast<RichElementCustomNode*>(e)->getNode()) place(n, e);
                break;
            case RichElement::Type::NEWLINE:
                newLine();
                break;
        }
    }
    lines_ = line + 1;
    float total = 0;
    for (float h : lineHeights) total += h;
    total += verticalSpace_ * static_cast<float>(lines_ - 1);
    // lines run from the top down
    std::vector<float> baseY(lineHeights.size());
    // Heights 20 and 30 with a spacing of 5 total 55. The first line then sits at 55 - 20 = 35 and
    // the second at 35 - 5 - 30 = 0.
    float y = total;
    for (size_t i = 0; i < lineHeights.size(); ++i) {
        y -= lineHeights[i];
        baseY[i] = y;
        y -= verticalSpace_;
    }
    for (Piece& p : pieces_) p.renderer->setPositionY(baseY[static_cast<size_t>(p.line)]);
    float width = *std::max_element(lineWidths.begin(), lineWidths.end());
    // A wrapped text reports the fixed width even when its lines are shorter.
    formatted_ = Size(wrap > 0 ? wrap : width, total);
    updateSizeFromContent(formatted_);
    formatting_ = false;
}

}  // namespace ui
}  // namespace engine

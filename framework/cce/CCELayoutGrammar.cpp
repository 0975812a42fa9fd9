/*
 * Reads the attribute values of layout elements: sizes and positions relative to a context object,
 * colors, image names and labels. Sizes and positions are measured against the context's content
 * size when it is a node, else against the window. Image names of the form "sheet.plist/frame" are
 * split into sheet and frame, and getSpriteFrame loads the sheet before it looks up the frame.
 * Most helpers answer bad input with a fallback, but createLabel and getSpriteFrame can return
 * null, which callers have to handle.
 */
#include "framework/cce/CCELayoutGrammar.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstring>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "framework/cce/CCEReader.h"

namespace cce {

namespace {
// A null context, or one that is not a node, gets the window size, since the cast yields null for
// both.
engine::Size contextSize(engine::Ref* context) {
    if (auto* n = dynamic_cast<engine::Node*>(context)) return n->getContentSize();
    return engine::Director::getInstance()->getWinSize();
}

// A missing attribute arrives as null and matches nothing; strcmp itself must not be given null.
bool is(const char* text, const char* value) {
    return text && std::strcmp(text, value) == 0;
}

// Characters that are not hex digits count as 0, so a malformed color still parses.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Reads two characters, so the caller must have checked the length. "FF" gives 15 * 16 + 15 = 255.
uint8_t hexByte(const char* p) {
    return static_cast<uint8_t>(hexDigit(p[0]) * 16 + hexDigit(p[1]));
}

// Percent values are fractions of one, not of a hundred: 0.5 of a 333 wide context is 166.5, cut
// to 166. The result is cut toward zero for every sizeType, also for plain values.
float sizeValue(engine::Ref* context, const tinyxml2::XMLElement& e, float value, bool width) {
    const char* type = e.Attribute("sizeType");
    float r = value;
    if (is(type, "Percent")) {
        engine::Size s = contextSize(context);
        r = value * (width ? s.width : s.height);
    } else if (is(type, "VisiblePercent")) {
        engine::Size s = engine::Director::getInstance()->getVisibleSize();
        r = value * (width ? s.width : s.height);
    }
    return std::trunc(r);
}

enum class Side { LOW, CENTER, HIGH, NONE };
}  // namespace

float getSizeWidth(engine::Ref* context, const tinyxml2::XMLElement& element, float value) {
    return sizeValue(context, element, value, true);
}

float getSizeHeight(engine::Ref* context, const tinyxml2::XMLElement& element, float value) {
    return sizeValue(context, element, value, false);
}

namespace {
// Turns a value into a coordinate from the lower left of the context. For width 641 and 0.25 with
// unit "Percent", the offset is 160.25 and half is 320, so a left type gives 160.25, a center type
// 480.25 and a right type 480.75. Unlike sizes, the result is not cut to whole numbers.
float positionValue(engine::Ref* context, const tinyxml2::XMLElement& e, float v, bool x) {
    const char* type = e.Attribute("positionType");
    const char* unit = e.Attribute("positionUnit");
    if (!type && !unit) return v;
    engine::Size s = contextSize(context);
    float extent = std::trunc(x ? s.width : s.height);
    float half = std::trunc(extent / 2);
    float vp = is(unit, "Percent") ? v * extent : v;
    if (!type) return vp;
    if (is(type, "VisibleOrigin")) {
        engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
        return v + (x ? o.x : o.y);
    }
    // which side of the context each type measures from, per axis
    struct Row {
        const char* name;
        Side x, y;
    };
    // Top is the HIGH side, as y grows upward. Each name gives one side per axis, so both axes
    // share the loop below.
    static const Row rows[] = {
        {"LeftTop", Side::LOW, Side::HIGH},     {"LeftCenter", Side::LOW, Side::CENTER},
        {"LeftBottom", Side::LOW, Side::LOW},   {"CenterTop", Side::CENTER, Side::HIGH},
        {"Center", Side::CENTER, Side::CENTER}, {"CenterBottom", Side::CENTER, Side::LOW},
        {"RightTop", Side::HIGH, Side::HIGH},   {"RightCenter", Side::HIGH, Side::CENTER},
        {"RightBottom", Side::HIGH, Side::LOW},
    };
    for (const Row& r : rows) {
        if (std::strcmp(type, r.name) != 0) continue;
        switch (x ? r.x : r.y) {
            case Side::LOW:
                return vp;
            case Side::CENTER:
                return vp + half;
            case Side::HIGH:
                // Measured inward from the far edge: 20 in an extent of 640 gives 620.
                return extent - vp;
            case Side::NONE:
                break;
        }
    }
    return v;
}
}  // namespace

float getPositionXValue(engine::Ref* context, const tinyxml2::XMLElement& element, float value) {
    return positionValue(context, element, value, true);
}

float getPositionYValue(engine::Ref* context, const tinyxml2::XMLElement& element, float value) {
    return positionValue(context, element, value, false);
}

// Accepts one leading character, which is not checked, followed by RRGGBB or AARRGGBB. "#80FF0000"
// gives alpha 128 and pure red; without an alpha part it is 255. On false the outputs are left
// untouched, and either pointer may be null.
bool parseColor3B(const char* text, engine::Color3B* rgb, uint8_t* alpha) {
    if (!text) return false;
    size_t n = std::strlen(text);
    if (n != 7 && n != 9) return false;
    const char* p = text + 1;
    uint8_t a = 255;
    if (n == 9) {
        a = hexByte(p);
        p += 2;
    }
    if (rgb) *rgb = engine::Color3B(hexByte(p), hexByte(p + 2), hexByte(p + 4));
    if (alpha) *alpha = a;
    return true;
}

engine::Color3B getColor3B(const char* text) {
    engine::Color3B c = engine::Color3B::WHITE;
    // The result can be ignored because a failed parse leaves c white.
    parseColor3B(text, &c);
    return c;
}

engine::Color4F getColor4F(const char* text, const engine::Color4F& fallback) {
    engine::Color3B c;
    uint8_t a = 255;
    if (!parseColor3B(text, &c, &a)) return fallback;
    return engine::Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, a / 255.0f);
}

// Searching from index 1 demands at least one character of sheet name before ".plist/".
bool isPlist(const std::string& image) {
    return image.size() > 1 && image.find(".plist/", 1) != std::string::npos;
}

std::string getTextureName(const std::string& image) {
    if (!isPlist(image)) return image;
    // The 6 keeps ".plist" and drops the slash: "ui.plist/ok.png" gives "ui.plist".
    return image.substr(0, image.find(".plist/", 1) + 6);
}

std::string getFrameName(const std::string& image) {
    if (!isPlist(image)) return "";
    // The 7 skips the slash as well, leaving "ok.png" in the same example.
    return image.substr(image.find(".plist/", 1) + 7);
}

engine::SpriteFrame* getSpriteFrame(const std::string& image) {
    if (!isPlist(image)) return nullptr;
    auto* cache = engine::SpriteFrameCache::getInstance();
    // Must come before the lookup, which finds only frames whose sheet is in the cache.
    cache->addSpriteFramesWithFile(getTextureName(image));
    return cache->getSpriteFrameByName(getFrameName(image));
}

engine::Sprite* createSprite(const std::string& image) {
    if (isPlist(image)) return engine::Sprite::createWithSpriteFrame(getSpriteFrame(image));
    return engine::Sprite::create(image);
}

// Lists the attributes createLabel reads, so the two have to be changed together. The name must
// not be null.
bool isLabelAttribute(const char* name) {
    static const char* const names[] = {"texture",   "fontName",   "text",     "fontSize",
                                        "width",     "height",     "vAlign",   "hAlign",
                                        "charWidth", "charHeight", "firstChar"};
    for (const char* n : names)
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

engine::Label* createLabel(const tinyxml2::XMLElement& e) {
    const char* tex = e.Attribute("texture");
    std::string texture = tex ? tex : "";
    const char* font = e.Attribute("fontName");
    std::string fontName = font ? font : CCEReader::getFontName();
    const char* t = e.Attribute("text");
    std::string text = t ? t : "";
    float fontSize = e.FloatAttribute("fontSize");
    const char* v = e.Attribute("vAlign");
    engine::TextVAlignment vAlign = is(v, "Top")      ? engine::TextVAlignment::TOP
                                    : is(v, "Bottom") ? engine::TextVAlignment::BOTTOM
                                                      : engine::TextVAlignment::CENTER;
    const char* h = e.Attribute("hAlign");
    engine::TextHAlignment hAlign = is(h, "Center")  ? engine::TextHAlignment::CENTER
                                    : is(h, "Right") ? engine::TextHAlignment::RIGHT
                                                     : engine::TextHAlignment::LEFT;
    // The texture decides the kind of label: none means a system font, otherwise ".ttf", ".fnt"
    // and ".png" are tried in that order. Width and height, 0 when absent, matter only for the
    // system font.
    if (texture.empty()) {
        engine::Size dims(static_cast<float>(e.IntAttribute("width")),
                          static_cast<float>(e.IntAttribute("height")));
        return engine::Label::createWithSystemFont(text, fontName, fontSize, dims, hAlign, vAlign);
    }
    if (texture.find(".ttf", 1) != std::string::npos)
        return engine::Label::createWithTTF(text, texture, fontSize, engine::Size::ZERO, hAlign);
    if (texture.find(".fnt") != std::string::npos)
        return engine::Label::createWithBMFont(texture, text, hAlign);
    if (texture.find(".png") != std::string::npos) {
        const char* first = e.Attribute("firstChar");
        // A character map cannot be laid out without knowing which character its first cell shows.
        if (!first) return nullptr;
        engine::Label* l = engine::Label::createWithCharMap(texture, e.IntAttribute("charWidth"),
                                                            e.IntAttribute("charHeight"),
                                                            static_cast<unsigned char>(first[0]));
        if (l) l->setString(text);
        return l;
    }
    return nullptr;
}

}  // namespace cce

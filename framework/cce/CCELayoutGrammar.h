// The attribute grammar that layout elements share: sizes, positions, colours, images and labels.
#pragma once

#include <string>

#include "engine/Types.h"

namespace tinyxml2 {
class XMLElement;
}

namespace engine {
class Label;
class Ref;
class Sprite;
class SpriteFrame;
}  // namespace engine

namespace cce {

// Size grammar ("sizeType": absent, "Percent" of the context node's size or the window,
// "VisiblePercent" of the visible size); the result is truncated toward zero.
float getSizeWidth(engine::Ref* context, const tinyxml2::XMLElement& element, float value);
float getSizeHeight(engine::Ref* context, const tinyxml2::XMLElement& element, float value);

// Position grammar ("positionType", "positionUnit") against the context node's content size (the
// window without a context node).
float getPositionXValue(engine::Ref* context, const tinyxml2::XMLElement& element, float value);
float getPositionYValue(engine::Ref* context, const tinyxml2::XMLElement& element, float value);

// "#RRGGBB" or "#AARRGGBB" (7 or 9 characters, the first one not checked, hex digits in either
// case). False, and nothing set, for any other length; alpha is 255 for the short form.
bool parseColor3B(const char* text, engine::Color3B* rgb, uint8_t* alpha = nullptr);
// The RGB part, white for texts that do not parse.
engine::Color3B getColor3B(const char* text);
// As fractions of 255; alpha 1 for the short form; `fallback` for a missing text or another length.
engine::Color4F getColor4F(const char* text, const engine::Color4F& fallback = engine::Color4F(0, 0, 0, 1));

// "sheet.plist/frame": a frame of a sprite sheet (".plist/" after the first character).
bool isPlist(const std::string& image);
// The sheet file ("….plist") of a frame text, or the text itself.
std::string getTextureName(const std::string& image);
// The frame name after "….plist/", or "".
std::string getFrameName(const std::string& image);
// The frame of a frame text, loading its sheet into the sprite-frame cache; null when missing.
engine::SpriteFrame* getSpriteFrame(const std::string& image);
// A sprite of a sheet frame or an image file; null when neither loads.
engine::Sprite* createSprite(const std::string& image);

// The label of an element's "texture", "fontName", "text", "fontSize", "width", "height",
// "vAlign", "hAlign", "charWidth", "charHeight", "firstChar"; null when no label kind fits.
engine::Label* createLabel(const tinyxml2::XMLElement& element);
// Whether the attribute name is one createLabel reads.
bool isLabelAttribute(const char* name);

}  // namespace cce

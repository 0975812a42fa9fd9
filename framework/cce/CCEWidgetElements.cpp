// The widget elements of layouts: panels, buttons, scroll, list, page and web views, texts, text
// fields, bars, sliders, images, check boxes and rich texts.
#include <tinyxml2.h>

#include <cstring>

#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/ui/UI.h"
#include "framework/cce/CCELayoutElements.h"
#include "framework/cce/CCELayoutGrammar.h"

namespace cce {

namespace {
using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
namespace ui = engine::ui;

// The comparison is exact, case included, so an attribute written in another case counts as
// unknown to the builders.
bool named(const XMLAttribute& a, const char* name) {
    return std::strcmp(a.Name(), name) == 0;
}

// A null text equals nothing, so callers land in their fallback branch instead of passing null to
// strcmp.
bool is(const char* text, const char* value) {
    return text && std::strcmp(text, value) == 0;
}

// Turns a missing attribute into an empty string, since a std::string must not be built from a
// null pointer.
std::string attr(const XMLElement& e, const char* name) {
    const char* v = e.Attribute(name);
    return v ? v : "";
}

// A texture attribute: a sheet frame (its sheet loaded into the frame cache) or an image file.
struct Image {
    // Holds a frame name when type is PLIST and the value as written when it is LOCAL, so the two
    // fields must be passed on together.
    std::string name;
    ui::TextureResType type;
};

// isPlist decides between the two cases. For a sheet frame the sheet is put into the cache before
// the frame name is returned, so the frame can be found when a widget looks it up by that name. A
// null value becomes an empty LOCAL name.
Image imageOf(const char* value) {
    std::string v = value ? value : "";
    if (!isPlist(v)) return Image{v, ui::TextureResType::LOCAL};
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(getTextureName(v));
    return Image{getFrameName(v), ui::TextureResType::PLIST};
}

// Applies the own attributes, hands the rest to the common node attributes, attaches the widget
// and makes it the children's context.
CCEElementResult finish(CCEReader& r, engine::Ref* ctx, ui::Widget* w, const XMLElement& e,
                        const std::function<bool(const XMLAttribute&)>& own) {
    // The callback returns true for an attribute it has consumed and false for one it doesn't
    // know. Every builder's callback must keep to this, or common attributes would be swallowed.
    r.parseWidgetAttribute(ctx, w, e, own);
    // Attaching comes after the attributes, so the widget is already set up when it is handed to
    // the context.
    r.addChildNode(ctx, w, e);
    return CCEElementResult{w, true};
}

// A null or unknown value, including one in another case, gives NONE.
ui::ScrollView::Direction directionOf(const char* v) {
    if (is(v, "Vertical")) return ui::ScrollView::Direction::VERTICAL;
    if (is(v, "Horizontal")) return ui::ScrollView::Direction::HORIZONTAL;
    if (is(v, "Both")) return ui::ScrollView::Direction::BOTH;
    return ui::ScrollView::Direction::NONE;
}

// The attributes "ScrollView" and "ListView" share.
std::function<bool(const XMLAttribute&)> scrollAttributes(ui::ScrollView* s) {
    // Width and height arrive as separate attributes, but the setter wants a whole size, so the
    // half-read size has to survive between calls. The shared pointer also lets copies of the
    // std::function work on the same size. With innerWidth 600 and then innerHeight 900, the first
    // call passes 600 with the initial height and the second passes 600 by 900.
    auto inner = std::make_shared<engine::Size>();
    return [s, inner](const XMLAttribute& a) {
        if (named(a, "direction")) {
            s->setDirection(directionOf(a.Value()));
        } else if (named(a, "bounce")) {
            s->setBounceEnabled(a.BoolValue());
        } else if (named(a, "innerWidth")) {
            inner->width = a.FloatValue();
            s->setInnerContainerSize(*inner);
        } else if (named(a, "innerHeight")) {
            inner->height = a.FloatValue();
            s->setInnerContainerSize(*inner);
        } else if (named(a, "scrollBarEnabled")) {
            s->setScrollBarEnabled(a.BoolValue());
        } else {
            return false;
        }
        return true;
    };
}

// The caller passes in the present alignment and gets it back for an unknown value, so a
// misspelled attribute changes nothing.
engine::TextVAlignment vAlignOf(const char* v, engine::TextVAlignment current) {
    if (is(v, "Top")) return engine::TextVAlignment::TOP;
    if (is(v, "Center")) return engine::TextVAlignment::CENTER;
    if (is(v, "Bottom")) return engine::TextVAlignment::BOTTOM;
    return current;
}

// Same fallback as vAlignOf: an unknown value gives back the alignment passed in.
engine::TextHAlignment hAlignOf(const char* v, engine::TextHAlignment current) {
    if (is(v, "Left")) return engine::TextHAlignment::LEFT;
    if (is(v, "Center")) return engine::TextHAlignment::CENTER;
    if (is(v, "Right")) return engine::TextHAlignment::RIGHT;
    return current;
}

}  // namespace

// Forwards unchanged to parseNodeAttributes. The builders that use finish come through here, so a
// step added here would reach them but not "WebView", which calls parseNodeAttributes itself.
void CCEReader::parseWidgetAttribute(engine::Ref* context, engine::ui::Widget* widget,
                                     const tinyxml2::XMLElement& element,
                                     const std::function<bool(const tinyxml2::XMLAttribute&)>& own) {
    parseNodeAttributes(context, widget, element, own);
}

// Each entry maps an element name to the builder that creates its object, and assigning to a name
// already in the table replaces that builder. The builders capture nothing and get the reader, the
// context and the element as arguments, so one table can serve several readers.
void addWidgetElements(std::unordered_map<std::string, CCEElementBuilder>& t) {
    t["Layout"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::Layout* l = ui::Layout::create();
        return finish(r, ctx, l, e, [l](const XMLAttribute& a) {
            if (named(a, "type")) {
                const char* v = a.Value();
                // Any value other than the two tested gives VERTICAL. Without the attribute this
                // line doesn't run, and the layout keeps the type it was created with.
                l->setLayoutType(is(v, "Absolute")     ? ui::Layout::Type::ABSOLUTE
                                 : is(v, "Horizontal") ? ui::Layout::Type::HORIZONTAL
                                                       : ui::Layout::Type::VERTICAL);
            } else if (named(a, "clipping")) {
                // Only the exact word "Scissor" selects scissor clipping; any other value selects
                // the stencil.
                l->setClippingType(is(a.Value(), "Scissor") ? ui::Layout::ClippingType::SCISSOR
                                                            : ui::Layout::ClippingType::STENCIL);
            } else if (named(a, "enableClipping")) {
                // Only the exact text "true" turns clipping on. A "1" turns it off here, although
                // BoolValue, used for the other switches, accepts it.
                l->setClippingEnabled(is(a.Value(), "true"));
            } else {
                return false;
            }
            return true;
        });
    };

    t["Button"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::Button* b = ui::Button::create();
        // The widget pointer is captured by value, and the callback is only needed while finish
        // reads the attributes.
        return finish(r, ctx, b, e, [b](const XMLAttribute& a) {
            if (named(a, "textureNormal")) {
                Image i = imageOf(a.Value());
                b->loadTextureNormal(i.name, i.type);
            } else if (named(a, "texturePressed")) {
                Image i = imageOf(a.Value());
                b->loadTexturePressed(i.name, i.type);
            } else if (named(a, "textureDisabled")) {
                Image i = imageOf(a.Value());
                b->loadTextureDisabled(i.name, i.type);
            } else if (named(a, "text")) {
                b->setTitleText(a.Value());
            } else if (named(a, "fontName")) {
                b->setTitleFontName(a.Value());
            } else if (named(a, "fontSize")) {
                // Font sizes are read as whole numbers, so "18.5" gives 18 and text that isn't a
                // number gives 0.
                b->setTitleFontSize(static_cast<float>(a.IntValue()));
            } else if (named(a, "textColor")) {
                b->setTitleColor(getColor3B(a.Value()));
            } else {
                return false;
            }
            return true;
        });
    };

    t["ScrollView"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::ScrollView* s = ui::ScrollView::create();
        return finish(r, ctx, s, e, scrollAttributes(s));
    };

    t["ListView"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::ListView* l = ui::ListView::create();
        // The list view is passed as its ScrollView base, so an attribute added to
        // scrollAttributes works for both elements.
        return finish(r, ctx, l, e, scrollAttributes(l));
    };

    t["PageView"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        // There are no attributes of its own, so an empty function is passed down. Calling an
        // empty std::function throws, so code on that path must test it first.
        return finish(r, ctx, ui::PageView::create(), e, nullptr);
    };

    t["WebView"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::WebView* w = ui::WebView::create();
        // This builder doesn't use finish: it parses with parseNodeAttributes and attaches the
        // view itself below.
        r.parseNodeAttributes(ctx, w, e, [w](const XMLAttribute& a) {
            if (named(a, "url")) {
                w->loadURL(a.Value());
            } else if (named(a, "scalesPageToFit")) {
                w->setScalesPageToFit(a.BoolValue());
            } else {
                return false;
            }
            return true;
        });
        // A context that is null or not a node leaves the view without a parent, but it is still
        // returned as the result.
        if (auto* parent = dynamic_cast<engine::Node*>(ctx)) parent->addChild(w);
        return CCEElementResult{w, true};
    };

    t["Text"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::Text* text = ui::Text::create();
        return finish(r, ctx, text, e, [text](const XMLAttribute& a) {
            if (named(a, "text")) {
                text->setString(a.Value());
            } else if (named(a, "fontName")) {
                text->setFontName(a.Value());
            } else if (named(a, "fontSize")) {
                text->setFontSize(static_cast<float>(a.IntValue()));
            } else if (named(a, "vAlign")) {
                // The present alignment goes in as the fallback, which makes an unknown value a
                // no-op.
                text->setTextVerticalAlignment(vAlignOf(a.Value(), text->getTextVerticalAlignment()));
            } else if (named(a, "hAlign")) {
                text->setTextHorizontalAlignment(hAlignOf(a.Value(), text->getTextHorizontalAlignment()));
            } else {
                return false;
            }
            return true;
        });
    };

    t["TextField"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::TextField* f = ui::TextField::create();
        return finish(r, ctx, f, e, [f](const XMLAttribute& a) {
            if (named(a, "text")) {
                f->setString(a.Value());
            } else if (named(a, "fontName")) {
                f->setFontName(a.Value());
            } else if (named(a, "fontSize")) {
                f->setFontSize(static_cast<float>(a.IntValue()));
            } else if (named(a, "maxLength")) {
                // A value that isn't a number is read as 0.
                f->setMaxLength(a.IntValue());
            } else if (named(a, "pattern")) {
                f->setPasswordStyleText(a.Value());
            } else {
                return false;
            }
            return true;
        });
    };

    t["TextBMFont"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::TextBMFont* b = ui::TextBMFont::create();
        return finish(r, ctx, b, e, [b](const XMLAttribute& a) {
            if (named(a, "src")) {
                b->setFntFile(a.Value());
            } else if (named(a, "text")) {
                b->setString(a.Value());
            } else {
                return false;
            }
            return true;
        });
    };

    t["TextAtlas"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::TextAtlas* atlas = ui::TextAtlas::create();
        // the atlas's five attributes go together, before the others
        atlas->setProperty(attr(e, "text"), attr(e, "texture"), e.IntAttribute("charWidth"),
                           e.IntAttribute("charHeight"), attr(e, "firstChar"));
        // These five are already applied, so the callback only claims them, which keeps them from
        // being treated as common node attributes. A sixth atlas attribute would have to be listed
        // here too.
        return finish(r, ctx, atlas, e, [](const XMLAttribute& a) {
            return named(a, "text") || named(a, "texture") || named(a, "firstChar") ||
                   named(a, "charWidth") || named(a, "charHeight");
        });
    };

    t["LoadingBar"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::LoadingBar* bar = ui::LoadingBar::create();
        return finish(r, ctx, bar, e, [bar](const XMLAttribute& a) {
            if (named(a, "texture")) {
                Image i = imageOf(a.Value());
                bar->loadTexture(i.name, i.type);
            } else if (named(a, "percent")) {
                bar->setPercent(a.FloatValue());
            } else if (named(a, "direction")) {
                // The match is on upper-case "LEFT", unlike the mixed-case words of directionOf;
                // "Left" gives RIGHT.
                bar->setDirection(is(a.Value(), "LEFT") ? ui::LoadingBar::Direction::LEFT
                                                        : ui::LoadingBar::Direction::RIGHT);
            } else {
                return false;
            }
            return true;
        });
    };

    t["Slider"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::Slider* s = ui::Slider::create();
        return finish(r, ctx, s, e, [s](const XMLAttribute& a) {
            // The attribute name first selects a loader, and the image is resolved once
            // afterwards. Unknown attributes return before imageOf runs, so they can't cause a
            // sheet to be loaded.
            void (ui::Slider::*load)(const std::string&, ui::TextureResType) = nullptr;
            if (named(a, "barTexture"))
                load = &ui::Slider::loadBarTexture;
            else if (named(a, "ballTextureNormal"))
                load = &ui::Slider::loadSlidBallTextureNormal;
            else if (named(a, "ballTexturePressed"))
                load = &ui::Slider::loadSlidBallTexturePressed;
            else if (named(a, "ballTextureDisabled"))
                load = &ui::Slider::loadSlidBallTextureDisabled;
            else
                return false;
            Image i = imageOf(a.Value());
            (s->*load)(i.name, i.type);
            return true;
        });
    };

    t["ImageView"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::ImageView* v = ui::ImageView::create();
        return finish(r, ctx, v, e, [v](const XMLAttribute& a) {
            // The name is tested before imageOf, because resolving an image may load a sheet.
            if (!named(a, "texture")) return false;
            Image i = imageOf(a.Value());
            v->loadTexture(i.name, i.type);
            return true;
        });
    };

    t["CheckBox"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::CheckBox* c = ui::CheckBox::create();
        return finish(r, ctx, c, e, [c](const XMLAttribute& a) {
            // Handled apart from the rest because it takes a bool, while the attributes below all
            // take an image and share one call.
            if (named(a, "selected")) {
                c->setSelected(a.BoolValue());
                return true;
            }
            // Picks the loader by name as in "Slider", so a further texture attribute needs just
            // one more branch.
            void (ui::CheckBox::*load)(const std::string&, ui::TextureResType) = nullptr;
            if (named(a, "textureBackGround"))
                load = &ui::CheckBox::loadTextureBackGround;
            else if (named(a, "textureBackGroundSelected"))
                load = &ui::CheckBox::loadTextureBackGroundSelected;
            else if (named(a, "textureBackGroundDisabled"))
                load = &ui::CheckBox::loadTextureBackGroundDisabled;
            else if (named(a, "textureFrontCross"))
                load = &ui::CheckBox::loadTextureFrontCross;
            else if (named(a, "textureFrontCrossDisabled"))
                load = &ui::CheckBox::loadTextureFrontCrossDisabled;
            else
                return false;
            Image i = imageOf(a.Value());
            (c->*load)(i.name, i.type);
            return true;
        });
    };

    t["RichText"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        ui::RichText* rt = ui::RichText::create();
        return finish(r, ctx, rt, e, [rt](const XMLAttribute& a) {
            if (!named(a, "ignoreContentAdaptWithSize")) return false;
            rt->ignoreContentAdaptWithSize(a.BoolValue());
            return true;
        });
    };

    // Builds a piece of a rich text, not a widget. It therefore skips finish and the common
    // attributes, reads what it needs straight from the element and adds itself to the RichText.
    t["RichTextElement"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        auto* rt = dynamic_cast<ui::RichText*>(ctx);
        const char* text = e.Attribute("text");
        // Without a RichText as context or without a text attribute nothing is created and an
        // empty result goes back. The text is required for image pieces too.
        if (!rt || !text) return CCEElementResult{};
        int tag = e.IntAttribute("tag");
        // A missing colour means black. The default is put in before the conversion, so getColor3B
        // isn't given a null here.
        engine::Color3B color = getColor3B(e.Attribute("color") ? e.Attribute("color") : "#000000");
        std::string font = e.Attribute("fontName") ? e.Attribute("fontName") : "Marker Felt";
        int size = e.IntAttribute("fontSize");
        // Catches a missing size, which reads as 0, as well as text that isn't a number and
        // negative values.
        if (size <= 0) size = 10;
        ui::RichElement* element = nullptr;
        // An image attribute takes precedence: the piece is then an image, and text, font and size
        // are not used.
        if (const char* image = e.Attribute("image"))
            element = ui::RichElementImage::create(tag, color, 255, image);
        else
            element = ui::RichElementText::create(tag, color, 255, text, font, static_cast<float>(size));
        // A missing tag reads as 0, so only positive tags are registered. The name below is
        // registered independently of the tag.
        if (tag > 0) r.registerTag(tag, element);
        if (const char* name = e.Attribute("name")) r.registerName(name, element);
        rt->pushBackElement(element);
        return CCEElementResult{element, true};
    };
}

}  // namespace cce

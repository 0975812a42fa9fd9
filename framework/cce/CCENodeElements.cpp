// The node-building elements of layouts and the drawing elements of draw nodes.
#include <tinyxml2.h>

#include <cstring>

#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/LayerColor.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/ParallaxNode.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "framework/cce/CCELayoutElements.h"
#include "framework/cce/CCELayoutGrammar.h"

namespace cce {

namespace {
using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;
using Own = std::function<bool(const XMLAttribute&)>;

bool named(const XMLAttribute& a, const char* name) {
    return std::strcmp(a.Name(), name) == 0;
}

// A null text matches nothing, so the result of Attribute() for a missing attribute can be passed
// straight in and the caller falls through to its default case.
bool is(const char* text, const char* value) {
    return text && std::strcmp(text, value) == 0;
}

// Turns a missing attribute into an empty string, because a std::string must not be built from the
// null pointer that Attribute() returns. Callers that must tell a missing attribute from an empty
// one call Attribute() themselves, as LabelAtlas does for its texture.
std::string attr(const XMLElement& e, const char* name) {
    const char* v = e.Attribute(name);
    return v ? v : "";
}

// Applies the attributes (own ones first through `own`, the rest as node attributes), attaches the
// node and makes it the children's context.
CCEElementResult finish(CCEReader& r, engine::Ref* ctx, engine::Node* node, const XMLElement& e,
                        const Own& own = nullptr) {
    // Attributes are applied before the node is attached, so addChildNode receives a node that is
    // already set up. An own callback returns true to claim an attribute, including one it only
    // wants kept away from the general node handling.
    r.parseNodeAttributes(ctx, node, e, own);
    r.addChildNode(ctx, node, e);
    return CCEElementResult{node, true};
}

CCEElementResult finishLayer(CCEReader& r, engine::Ref* ctx, engine::Node* layer, const XMLElement& e,
                             const Own& own = nullptr) {
    // The layer counterpart of finish: it walks the attributes itself in document order and gives
    // each one to the layer handling only when own is missing or declines it. Where two attributes
    // touch the same property, the later one in the element wins.
    for (const XMLAttribute* a = e.FirstAttribute(); a; a = a->Next())
        if (!own || !own(*a)) r.parseLayerAttribute(ctx, layer, *a, e);
    r.addChildNode(ctx, layer, e);
    return CCEElementResult{layer, true};
}

// "src"/"texture" of a sprite: a sheet frame or an image file.
void setSpriteImage(engine::Sprite* sprite, const std::string& image) {
    // A sheet text is handled completely in this branch: when its frame is missing, the failure is
    // logged and the sprite keeps the image it had. The text is never tried as a plain file name
    // afterwards.
    if (isPlist(image)) {
        if (engine::SpriteFrame* f = getSpriteFrame(image))
            sprite->setSpriteFrame(f);
        else
            engine::log("Can't find texture %s", image.c_str());
        return;
    }
    if (!sprite->setTexture(image)) engine::log("can't find sprite %s", image.c_str());
}

void setScale9Image(engine::Scale9Sprite* sprite, const std::string& image) {
    // Follows the same split as setSpriteImage, but the scale-9 setters also take a rectangle, and
    // both calls pass the zero one. On failure the sprite is left as it was, so its content size,
    // which the Scale9Sprite builder reads later, is then the one it was created with.
    if (isPlist(image)) {
        if (engine::SpriteFrame* f = getSpriteFrame(image))
            sprite->setSpriteFrame(f, engine::Rect::ZERO);
        else
            engine::log("Can't find texture %s", image.c_str());
        return;
    }
    // an image file: shown whole, with three equal slices each way
    if (engine::Texture2D* t = engine::TextureCache::getInstance()->addImage(image))
        sprite->setTexture(t, engine::Rect::ZERO);
    else
        engine::log("can't find sprite %s", image.c_str());
}

engine::DrawNode* drawNodeOf(engine::Ref* ctx) {
    return dynamic_cast<engine::DrawNode*>(ctx);
}

// An element without a colour, or with a text of the wrong length, draws in opaque black. This
// differs from the particle colours below, which fall back to transparent black.
engine::Color4F drawColor(const XMLElement& e) {
    return getColor4F(e.Attribute("color"), engine::Color4F(0, 0, 0, 1));
}

// A missing coordinate reads as 0, so a line that gives only toX and toY starts at the origin of
// the draw node.
engine::Vec2 point(const XMLElement& e, const char* x, const char* y) {
    return engine::Vec2(e.FloatAttribute(x), e.FloatAttribute(y));
}

engine::ParticleSystem* createParticles(const XMLElement& e) {
    // The first src or type in document order decides, and the search stops there. With
    // type="Fire" ahead of src, the fire preset is created and the particle file is not loaded;
    // with the two swapped, the file wins.
    for (const XMLAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
        if (named(*a, "src")) {
            engine::ParticleSystem* p = engine::ParticleSystem::create(a->Value());
            // A particle file that can't be loaded still yields a plain system, so the builder has
            // an object to configure and its children have a context.
            return p ? p : engine::ParticleSystem::create();
        }
        if (named(*a, "type")) {
            std::string t = a->Value();
            if (t == "Flower") return engine::ParticleFlower::create();
            if (t == "Sun") return engine::ParticleSun::create();
            if (t == "Fire") return engine::ParticleFire::create();
            if (t == "Fireworks") return engine::ParticleFireworks::create();
            if (t == "Galaxy") return engine::ParticleGalaxy::create();
            if (t == "Meteor") return engine::ParticleMeteor::create();
            if (t == "Spiral") return engine::ParticleSpiral::create();
            if (t == "Explosion") return engine::ParticleExplosion::create();
            if (t == "Smoke") return engine::ParticleSmoke::create();
            if (t == "Snow") return engine::ParticleSnow::create();
            if (t == "Rain") return engine::ParticleRain::create();
            return engine::ParticleSystem::create();
        }
    }
    return engine::ParticleSystem::create();
}

// Names are compared exactly, including case. A missing or unlisted name gives UNKNOWN, which the
// Scene builder passes on to the view like the other policies.
engine::ResolutionPolicy policyOf(const char* name) {
    if (is(name, "EXACT_FIT")) return engine::ResolutionPolicy::EXACT_FIT;
    if (is(name, "NO_BORDER")) return engine::ResolutionPolicy::NO_BORDER;
    if (is(name, "SHOW_ALL")) return engine::ResolutionPolicy::SHOW_ALL;
    if (is(name, "FIXED_HEIGHT")) return engine::ResolutionPolicy::FIXED_HEIGHT;
    if (is(name, "FIXED_WIDTH")) return engine::ResolutionPolicy::FIXED_WIDTH;
    return engine::ResolutionPolicy::UNKNOWN;
}
}  // namespace

// Fills the table that maps an element name to its builder. A builder receives the reader, the
// context object its parent produced and the element; it returns the object that becomes the
// context of the children and a flag saying whether the reader should go on to parse them. Entries
// are assigned with operator[], so a name already in the table gets the builder given here.
void addNodeElements(std::unordered_map<std::string, CCEElementBuilder>& t) {
    t["Node"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        return finish(r, ctx, engine::Node::create(), e);
    };

    t["Sprite"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::Sprite* s = engine::Sprite::create();
        return finish(r, ctx, s, e, [s](const XMLAttribute& a) {
            if (!named(a, "src") && !named(a, "texture")) return false;
            setSpriteImage(s, a.Value());
            return true;
        });
    };

    t["Scale9Sprite"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::Scale9Sprite* s = engine::Scale9Sprite::create();
        // Both sizes are only collected during the attribute pass, because the fallback is the
        // content size, which depends on the image, and the image attribute may come after them.
        // This is also why the builder does not use finish: the preferred size has to be set
        // between the attributes and the attaching.
        float pw = 0, ph = 0;
        r.parseNodeAttributes(ctx, s, e, [&](const XMLAttribute& a) {
            if (named(a, "src") || named(a, "texture")) {
                setScale9Image(s, a.Value());
            } else if (named(a, "preferredWidth")) {
                // Zero and negative values are ignored and leave pw at 0, which later means "use
                // the content width". The converted value is tested again below, since truncation
                // can bring it to 0: without a sizeType, 0.4 passes this test, becomes 0 and ends
                // up as the content width.
                if (a.FloatValue() > 0) pw = getSizeWidth(ctx, e, a.FloatValue());
            } else if (named(a, "preferredHeight")) {
                if (a.FloatValue() > 0) ph = getSizeHeight(ctx, e, a.FloatValue());
            } else {
                return false;
            }
            return true;
        });
        engine::Size cs = s->getContentSize();
        // Each axis falls back on its own. With a content size of 90 x 60, a preferred width of
        // 200 and no preferred height, pw is 200 and ph is 0, so the sprite gets 200 x 60.
        s->setPreferredSize(engine::Size(pw > 0 ? pw : cs.width, ph > 0 ? ph : cs.height));
        r.addChildNode(ctx, s, e);
        return CCEElementResult{s, true};
    };

    t["Layer"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::Layer* l = engine::Layer::create();
        for (const XMLAttribute* a = e.FirstAttribute(); a; a = a->Next())
            r.parseLayerAttribute(ctx, l, *a, e);
        // a plain child, whatever the parent
        if (auto* parent = dynamic_cast<engine::Node*>(ctx)) parent->addChild(l);
        return CCEElementResult{l, true};
    };

    t["LayerColor"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        return finishLayer(r, ctx, engine::LayerColor::create(), e);
    };

    t["LayerGradient"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::LayerGradient* g = engine::LayerGradient::create();
        return finishLayer(r, ctx, g, e, [g](const XMLAttribute& a) {
            if (named(a, "startColor")) {
                g->setStartColor(getColor3B(a.Value()));
            } else if (named(a, "endColor")) {
                g->setEndColor(getColor3B(a.Value()));
            } else if (named(a, "vectorX")) {
                // The gradient vector has one setter for both components, so each attribute reads
                // the current vector and replaces only its own part. vectorX="1" followed by
                // vectorY="0.5" gives (1, y) and then (1, 0.5), and the reverse order ends at the
                // same vector.
                g->setVector(engine::Vec2(a.FloatValue(), g->getVector().y));
            } else if (named(a, "vectorY")) {
                g->setVector(engine::Vec2(g->getVector().x, a.FloatValue()));
            } else {
                return false;
            }
            return true;
        });
    };

    t["Menu"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        return finishLayer(r, ctx, engine::Menu::create(), e);
    };

    t["Label"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::Label* l = createLabel(e);
        // When no label can be made there is nothing to attach and the result holds a null object,
        // so the element's children are left without a context from it.
        if (!l) return CCEElementResult{nullptr, true};
        // createLabel has already read these attributes from the element. The callback only claims
        // them, so that names such as width and height, which mean the label's own dimensions
        // here, are not applied a second time as node attributes. The list lives in
        // isLabelAttribute and must stay in step with what createLabel reads.
        return finish(r, ctx, l, e, [](const XMLAttribute& a) { return isLabelAttribute(a.Name()); });
    };

    t["LabelAtlas"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        const char* texture = e.Attribute("texture");
        // The texture is required and is checked before creation. The other values may be missing:
        // the text is then empty and the numbers read as 0.
        if (!texture) return CCEElementResult{nullptr, true};
        engine::LabelAtlas* l =
            engine::LabelAtlas::create(attr(e, "text"), texture, e.IntAttribute("charWidth"),
                                       e.IntAttribute("charHeight"), e.IntAttribute("firstChar"));
        if (!l) {
            engine::log("can't find sprite %s", texture);
            return CCEElementResult{nullptr, true};
        }
        // Claims the five attributes that were used up by create above; nothing is left to apply.
        // A new creation attribute has to be added to this list too, or it also reaches the node
        // handling.
        return finish(r, ctx, l, e, [](const XMLAttribute& a) {
            return named(a, "text") || named(a, "texture") || named(a, "charWidth") ||
                   named(a, "charHeight") || named(a, "firstChar");
        });
    };

    t["MenuItemImage"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::MenuItemImage* item = engine::MenuItemImage::create();
        // Each state has its own image attribute and is set independently, so a state without one
        // keeps what the item was created with. Images go through createSprite, so a state may
        // name a sheet frame or an image file.
        return finish(r, ctx, item, e, [item](const XMLAttribute& a) {
            if (named(a, "normalTexture"))
                item->setNormalImage(createSprite(a.Value()));
            else if (named(a, "selectedTexture"))
                item->setSelectedImage(createSprite(a.Value()));
            else if (named(a, "disabledTexture"))
                item->setDisabledImage(createSprite(a.Value()));
            else
                return false;
            return true;
        });
    };

    t["MenuItemFont"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::MenuItemFont* item = engine::MenuItemFont::create(attr(e, "text"));
        // these change the defaults of items made afterwards
        return finish(r, ctx, item, e, [](const XMLAttribute& a) {
            if (named(a, "fontName"))
                engine::MenuItemFont::setFontName(a.Value());
            else if (named(a, "fontSize"))
                engine::MenuItemFont::setFontSize(a.IntValue());
            else
                return named(a, "text");
            return true;
        });
    };

    t["MenuItemAtlasFont"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::MenuItemAtlasFont* item = engine::MenuItemAtlasFont::create(
            attr(e, "text"), attr(e, "texture"), e.IntAttribute("charWidth"), e.IntAttribute("charHeight"),
            static_cast<char>(e.IntAttribute("firstChar")));
        if (!item) return CCEElementResult{nullptr, true};
        return finish(r, ctx, item, e, [](const XMLAttribute& a) {
            return named(a, "text") || named(a, "texture") || named(a, "charWidth") ||
                   named(a, "charHeight") || named(a, "firstChar");
        });
    };

    t["MenuItemLabel"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::Label* l = createLabel(e);
        if (!l) return CCEElementResult{nullptr, true};
        // The label is built from the element, then wrapped. Position, tag and the other node
        // attributes go to the menu item rather than to the label inside it, and the item is what
        // the children see as their context.
        engine::MenuItemLabel* item = engine::MenuItemLabel::create(l);
        return finish(r, ctx, item, e, [](const XMLAttribute& a) { return isLabelAttribute(a.Name()); });
    };

    t["MenuItemToggle"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::MenuItemToggle* toggle = engine::MenuItemToggle::createWithCallback(nullptr);
        for (const XMLElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
            const char* n = c->Name();
            // Only these four item kinds become states of the toggle, in document order. Any other
            // child, a nested MenuItemToggle included, is skipped here and is not built later
            // either, because child parsing is switched off below.
            if (!is(n, "MenuItemImage") && !is(n, "MenuItemFont") && !is(n, "MenuItemAtlasFont") &&
                !is(n, "MenuItemLabel"))
                continue;
            // The child is parsed with a null context, so it has no parent to be attached to and
            // the toggle takes it through addSubItem instead. The cast also drops a null result,
            // for example from a MenuItemLabel whose label could not be made.
            if (auto* item = dynamic_cast<engine::MenuItem*>(r.parse(nullptr, c))) toggle->addSubItem(item);
        }
        CCEElementResult res = finish(r, ctx, toggle, e);
        // The children were built in the loop above. Leaving the flag on would let the reader
        // build them again, this time as ordinary children of the toggle.
        res.parseChildren = false;
        return res;
    };

    t["Particles"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::ParticleSystem* p = createParticles(e);
        // Gathers the two gravity attributes, since the setter takes a whole vector. It starts
        // apart from the gravity of the chosen particle type, so giving one component replaces
        // both. gravityX="10" then gravityY="-50" ends at (10, -50). The callback refers to this
        // local and must not outlive the call to finish.
        engine::Vec2 gravity;
        return finish(r, ctx, p, e, [p, &gravity](const XMLAttribute& a) {
            const char* n = a.Name();
            // Claimed without being applied, so neither name reaches setProperty or the node
            // attributes.
            if (is(n, "mode") || is(n, "texture")) return true;
            if (is(n, "gravityX") || is(n, "gravityY")) {
                (is(n, "gravityX") ? gravity.x : gravity.y) = a.FloatValue();
                p->setGravity(gravity);
                return true;
            }
            if (is(n, "startColor") || is(n, "startColorVar") || is(n, "endColor") || is(n, "endColorVar")) {
                // read like draw colours; any other text is transparent black
                engine::Color4F c = getColor4F(a.Value(), engine::Color4F(0, 0, 0, 0));
                if (is(n, "startColor")) p->setStartColor(c);
                if (is(n, "startColorVar")) p->setStartColorVar(c);
                if (is(n, "endColor")) p->setEndColor(c);
                if (is(n, "endColorVar")) p->setEndColorVar(c);
                return true;
            }
            // Everything else is offered to the particle system as a number. Its return value
            // decides the rest: on false the attribute goes on to the node handling, which is how
            // position or tag reach a particle system.
            return p->setProperty(n, a.FloatValue());
        });
    };

    t["ParallaxNode"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        return finish(r, ctx, engine::ParallaxNode::create(), e);
    };

    t["ClippingNode"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::ClippingNode* c = engine::ClippingNode::create();
        return finish(r, ctx, c, e, [c](const XMLAttribute& a) {
            if (named(a, "alphaThreshold"))
                c->setAlphaThreshold(a.FloatValue());
            else if (named(a, "inverted"))
                c->setInverted(a.BoolValue());
            else
                return false;
            return true;
        });
    };

    t["ClippingStencil"] = [](CCEReader&, engine::Ref* ctx, const XMLElement&) {
        auto* clip = dynamic_cast<engine::ClippingNode*>(ctx);
        // Outside a clipping node the element is transparent: the context is handed on unchanged,
        // so the children are built as if they stood directly in the parent.
        if (!clip) return CCEElementResult{ctx, true};
        engine::Node* stencil = engine::Node::create();
        // The stencil is set on the clipping node and not added as a child. As it becomes the
        // context, whatever is nested in this element shapes the mask, while siblings of the
        // element are clipped content. The element's own attributes are not read.
        clip->setStencil(stencil);
        return CCEElementResult{stencil, true};
    };

    t["DrawNode"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::log("parseDrawNode");
        engine::DrawNode* d = engine::DrawNode::create();
        d->setLineWidth(2);
        // alpha is claimed without being applied. Transparency comes from the colour of each
        // drawing element, where "#80FF0000" gives red with an alpha of 128/255.
        return finish(r, ctx, d, e, [](const XMLAttribute& a) { return named(a, "alpha"); });
    };

    t["DrawLine"] = [](CCEReader&, engine::Ref* ctx, const XMLElement& e) {
        // The drawing elements create no object: they draw into the context at once, in document
        // order, and return that same context. Under anything but a draw node they draw nothing.
        if (auto* d = drawNodeOf(ctx))
            d->drawLine(point(e, "fromX", "fromY"), point(e, "toX", "toY"), drawColor(e));
        return CCEElementResult{ctx, true};
    };
    t["DrawRect"] = [](CCEReader&, engine::Ref* ctx, const XMLElement& e) {
        if (auto* d = drawNodeOf(ctx))
            d->drawRect(point(e, "fromX", "fromY"), point(e, "toX", "toY"), drawColor(e));
        return CCEElementResult{ctx, true};
    };
    t["DrawCircle"] = [](CCEReader&, engine::Ref* ctx, const XMLElement& e) {
        if (auto* d = drawNodeOf(ctx))
            d->drawCircle(point(e, "positionX", "positionY"), e.FloatAttribute("radius"),
                          e.FloatAttribute("angle"), e.IntAttribute("segments"),
                          e.BoolAttribute("linceToCenter"), e.FloatAttribute("scaleX"),
                          e.FloatAttribute("scaleY"), drawColor(e));
        return CCEElementResult{ctx, true};
    };
    t["DrawSegment"] = [](CCEReader&, engine::Ref* ctx, const XMLElement& e) {
        if (auto* d = drawNodeOf(ctx))
            d->drawSegment(point(e, "fromX", "fromY"), point(e, "toX", "toY"), e.FloatAttribute("radius"),
                           drawColor(e));
        return CCEElementResult{ctx, true};
    };
    t["DrawDot"] = [](CCEReader&, engine::Ref* ctx, const XMLElement& e) {
        if (auto* d = drawNodeOf(ctx))
            d->drawDot(point(e, "positionX", "positionY"), e.FloatAttribute("radius"), drawColor(e));
        return CCEElementResult{ctx, true};
    };
    t["DrawPoint"] = [](CCEReader&, engine::Ref* ctx, const XMLElement& e) {
        if (auto* d = drawNodeOf(ctx))
            d->drawPoint(point(e, "positionX", "positionY"), e.FloatAttribute("pointSize"), drawColor(e));
        return CCEElementResult{ctx, true};
    };

    t["ProgressTimer"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        engine::ProgressTimer* p = engine::ProgressTimer::create(nullptr);
        return finish(r, ctx, p, e, [p](const XMLAttribute& a) {
            const char* n = a.Name();
            if (is(n, "midpointX")) {
                // Midpoint and change rate are handled like the gradient vector: one component is
                // replaced and the other is read back, so the attributes may come in either order.
                p->setMidpoint(engine::Vec2(a.FloatValue(), p->getMidpoint().y));
            } else if (is(n, "midpointY")) {
                p->setMidpoint(engine::Vec2(p->getMidpoint().x, a.FloatValue()));
            } else if (is(n, "barChangeRateX")) {
                p->setBarChangeRate(engine::Vec2(a.FloatValue(), p->getBarChangeRate().y));
            } else if (is(n, "barChangeRateY")) {
                p->setBarChangeRate(engine::Vec2(p->getBarChangeRate().x, a.FloatValue()));
            } else if (is(n, "type")) {
                // Any text other than these two leaves the type as it was created.
                if (is(a.Value(), "Radial")) p->setType(engine::ProgressTimer::Type::RADIAL);
                if (is(a.Value(), "Bar")) p->setType(engine::ProgressTimer::Type::BAR);
            } else if (is(n, "percentage")) {
                // Read as a whole number, so "37.5" gives 37.
                p->setPercentage(static_cast<float>(a.IntValue()));
            } else if (is(n, "reverseDirection")) {
                p->setReverseDirection(a.BoolValue());
            } else {
                return false;
            }
            return true;
        });
    };

    t["Scene"] = [](CCEReader& r, engine::Ref* ctx, const XMLElement& e) {
        // the design resolution first, so the scene takes the window size it gives
        if (e.BoolAttribute("resolutionPolicyEnable")) {
            engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
                static_cast<float>(e.IntAttribute("designWidth")),
                static_cast<float>(e.IntAttribute("designHeight")),
                policyOf(e.Attribute("resolutionPolicy")));
        }
        const CCEReader::PhysicsSceneHooks& hooks = CCEReader::getPhysicsSceneHooks();
        engine::Scene* scene = nullptr;
        // A registered createScene hook takes the place of the engine's own physics scene. If
        // either way yields null, the next step falls back to a plain scene, so scene is set from
        // there on unless plain creation fails as well.
        if (e.BoolAttribute("physicsWorld"))
            scene = hooks.createScene ? hooks.createScene() : engine::Scene::createWithPhysics();
        if (!scene) scene = engine::Scene::create();
        if (hooks.setDebugDrawMask) {
            const char* debug = e.Attribute("physicsDebug");
            // The masks are bits: shapes 1, joints 2, contacts 4, and "All" is 1 + 2 + 4 = 7.
            // "None" is a real value that clears the mask, whereas a missing or unknown text gives
            // -1 and leaves the hook uncalled.
            int mask = is(debug, "None")      ? 0
                       : is(debug, "Shape")   ? 1
                       : is(debug, "Joint")   ? 2
                       : is(debug, "Contact") ? 4
                       : is(debug, "All")     ? 7
                                              : -1;
            if (mask >= 0) hooks.setDebugDrawMask(scene, mask);
        }
        // Only the attributes are applied. A scene is a root, so it is not passed to addChildNode
        // even when there is a context.
        r.parseNodeAttributes(ctx, scene, e);
        return CCEElementResult{scene, true};
    };
}

}  // namespace cce

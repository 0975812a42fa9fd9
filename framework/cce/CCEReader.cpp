/*
 * Turns an XML layout into engine objects by walking its elements recursively and handing each to
 * a builder found by element name in a process-wide table. The object a builder returns becomes
 * the context of the child elements, which is how nodes below find their parent. read() wraps
 * load(), which fetches the text and calls parse(); builders for nested files go back into load()
 * on the same reader or read() on a new one, bounded by global counters. What the builders
 * register collects in the reader, which the finished root keeps alive so that its clean-up node
 * can run the enter and exit handlers.
 */
#include "framework/cce/CCEReader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ParallaxNode.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCELayoutElements.h"
#include "framework/cce/CCELayoutGrammar.h"
#include "framework/cce/StringUtil.h"

namespace cce {

namespace {
std::string g_fontName = "arial";
// Nesting of file loads in progress, over all readers, and the files loaded under the outermost.
int g_loadDepth = 0;
int g_nestedFiles = 0;

// A function-local static is built on first use, so a factory can be set during static
// initialisation of another source file without depending on initialisation order. physicsHooks()
// and elementTable() work the same way.
std::function<CCEAnimationManagerBase*()>& animationManagerFactory() {
    static std::function<CCEAnimationManagerBase*()> f;
    return f;
}

CCEReader::PhysicsSceneHooks& physicsHooks() {
    static CCEReader::PhysicsSceneHooks hooks;
    return hooks;
}

using ElementTable = std::unordered_map<std::string, CCEElementBuilder>;

ElementTable& elementTable() {
    static ElementTable* table = [] {
        auto* t = new ElementTable();  // lives for the whole process
        // The reserved elements go last because they fill in only the names that no earlier call
        // has added.
        addDocumentElements(*t);
        addNodeElements(*t);
        addWidgetElements(*t);
        addPhysicsElements(*t);
        addReservedElements(*t);
        return t;
    }();
    return *table;
}

// getList() returns a reference, so an unknown name needs an object that outlives the call.
const std::vector<std::string> kNoList;
}  // namespace

// ---------------------------------------------------------------- reader

CCEReader::CCEReader() {
    // Without a factory, or when it returns null, the reader simply has no animation manager. The
    // RefPtr must take its own reference before the creation reference is dropped below, or the
    // new object would be destroyed at once.
    if (animationManagerFactory()) m_animationManager = animationManagerFactory()();
    if (m_animationManager) m_animationManager->release();  // the factory's creation reference
}

CCEReader* CCEReader::create() {
    auto* r = new CCEReader();
    r->autorelease();
    return r;
}

CCEReader::~CCEReader() {
    for (auto& [name, nodes] : m_componentNodes)
        for (DeclaredNode& d : nodes)
            if (d.held) d.node->release();
    m_componentNodes.clear();
}

engine::Ref* CCEReader::load(engine::Ref* context, const std::string& file) {
    // The depth is 0 for the outermost file, so depths 0 to 15 load and a file met at depth 16 is
    // refused. This also ends a layout that includes itself.
    if (g_loadDepth >= kMaxNestingDepth) {
        engine::log("layout %s nested deeper than %d files, not loaded", file.c_str(), kMaxNestingDepth);
        return nullptr;
    }
    // Only an outermost load resets the count, so all readers working below it share one budget.
    if (g_loadDepth == 0) g_nestedFiles = 0;
    // Every nested attempt that passes the depth check counts, even if the file then turns out to
    // be missing. The 1024th nested file still loads and the 1025th does not.
    if (g_loadDepth > 0 && ++g_nestedFiles > kMaxNestedFiles) {
        engine::log("layout %s not loaded: more than %d nested files", file.c_str(), kMaxNestedFiles);
        return nullptr;
    }
    std::string text = engine::FileUtils::getInstance()->getStringFromFile(file);
    if (text.empty()) return nullptr;
    // Whitespace is preserved so that text content, such as the items of a "List", keeps its
    // leading and trailing spaces.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.Parse(text.data(), text.size());
    ++m_filesLoaded;
    // Only the first top-level element is built; a declaration or comment before it is skipped.
    const tinyxml2::XMLElement* first = doc.FirstChildElement();
    if (!first) return nullptr;
    // The destructor lowers the depth on every way out, after the return expression has run. The
    // depth therefore covers exactly the parsing, during which nested loads happen.
    struct Depth {
        Depth() { ++g_loadDepth; }
        ~Depth() { --g_loadDepth; }
    } depth;
    return parse(context, first);
}

engine::Ref* CCEReader::read(engine::Ref* context, const std::string& file) {
    m_file = file;
    engine::Ref* root = load(context, file);
    auto* node = dynamic_cast<engine::Node*>(root);
    // A null or non-node root cannot carry a clean-up node or user object, so nothing ties the
    // reader's lifetime to it.
    if (!node) return root;
    // the root holds this reader; a reference back would keep both alive
    for (auto& [name, nodes] : m_componentNodes) {
        for (DeclaredNode& d : nodes) {
            // A "Component" directly under the root makes the reader retain the root. The entry
            // stays listed for getComponentNodes() and only the reference goes. The loops run to
            // the end because the root may be declared under several class names.
            if (d.node == node && d.held) {
                d.held = false;
                node->release();
            }
        }
    }
    node->addChild(CleanUpNode::create(this));
    node->setUserObject(this);
    return root;
}

engine::Ref* CCEReader::parse(engine::Ref* context, const tinyxml2::XMLElement* element) {
    if (!element) return context;
    // This default stands for a name that is not in the table: the element builds nothing and its
    // children are parsed as if they stood directly in the enclosing context.
    CCEElementResult result{context, true};
    const ElementTable& table = elementTable();
    auto it = table.find(element->Name());
    if (it != table.end() && it->second) result = it->second(*this, context, *element);
    if (result.parseChildren) {
        // Siblings all receive the same context, and what each child returns is dropped, so a
        // child reaches its parent only if its builder attaches it.
        for (const tinyxml2::XMLElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement())
            parse(result.context, c);
    }
    return result.context;
}

engine::Ref* CCEReader::getRef(const std::string& name) const {
    if (name.empty()) return nullptr;
    auto it = m_namedObjects.find(name);
    return it == m_namedObjects.end() ? nullptr : it->second.get();
}

engine::Ref* CCEReader::getRefByTag(int tag) const {
    auto it = m_tagObjects.find(tag);
    return it == m_tagObjects.end() ? nullptr : it->second.get();
}

engine::Node* CCEReader::getNode(const std::string& name) const {
    return get<engine::Node>(name);
}
engine::Sprite* CCEReader::getSprite(const std::string& name) const {
    return get<engine::Sprite>(name);
}
engine::ui::Widget* CCEReader::getWidget(const std::string& name) const {
    return get<engine::ui::Widget>(name);
}
engine::Label* CCEReader::getLabel(const std::string& name) const {
    return get<engine::Label>(name);
}

// "Include" and "IncludeNode" load through the same reader, so their names share this map with the
// outer file. A "CCEReader" element gets a reader of its own, with separate names and tags.
void CCEReader::registerName(const std::string& name, engine::Ref* object) {
    m_namedObjects[name] = object;
}

void CCEReader::registerTag(int tag, engine::Ref* object) {
    m_tagObjects[tag] = object;
}

// A missing key reads as false, and so do values such as "True" or "1".
bool CCEReader::getPropertyBoolean(const std::string& key) const {
    auto it = m_properties.find(key);
    return it != m_properties.end() && (it->second == "true" || it->second == "yes");
}

std::string CCEReader::getProperty(const std::string& key) const {
    auto it = m_properties.find(key);
    return it == m_properties.end() ? std::string() : it->second;
}

const std::vector<std::string>& CCEReader::getList(const std::string& name) const {
    auto it = m_lists.find(name);
    return it == m_lists.end() ? kNoList : it->second;
}

void CCEReader::addComponentNode(const std::string& className, engine::Node* node) {
    if (className.empty() || !node) return;
    auto it = m_componentNodes.find(className);
    if (it == m_componentNodes.end()) {
        it = m_componentNodes.emplace(className, std::vector<DeclaredNode>()).first;
        // The map has no order of its own, so a class name is recorded here, once, when it is
        // first declared.
        m_componentOrder.push_back(className);
    }
    // The list stores raw pointers; this reference keeps the node valid until the destructor
    // releases it, even if the node leaves the tree.
    node->retain();
    it->second.push_back({node, true});
}

// The pointers are borrowed, and a node declared twice under the same class name appears twice.
std::vector<engine::Node*> CCEReader::getComponentNodes(const std::string& className) const {
    std::vector<engine::Node*> out;
    auto it = m_componentNodes.find(className);
    if (it != m_componentNodes.end())
        for (const DeclaredNode& d : it->second) out.push_back(d.node);
    return out;
}

void CCEReader::addEventHandler(CCEEventHandlerBase* handler) {
    if (handler) m_eventHandlers.emplace_back(handler);
}

void CCEReader::runEventHandlers(const std::string& event) {
    // A handler may drop the last outside reference to this reader, for example by removing the
    // layout, so the reader holds itself until the loop ends.
    engine::RefPtr<CCEReader> keep(this);
    // Iterating over a copy keeps the loop valid if an action adds handlers; those first run at
    // the next event. The copied references also keep each handler alive while it runs.
    std::vector<engine::RefPtr<CCEEventHandlerBase>> handlers = m_eventHandlers;
    for (auto& h : handlers)
        if (h->getEventName() == event) h->handleActions();
}

void CCEReader::addChildNode(engine::Ref* context, engine::Node* node, const tinyxml2::XMLElement& element) {
    auto* parent = dynamic_cast<engine::Node*>(context);
    if (!parent || !node) return;
    if (auto* parallax = dynamic_cast<engine::ParallaxNode*>(parent)) {
        // Each new child is placed above the earlier ones: with two children present, the next
        // gets z 3.
        int z = static_cast<int>(parallax->getChildrenCount()) + 1;
        engine::Vec2 ratio(element.FloatAttribute("xRatio"), element.FloatAttribute("yRatio"));
        parallax->addChild(node, z, ratio, node->getPosition());
        return;
    }
    if (auto* timer = dynamic_cast<engine::ProgressTimer*>(parent)) {
        // A node that is not a sprite falls through and becomes a plain child of the timer.
        if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
            timer->setSprite(sprite);
            return;
        }
    }
    parent->addChild(node);
}

// Attributes are applied one at a time in document order, so where two of them set the same thing,
// such as "color" with alpha and "opacity", the later one wins.
void CCEReader::parseNodeAttribute(engine::Ref* context, engine::Node* node, const tinyxml2::XMLAttribute& a,
                                   const tinyxml2::XMLElement& e) {
    if (!node) return;
    const char* name = a.Name();
    if (!std::strcmp(name, "tag")) {
        node->setTag(a.IntValue());
        registerTag(a.IntValue(), node);
    } else if (!std::strcmp(name, "name")) {
        node->setName(a.Value());
        registerName(a.Value(), node);
    } else if (!std::strcmp(name, "visible")) {
        node->setVisible(a.BoolValue());
    } else if (!std::strcmp(name, "zorder")) {
        node->setLocalZOrder(a.IntValue());
    } else if (!std::strcmp(name, "scaleX")) {
        node->setScaleX(a.FloatValue());
    } else if (!std::strcmp(name, "scaleY")) {
        node->setScaleY(a.FloatValue());
    } else if (!std::strcmp(name, "rotation")) {
        node->setRotation(a.FloatValue());
    } else if (!std::strcmp(name, "positionX")) {
        node->setPositionX(getPositionXValue(context, e, a.FloatValue()));
    } else if (!std::strcmp(name, "positionY")) {
        node->setPositionY(getPositionYValue(context, e, a.FloatValue()));
    } else if (!std::strcmp(name, "opacity")) {
        // the integer part, modulo 256 (no undefined conversion for huge or odd values)
        double m = std::fmod(std::trunc(static_cast<double>(a.FloatValue())), 256.0);
        // Only NaN differs from itself; it comes from a NaN value or from fmod of an infinity, and
        // becomes 0.
        if (!(m == m)) m = 0;
        // fmod keeps the sign of its first argument, so -1 stays -1 here and becomes 255, while
        // 300 has already become 44. The result is from 0 to 255 and fits the cast.
        if (m < 0) m += 256;
        node->setOpacity(static_cast<uint8_t>(m));
    } else if (!std::strcmp(name, "anchorPointX")) {
        // The other coordinate is read back and kept, so the two anchor attributes can come in
        // either order.
        node->setAnchorPoint(engine::Vec2(a.FloatValue(), node->getAnchorPoint().y));
    } else if (!std::strcmp(name, "anchorPointY")) {
        node->setAnchorPoint(engine::Vec2(node->getAnchorPoint().x, a.FloatValue()));
    } else if (!std::strcmp(name, "color")) {
        engine::Color3B c;
        uint8_t alpha = 255;
        if (parseColor3B(a.Value(), &c, &alpha)) {
            node->setColor(c);
            // Only a nine-character value touches the opacity; a shorter colour leaves the node's
            // current opacity alone.
            if (std::strlen(a.Value()) == 9) node->setOpacity(alpha);
        } else {
            node->setColor(engine::Color3B::WHITE);
        }
    } else if (!std::strcmp(name, "width")) {
        float v = a.FloatValue();
        // Zero, negative and non-numeric values leave the size as it is. The height is carried
        // over, so "width" and "height" do not disturb each other.
        if (v > 0)
            node->setContentSize(engine::Size(getSizeWidth(context, e, v), node->getContentSize().height));
    } else if (!std::strcmp(name, "height")) {
        float v = a.FloatValue();
        if (v > 0)
            node->setContentSize(engine::Size(node->getContentSize().width, getSizeHeight(context, e, v)));
    }
}

void CCEReader::parseNodeAttributes(engine::Ref* context, engine::Node* node, const tinyxml2::XMLElement& e,
                                    const std::function<bool(const tinyxml2::XMLAttribute&)>& own) {
    // `own` sees each attribute first, and returning true keeps it from the common handling.
    for (const tinyxml2::XMLAttribute* a = e.FirstAttribute(); a; a = a->Next())
        if (!own || !own(*a)) parseNodeAttribute(context, node, *a, e);
}

// On a node that is not a layer, the three layer attributes also reach parseNodeAttribute, which
// ignores them.
void CCEReader::parseLayerAttribute(engine::Ref* context, engine::Node* node, const tinyxml2::XMLAttribute& a,
                                    const tinyxml2::XMLElement& e) {
    auto* layer = dynamic_cast<engine::Layer*>(node);
    const char* name = a.Name();
    if (layer && !std::strcmp(name, "touchEnabled")) {
        layer->setTouchEnabled(a.BoolValue());
    } else if (layer && !std::strcmp(name, "keyboardEnabled")) {
        layer->setKeyboardEnabled(a.BoolValue());
    } else if (layer && !std::strcmp(name, "accelerometerEnabled")) {
        layer->setAccelerometerEnabled(a.BoolValue());
    } else {
        parseNodeAttribute(context, node, a, e);
    }
}

const std::string& CCEReader::getFontName() {
    return g_fontName;
}

void CCEReader::setFontName(const std::string& name) {
    g_fontName = name;
}

void CCEReader::registerElement(const std::string& name, CCEElementBuilder builder) {
    // Calling elementTable() fills in the built-in builders first, so a registration replaces them
    // however early it happens.
    elementTable()[name] = std::move(builder);
}

// Reserved names count as known even while only their placeholder is in the table.
bool CCEReader::isElementKnown(const std::string& name) {
    return elementTable().count(name) > 0;
}

void CCEReader::setPhysicsSceneHooks(PhysicsSceneHooks hooks) {
    physicsHooks() = std::move(hooks);
}

const CCEReader::PhysicsSceneHooks& CCEReader::getPhysicsSceneHooks() {
    return physicsHooks();
}

void CCEReader::setAnimationManagerFactory(std::function<CCEAnimationManagerBase*()> factory) {
    // Readers that already exist keep the manager they were constructed with.
    animationManagerFactory() = std::move(factory);
}

// ---------------------------------------------------------------- clean-up node

CleanUpNode* CleanUpNode::create(CCEReader* reader) {
    auto* n = new CleanUpNode();
    n->init();
    n->m_reader = reader;
    n->autorelease();
    return n;
}

void CleanUpNode::onEnter() {
    // The base class runs first here and last in onExit(), so in both cases the handlers run while
    // this node is still entered.
    engine::Node::onEnter();
    if (m_reader) m_reader->runEventHandlers("onEnter");
}

void CleanUpNode::onExit() {
    if (m_reader) m_reader->runEventHandlers("onExit");
    engine::Node::onExit();
}

// ---------------------------------------------------------------- document-level elements

namespace {
engine::Node* asNode(engine::Ref* r) {
    return dynamic_cast<engine::Node*>(r);
}

std::string attr(const tinyxml2::XMLElement& e, const char* name) {
    const char* v = e.Attribute(name);
    return v ? v : "";
}
}  // namespace

void addDocumentElements(std::unordered_map<std::string, CCEElementBuilder>& t) {
    t["Component"] = [](CCEReader& r, engine::Ref* ctx, const tinyxml2::XMLElement& e) {
        engine::Node* node = asNode(ctx);
        const char* name = e.Attribute("name");
        // The component is declared on the enclosing node; the element creates no object, and its
        // children get a null context.
        if (node && name && *name) r.addComponentNode(name, node);
        return CCEElementResult{nullptr, true};
    };
    t["Property"] = [](CCEReader& r, engine::Ref* ctx, const tinyxml2::XMLElement& e) {
        r.m_properties[attr(e, "key")] = attr(e, "value");
        return CCEElementResult{ctx, true};
    };
    t["List"] = [](CCEReader& r, engine::Ref* ctx, const tinyxml2::XMLElement& e) {
        std::vector<std::string> items;
        for (const tinyxml2::XMLElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
            const char* text = c->GetText();
            // An item without text is stored as an empty string, so the later items keep their
            // positions.
            items.emplace_back(text ? text : "");
        }
        r.m_lists[attr(e, "name")] = std::move(items);
        return CCEElementResult{ctx, true};
    };
    t["Resource"] = [](CCEReader&, engine::Ref* ctx, const tinyxml2::XMLElement& e) {
        std::string name = attr(e, "name"), path = attr(e, "path");
        if (!name.empty() && !path.empty()) CCEDirector::getInstance()->loadResource(name, path);
        return CCEElementResult{ctx, true};
    };
    t["Path"] = [](CCEReader&, engine::Ref* ctx, const tinyxml2::XMLElement& e) {
        std::string value = attr(e, "value");
        // A value such as "res;res/hd" is handed over as two paths. An empty value leaves the
        // search paths untouched.
        if (!value.empty())
            engine::FileUtils::getInstance()->setSearchPaths(StringUtil::splitString(value, ";"));
        return CCEElementResult{ctx, true};
    };
    t["CCEReader"] = [](CCEReader& r, engine::Ref* ctx, const tinyxml2::XMLElement& e) {
        const char* src = e.Attribute("src");
        if (!src) return CCEElementResult{nullptr, true};
        CCEReader* nested = CCEReader::create();
        // The parent reader keeps the nested one, so it stays reachable through getChildReaders()
        // even when its root is null or not a node.
        r.m_childReaders.emplace_back(nested);
        // The nested root is built without a context and attached below, once this element's
        // attributes have been applied to it.
        engine::Ref* root = nested->read(nullptr, src);
        if (!root) return CCEElementResult{nullptr, true};
        if (engine::Node* node = asNode(root)) {
            // These come after the nested file's own root attributes and override them. A "name"
            // or "tag" here registers the nested root with the outer reader, so outer code can
            // find it.
            r.parseNodeAttributes(ctx, node, e);
            r.addChildNode(ctx, node, e);
        }
        return CCEElementResult{root, true};
    };
    t["Include"] = [](CCEReader& r, engine::Ref* ctx, const tinyxml2::XMLElement& e) {
        const char* src = e.Attribute("src");
        if (!src) return CCEElementResult{nullptr, true};
        // The file's elements are built straight into the enclosing context, without a wrapper
        // node. Children of the "Include" element get the included root as context, or null if the
        // load failed.
        return CCEElementResult{r.load(ctx, src), true};
    };
    t["IncludeNode"] = [](CCEReader& r, engine::Ref* ctx, const tinyxml2::XMLElement& e) {
        engine::Node* node = engine::Node::create();
        r.parseNodeAttributes(ctx, node, e,
                              [](const tinyxml2::XMLAttribute& a) { return !std::strcmp(a.Name(), "src"); });
        const char* src = e.Attribute("src");
        if (engine::Node* parent = asNode(ctx); src && parent) {
            // The wrapper takes the parent's size before loading, so the included elements already
            // see it. This replaces any "width" or "height" set by the attributes above.
            node->setContentSize(parent->getContentSize());
            r.load(node, src);
        }
        // The wrapper is attached even without a "src" or after a failed load, and it, not the
        // loaded root, is the context of the element's children.
        r.addChildNode(ctx, node, e);
        return CCEElementResult{node, true};
    };
}

void addReservedElements(std::unordered_map<std::string, CCEElementBuilder>& t) {
    // Elements whose builders come with other parts of the framework (widgets, physics, animations,
    // events): until one is registered they build nothing and their children get no context.
    static const char* const names[] = {
        // nothing ever
        "MenuItemSprite", "UI", "Armature",
        // widgets
        "Layout", "Button", "ScrollView", "ListView", "PageView", "WebView", "TextField", "TextBMFont",
        "TextAtlas", "LoadingBar", "Slider", "ImageView", "CheckBox", "RichText", "RichTextElement", "Text",
        // physics
        "PhysicsBody", "CircleShape", "BoxShape", "PolygonShape", "EdgeSegmentShape", "EdgeBoxShape",
        "EdgePolygonShape", "EdgeChainShape", "JointDistance", "JointFixed", "JointGear", "JointGroove",
        "JointLimit", "JointMotor", "JointPin", "JointRatchet", "JointRotaryLimit", "JointRotarySpring",
        "JointSpring",
        // animations
        "Animation", "Channel", "KeyFrame",
        // events
        "EventHandler", "KeyboardEvent", "Action", "ActionScene"};
    for (const char* n : names)
        if (!t.count(n))
            t[n] = [](CCEReader&, engine::Ref*, const tinyxml2::XMLElement&) { return CCEElementResult{}; };
}

}  // namespace cce

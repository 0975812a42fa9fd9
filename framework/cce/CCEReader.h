// The ".cce" layout reader: turns one XML layout into a tree of engine objects and keeps, for the
// code that uses the tree, the objects by name and by tag, the component declarations, properties,
// string lists, event handlers, nested readers and the layout's animations.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"

namespace tinyxml2 {
class XMLAttribute;
class XMLElement;
}  // namespace tinyxml2

namespace engine {
class Label;
class Scene;
class Sprite;
namespace ui {
class Widget;
}
}  // namespace engine

namespace cce {

class CCEReader;

// What an element builder gives back: the context of the element's children, and whether the
// reader parses those children (an element that builds its own children says no).
struct CCEElementResult {
    engine::Ref* context = nullptr;
    bool parseChildren = true;
};

// Builds one element with the context object of its enclosing element.
using CCEElementBuilder = std::function<CCEElementResult(CCEReader& reader, engine::Ref* context,
                                                         const tinyxml2::XMLElement& element)>;

// What the reader needs of a layout event handler ("EventHandler"): its event name and running
// its actions. The clean-up node runs the handlers of "onEnter" and "onExit".
class CCEEventHandlerBase : public engine::Ref {
  public:
    virtual const std::string& getEventName() const = 0;
    virtual void handleActions() = 0;
};

// What the reader needs of a layout's animation manager: starting the automatic animations once
// the controllers are attached.
class CCEAnimationManagerBase : public engine::Ref {
  public:
    virtual void playAutoAnimations() = 0;
};

class CCEReader : public engine::Ref {
  public:
    // Files nested deeper than this ("Include", "IncludeNode", "CCEReader") are not loaded.
    static constexpr int kMaxNestingDepth = 16;
    // At most this many nested files load under one outermost load.
    static constexpr int kMaxNestedFiles = 1024;

    static CCEReader* create();
    ~CCEReader() override;

    // Reads and parses the file (search paths apply); the root object, or null for a missing or
    // empty file or a document without an element.
    engine::Ref* load(engine::Ref* context, const std::string& file);
    // load, then a node root gets a clean-up node as its last child. The root keeps this reader
    // (as its user object and through the clean-up node) for as long as it lives.
    engine::Ref* read(engine::Ref* context, const std::string& file);
    // Builds the element and its children; returns the context of its children.
    engine::Ref* parse(engine::Ref* context, const tinyxml2::XMLElement* element);

    // Objects by name (exact) and tag; null for unknown names, the empty name and objects gone.
    engine::Ref* getRef(const std::string& name) const;
    engine::Ref* getRefByTag(int tag) const;
    // The named object when it is of that kind, else null.
    engine::Node* getNode(const std::string& name) const;
    engine::Sprite* getSprite(const std::string& name) const;
    engine::ui::Widget* getWidget(const std::string& name) const;
    engine::Label* getLabel(const std::string& name) const;
    template <class T>
    T* get(const std::string& name) const {
        return dynamic_cast<T*>(getRef(name));
    }
    // A later registration under the same name or tag replaces the earlier one.
    void registerName(const std::string& name, engine::Ref* object);
    void registerTag(int tag, engine::Ref* object);

    // True for "true" and "yes" exactly.
    bool getPropertyBoolean(const std::string& key) const;
    std::string getProperty(const std::string& key) const;
    const std::vector<std::string>& getList(const std::string& name) const;

    // Component declarations: class names in order of first declaration, and the nodes of each in
    // document order.
    void addComponentNode(const std::string& className, engine::Node* node);
    const std::vector<std::string>& getComponentNames() const { return m_componentOrder; }
    std::vector<engine::Node*> getComponentNodes(const std::string& className) const;

    void addEventHandler(CCEEventHandlerBase* handler);
    const std::vector<engine::RefPtr<CCEEventHandlerBase>>& getEventHandlers() const {
        return m_eventHandlers;
    }
    // Runs the handlers of the event, in list order.
    void runEventHandlers(const std::string& event);
    CCEAnimationManagerBase* getAnimationManager() const { return m_animationManager.get(); }
    const std::vector<engine::RefPtr<CCEReader>>& getChildReaders() const { return m_childReaders; }
    // Files this reader has read and parsed.
    int getFilesLoaded() const { return m_filesLoaded; }
    // The layout file read() loaded.
    const std::string& getFile() const { return m_file; }

    // Attaches a node built for an element to the context: unattached without a node context; into
    // a parallax node with the element's "xRatio"/"yRatio" and its position as offset; a sprite into
    // a progress timer as its sprite; otherwise as a plain child.
    void addChildNode(engine::Ref* context, engine::Node* node, const tinyxml2::XMLElement& element);
    // One common node attribute ("tag", "name", "visible", "zorder", "scaleX", "scaleY", "rotation",
    // "positionX", "positionY", "opacity", "anchorPointX", "anchorPointY", "color", "width",
    // "height"); other names are ignored.
    void parseNodeAttribute(engine::Ref* context, engine::Node* node, const tinyxml2::XMLAttribute& attribute,
                            const tinyxml2::XMLElement& element);
    // Every attribute of the element as a node attribute, except those `own` takes.
    void parseNodeAttributes(engine::Ref* context, engine::Node* node, const tinyxml2::XMLElement& element,
                             const std::function<bool(const tinyxml2::XMLAttribute&)>& own = nullptr);
    // "touchEnabled", "keyboardEnabled", "accelerometerEnabled" of layers; other names go to
    // parseNodeAttribute.
    void parseLayerAttribute(engine::Ref* context, engine::Node* layer,
                             const tinyxml2::XMLAttribute& attribute, const tinyxml2::XMLElement& element);
    // A widget's attributes: those `own` takes, then every other one as a common node attribute.
    void parseWidgetAttribute(engine::Ref* context, engine::ui::Widget* widget,
                              const tinyxml2::XMLElement& element,
                              const std::function<bool(const tinyxml2::XMLAttribute&)>& own);

    // The default font of labels ("arial").
    static const std::string& getFontName();
    static void setFontName(const std::string& name);

    // ---- extension points for the element sets of other parts of the framework
    // Replaces the builder of an element name (process-wide; at static initialisation or on the main
    // thread before layouts load).
    static void registerElement(const std::string& name, CCEElementBuilder builder);
    static bool isElementKnown(const std::string& name);
    // Scenes with a physics world ("Scene" with "physicsWorld"; by default the engine's physics
    // scene) and their debug drawing ("physicsDebug"; ignored without a hook).
    struct PhysicsSceneHooks {
        std::function<engine::Scene*()> createScene;
        // mask: 0 nothing, 1 shapes, 2 joints, 4 contacts (ORed)
        std::function<void(engine::Scene*, int mask)> setDebugDrawMask;
    };
    static void setPhysicsSceneHooks(PhysicsSceneHooks hooks);
    static const PhysicsSceneHooks& getPhysicsSceneHooks();
    // Makes each new reader's animation manager (a new object; the reader takes its creation reference).
    static void setAnimationManagerFactory(std::function<CCEAnimationManagerBase*()> factory);

    std::unordered_map<std::string, std::string> m_properties;
    std::unordered_map<std::string, std::vector<std::string>> m_lists;
    std::vector<engine::RefPtr<CCEReader>> m_childReaders;
    std::vector<engine::RefPtr<CCEEventHandlerBase>> m_eventHandlers;
    // Not owned: entries of deleted objects read as null.
    std::map<int, engine::WeakRef<engine::Ref>> m_tagObjects;
    std::map<std::string, engine::WeakRef<engine::Ref>> m_namedObjects;
    engine::RefPtr<CCEAnimationManagerBase> m_animationManager;

  private:
    CCEReader();
    struct DeclaredNode {
        engine::Node* node;
        bool held;  // the reader holds a reference (not on its own root, which holds the reader)
    };
    std::unordered_map<std::string, std::vector<DeclaredNode>> m_componentNodes;
    std::vector<std::string> m_componentOrder;
    int m_filesLoaded = 0;
    std::string m_file;
};

// Added as the last child of a read root: runs the layout's "onEnter" and "onExit" handlers when
// the root enters and leaves the running scene.
class CleanUpNode : public engine::Node {
  public:
    static CleanUpNode* create(CCEReader* reader);
    const char* kindName() const override { return "CleanUpNode"; }
    void onEnter() override;
    void onExit() override;
    CCEReader* getReader() const { return m_reader.get(); }

    engine::RefPtr<CCEReader> m_reader;

  private:
    CleanUpNode() = default;
};

}  // namespace cce

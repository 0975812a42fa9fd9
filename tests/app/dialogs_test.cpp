// The shared dialogs, end to end: layouts of tests/fixtures/dialogs opened over a running scene,
// texts shown, buttons and switches worked through injected touches, callbacks, closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BrowserController.h"
#include "app/ConfirmController.h"
#include "app/DialogText.h"
#include "app/MessageController.h"
#include "app/OptionController.h"
#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/WebView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "tests/framework/cce/LayoutTestSupport.h"

using engine::Node;
using engine::Ref;

namespace {

class DialogTest : public LayoutTest {
  protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // images of the dialogs in the private folder, layouts from the fixtures
        engine::FileUtils::getInstance()->setSearchPaths(
            {dir_, std::string(GH_SOURCE_DIR) + "/tests/fixtures/dialogs/"});
        writePng("button.png", 120, 48);
        writePng("bar.png", 400, 20);
        writePng("ball.png", 20, 20);
        writePng("box.png", 40, 40);
        writePng("cross.png", 40, 40);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        testsupport::stepFrames(1);
        screen_ = Node::create();
        screen_->setName("screen");
        scene_->addChild(screen_);
    }

    static engine::Label* label(Node* root, const std::string& name) {
        return dynamic_cast<engine::Label*>(find(root, name));
    }
    static Node* find(Node* root, const std::string& name) {
        Node* found = nullptr;
        root->visit([&](Node* n) {
            if (!found && n->getName() == name) found = n;
        });
        return found;
    }
    template <class T>
    static T* widget(Node* root, const std::string& name) {
        return dynamic_cast<T*>(find(root, name));
    }
    // Taps a point of the node given in fractions of its size.
    static void tapAt(Node* node, float fx, float fy) {
        const engine::Size& s = node->getContentSize();
        engine::input::tap(node->convertToWorldSpace(engine::Vec2(s.width * fx, s.height * fy)));
    }

    engine::Scene* scene_ = nullptr;
    Node* screen_ = nullptr;
    // Callbacks of dialogs that outlive a failed test still run at tear-down.
    std::vector<Ref*> calls_;
};

// ---- message and tip

TEST_F(DialogTest, MessageCallbackRunsOnceHoweverTheDialogLeaves) {
    struct Case {
        const char* what;
        void (*leave)(Node* screen, Node* root);
    };
    const Case cases[] = {
        {"removed itself", [](Node*, Node* root) { root->removeFromParent(); }},
        {"parent removed first", [](Node* screen, Node*) { screen->removeFromParent(); }},
        {"parent's children cleared", [](Node* screen, Node*) { screen->removeAllChildren(); }},
        {"kept and added again",
         [](Node* screen, Node* root) {
             engine::RefPtr<Node> keep(root);
             root->removeFromParentAndCleanup(false);
             screen->addChild(root);
             root->removeFromParent();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* screen = Node::create();
        scene_->addChild(screen);
        int calls = 0;
        Ref* got = nullptr;
        Node* root = MessageController::show(screen, "text", [&](Ref* r) {
            ++calls;
            got = r;
            // the dialog is still a whole node while its callback runs
            auto* n = dynamic_cast<Node*>(r);
            ASSERT_NE(n, nullptr);
            EXPECT_NE(label(n, "msg"), nullptr);
        });
        ASSERT_NE(root, nullptr);
        c.leave(screen, root);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, static_cast<Ref*>(root));
        screen->removeFromParent();
        testsupport::stepFrames(1);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(DialogTest, MessageCallbackMayOpenTheNextDialogOverTheSameParent) {
    Node* second = nullptr;
    Node* first = MessageController::show(screen_, "first",
                                          [&](Ref*) { second = MessageController::show(screen_, "second"); });
    ASSERT_NE(first, nullptr);
    first->removeFromParent();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getParent(), screen_);
    EXPECT_EQ(label(second, "msg")->getString(), "second");
}

TEST_F(DialogTest, TheDialogKeepsItsOwnCopyOfTheText) {
    // opened over a node that is not on the scene yet: the text is shown when it enters
    engine::RefPtr<Node> later(Node::create());
    Node* root = nullptr;
    {
        std::string text = "a text that goes away before the dialog is shown";
        root = MessageController::show(later.get(), text);
        text.assign(text.size(), 'x');
    }
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(label(root, "msg")->getString(), "placeholder");
    scene_->addChild(later.get());
    EXPECT_EQ(label(root, "msg")->getString(), "a text that goes away before the dialog is shown");
}

TEST_F(DialogTest, UserDataThatIsNotADialogTextLeavesTheLabel) {
    std::string foreign = "not a dialog text";
    Node* root = cce::CCEDirector::addNode(screen_, "layout/message.cce", &foreign);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(DialogText::of(root), nullptr);
    EXPECT_EQ(label(root, "msg")->getString(), "placeholder");
    Node* none = cce::CCEDirector::addNode(screen_, "layout/message.cce", nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(label(none, "msg")->getString(), "placeholder");
}

TEST_F(DialogTest, AMissingLayoutOpensNothing) {
    engine::FileUtils::getInstance()->setSearchPaths({dir_});
    engine::LogCapture log;
    int calls = 0;
    EXPECT_EQ(MessageController::show(screen_, "x", [&](Ref*) { ++calls; }), nullptr);
    EXPECT_EQ(ConfirmController::confirm(screen_, "x", [&](Ref*) { ++calls; }), nullptr);
    EXPECT_TRUE(log.hasLine("can't find cce file layout/confirm.cce "));
    EXPECT_EQ(screen_->getChildrenCount(), 0u);
    EXPECT_EQ(calls, 0);
}

// ---- registration

TEST(DialogRegistry, TheFourControllersAreCreatedByName) {
    for (const char* name :
         {"MessageController", "ConfirmController", "OptionController", "BrowserController"}) {
        SCOPED_TRACE(name);
        CCEComponent* c = CCEComponent::createObject(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetClassInfo()->m_className, name);
        EXPECT_NE(dynamic_cast<cce::CCEController*>(c), nullptr);
        c->release();
    }
}

}  // namespace

// The shared dialogs, end to end: layouts of tests/fixtures/dialogs opened over a running scene,
// texts shown, buttons and switches worked through injected touches, callbacks, closing.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
        // Dialogs are opened below this node and not directly below the scene, so a test can count
        // its children or remove it as a whole.
        screen_ = Node::create();
        screen_->setName("screen");
        scene_->addChild(screen_);
    }

    // Null when the name is missing and also when the node is of another type.
    static engine::Label* label(Node* root, const std::string& name) {
        return dynamic_cast<engine::Label*>(find(root, name));
    }
    // The visit has no way to stop early, so the first match is kept and later nodes of the same
    // name are ignored.
    static Node* find(Node* root, const std::string& name) {
        Node* found = nullptr;
        root->visit([&](Node* n) {
            if (!found && n->getName() == name) found = n;
        });
        return found;
    }
    // As with label, null covers both a missing name and a wrong type, so tests check the pointer
    // before they use it.
    template <class T>
    static T* widget(Node* root, const std::string& name) {
        return dynamic_cast<T*>(find(root, name));
    }
    // Taps a point of the node given in fractions of its size.
    static void tapAt(Node* node, float fx, float fy) {
        // Touches are injected in world coordinates, so the point is worked out in the node's own
        // space and then converted. On a node of 400 by 20, the fractions 0.25 and 0.5 give the
        // local point (100, 10).
        const engine::Size& s = node->getContentSize();
        engine::input::tap(node->convertToWorldSpace(engine::Vec2(s.width * fx, s.height * fy)));
    }

    engine::Scene* scene_ = nullptr;
    Node* screen_ = nullptr;
    // Callbacks of dialogs that outlive a failed test still run at tear-down.
    std::vector<Ref*> calls_;
};

// ---- message and tip

TEST_F(DialogTest, MessageShowsItsTextAndCallsBackOnceWhenTouchedAway) {
    engine::LogCapture log;
    Node* root = MessageController::show(screen_, "网络连接失败", [this](Ref* r) { calls_.push_back(r); });
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), screen_);
    EXPECT_TRUE(log.hasLine("show message 网络连接失败"));
    ASSERT_NE(label(root, "msg"), nullptr);
    EXPECT_EQ(label(root, "msg")->getString(), "网络连接失败");
    // Opening the box must not call back; that belongs to its closing.
    EXPECT_TRUE(calls_.empty());

    // Watches the node without keeping it alive, so null below means that the dialog was really
    // destroyed and not just taken off its parent.
    engine::WeakRef<Node> weak(root);
    tapAt(root, 0.5f, 0.5f);  // the layout closes the box on a touch
    testsupport::stepFrames(1);
    EXPECT_EQ(weak.get(), nullptr);
    ASSERT_EQ(calls_.size(), 1u);
    // Only the pointer values are compared: the node is already destroyed here and must not be
    // used.
    EXPECT_EQ(calls_[0], static_cast<Ref*>(root));
    testsupport::stepFrames(2);
    EXPECT_EQ(calls_.size(), 1u);
}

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
             // Holds the dialog while it has no parent. This one leaves its parent twice, and the
             // callback must still run once in all.
             engine::RefPtr<Node> keep(root);
             root->removeFromParentAndCleanup(false);
             screen->addChild(root);
             root->removeFromParent();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new parent, since some of them remove or empty it.
        Node* screen = Node::create();
        scene_->addChild(screen);
        int calls = 0;
        Ref* got = nullptr;
        Node* root = MessageController::show(screen, "text", [&](Ref* r) {
            ++calls;
            got = r;
            // the dialog is still a whole node while its callback runs
            auto* n = dynamic_cast<Node*>(r);
            // Inside the lambda a failed assertion leaves the lambda only, and the test goes on.
            ASSERT_NE(n, nullptr);
            EXPECT_NE(label(n, "msg"), nullptr);
        });
        ASSERT_NE(root, nullptr);
        c.leave(screen, root);
        // No frame has been stepped since the dialog left, so the callback ran within the removal
        // itself.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got, static_cast<Ref*>(root));
        screen->removeFromParent();
        testsupport::stepFrames(1);
        // The frame finishes off the removed nodes, and that must not call back a second time.
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(DialogTest, MessageThatClosesAsItOpensStillCallsBack) {
    // this folder comes first on the search path
    mkdir((dir_ + "layout").c_str(), 0700);
    // This message layout removes itself as soon as it enters, so the whole life of the dialog
    // lies inside the call to show.
    write("layout/message.cce", R"(<Layer name="gone"><Component name="MessageController"/>
        <EventHandler event="onEnter" action="removeSelf"/><Label name="msg" text=""/></Layer>)");
    Node* root = MessageController::show(screen_, "at once", [this](Ref* r) { calls_.push_back(r); });
    ASSERT_NE(root, nullptr);
    // show still returns the node although it has already left its parent; null is kept for a
    // layout that couldn't be opened.
    EXPECT_EQ(root->getParent(), nullptr);
    // The callback ran before show returned. If it were attached only after the node had been
    // added, this closing would be missed.
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0], static_cast<Ref*>(root));
}

TEST_F(DialogTest, MessageCallbackMayOpenTheNextDialogOverTheSameParent) {
    Node* second = nullptr;
    // The callback runs while the first dialog is being taken off screen_ and adds a child to that
    // same parent, so the removal has to stand a change to the children under way.
    Node* first = MessageController::show(screen_, "first",
                                          [&](Ref*) { second = MessageController::show(screen_, "second"); });
    ASSERT_NE(first, nullptr);
    first->removeFromParent();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getParent(), screen_);
    EXPECT_EQ(label(second, "msg")->getString(), "second");
}

TEST_F(DialogTest, MessageWithoutCallbackJustCloses) {
    Node* root = MessageController::show(screen_, "plain");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(label(root, "msg")->getString(), "plain");
    tapAt(root, 0.5f, 0.5f);
    testsupport::stepFrames(1);
    // No callback was given, so closing must not try to call an empty function; the box just
    // leaves its parent.
    EXPECT_EQ(screen_->getChildrenCount(), 0u);
}

TEST_F(DialogTest, TipShowsItsTextAndGoesAwayAsItsLayoutSays) {
    engine::LogCapture log;
    Node* root = MessageController::tip(screen_, "分享成功");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.hasLine("show tip 分享成功"));
    auto* text = widget<engine::ui::Text>(root, "msg");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "分享成功");
    engine::WeakRef<Node> weak(root);
    // The lifetime comes from the layout's 1.5 s: after 60 frames of 1/60 s the tip is still
    // there, and after 100 frames, about 1.67 s, it is gone.
    testsupport::stepFrames(60, 1.0f / 60);  // 1 s
    EXPECT_NE(weak.get(), nullptr);
    testsupport::stepFrames(40, 1.0f / 60);  // past 1.5 s
    EXPECT_EQ(weak.get(), nullptr);
}

TEST_F(DialogTest, TipWithAnEmptyTextShowsNothing) {
    // An empty text is no error: the tip opens as usual and its label is empty.
    Node* root = MessageController::tip(screen_, "");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(widget<engine::ui::Text>(root, "msg")->getString(), "");
}

TEST_F(DialogTest, TheDialogKeepsItsOwnCopyOfTheText) {
    // opened over a node that is not on the scene yet: the text is shown when it enters
    engine::RefPtr<Node> later(Node::create());
    Node* root = nullptr;
    {
        std::string text = "a text that goes away before the dialog is shown";
        root = MessageController::show(later.get(), text);
        // Overwrites the characters before the string itself goes out of scope. A dialog that held
        // on to the caller's text would show a row of x.
        text.assign(text.size(), 'x');
    }
    ASSERT_NE(root, nullptr);
    // Until the dialog enters a scene, the label still has the text from the layout; the message
    // is put in on entering.
    EXPECT_EQ(label(root, "msg")->getString(), "placeholder");
    scene_->addChild(later.get());
    EXPECT_EQ(label(root, "msg")->getString(), "a text that goes away before the dialog is shown");
}

TEST_F(DialogTest, UserDataThatIsNotADialogTextLeavesTheLabel) {
    std::string foreign = "not a dialog text";
    // A string is passed where the controller looks for a DialogText. It has to be recognised as
    // something else and not read as a dialog text, so the layout's own text stays.
    Node* root = cce::CCEDirector::addNode(screen_, "layout/message.cce", &foreign);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(DialogText::of(root), nullptr);
    EXPECT_EQ(label(root, "msg")->getString(), "placeholder");
    // No user data at all has the same effect as foreign data.
    Node* none = cce::CCEDirector::addNode(screen_, "layout/message.cce", nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(label(none, "msg")->getString(), "placeholder");
}

TEST_F(DialogTest, AMissingLayoutOpensNothing) {
    // Leaves just the private folder, which holds the images but no layouts, so both dialogs fail
    // to load.
    engine::FileUtils::getInstance()->setSearchPaths({dir_});
    engine::LogCapture log;
    int calls = 0;
    EXPECT_EQ(MessageController::show(screen_, "x", [&](Ref*) { ++calls; }), nullptr);
    EXPECT_EQ(ConfirmController::confirm(screen_, "x", [&](Ref*) { ++calls; }), nullptr);
    EXPECT_TRUE(log.hasLine("can't find cce file layout/confirm.cce "));
    EXPECT_EQ(screen_->getChildrenCount(), 0u);
    // A dialog that never opened can't close, so its callback is dropped without a call; callers
    // learn of the failure from the null result.
    EXPECT_EQ(calls, 0);
}

// ---- confirm

TEST_F(DialogTest, ConfirmOkClosesTheDialogThenCallsBackWithTheButton) {
    std::vector<Ref*> calls;
    bool goneWhenCalled = false;
    Node* root = ConfirmController::confirm(screen_, "确定退出吗?", [&](Ref* r) {
        calls.push_back(r);
        // Measured inside the callback, since a count taken after the tap would be zero whichever
        // came first, the closing or the call.
        goneWhenCalled = screen_->getChildrenCount() == 0;
    });
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(label(root, "msg")->getString(), "确定退出吗?");
    auto* ok = widget<engine::ui::Button>(root, "ok");
    ASSERT_NE(ok, nullptr);
    engine::WeakRef<Node> weak(root);
    ASSERT_TRUE(engine::input::tapNode(ok));
    ASSERT_EQ(calls.size(), 1u);
    // The sender is the button that was pressed, not the dialog's root as with a message.
    EXPECT_EQ(calls[0], static_cast<Ref*>(ok));
    EXPECT_TRUE(goneWhenCalled);
    testsupport::stepFrames(1);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(DialogTest, ConfirmButtonsRunTheirOwnCallbacks) {
    struct Case {
        const char* button;
        bool setOk, setCancel;
        int okCalls, cancelCalls;
    };
    const Case cases[] = {
        {"ok", true, true, 1, 0},      {"cancel", true, true, 0, 1}, {"ok", false, true, 0, 0},
        {"cancel", true, false, 0, 0}, {"ok", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.setOk ? " ok set" : "") + (c.setCancel ? " cancel set" : ""));
        int okCalls = 0, cancelCalls = 0;
        Ref* sender = nullptr;
        // confirm takes a single callback, for the ok button. The layout is opened directly so
        // that the two callbacks can be set or left empty independently.
        Node* root = DialogText::addNode(screen_, "layout/confirm.cce", "question");
        ASSERT_NE(root, nullptr);
        auto* dialog = dynamic_cast<ConfirmController*>(root->getComponent("ConfirmController"));
        ASSERT_NE(dialog, nullptr);
        // A callback that isn't set stays empty, and pressing its button must then close the
        // dialog without calling anything. The other button's callback must not run in its place.
        if (c.setOk)
            dialog->okCallback = [&](Ref* r) {
                ++okCalls;
                sender = r;
            };
        if (c.setCancel)
            dialog->cancelCallback = [&](Ref* r) {
                ++cancelCalls;
                sender = r;
            };
        Node* button = find(root, c.button);
        ASSERT_TRUE(engine::input::tapNode(button));
        EXPECT_EQ(okCalls, c.okCalls);
        EXPECT_EQ(cancelCalls, c.cancelCalls);
        // Without a call the sender is still null, so it is compared only where a callback was
        // due.
        if (c.okCalls + c.cancelCalls) {
            EXPECT_EQ(sender, static_cast<Ref*>(button));
        }
        EXPECT_EQ(screen_->getChildrenCount(), 0u);  // either button closes the dialog
    }
}

TEST_F(DialogTest, ConfirmCallbackMayReplaceTheScene) {
    engine::Scene* next = nullptr;
    // The scene is replaced while the button's touch is still being handled, so whatever runs
    // after the callback can't count on the old scene staying current.
    ConfirmController::confirm(screen_, "leave?", [&](Ref*) {
        next = engine::Scene::create();
        engine::Director::getInstance()->replaceScene(next);
    });
    ASSERT_TRUE(engine::input::clickNamed("ok"));
    // The change of scene takes effect on a frame, not within the callback.
    testsupport::stepFrames(2);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), next);
}

// ---- options

TEST_F(DialogTest, OptionSlidersFollowAndSetTheVolumes) {
    cce::CCEDirector* director = cce::CCEDirector::getInstance();
    // Set before the dialog opens, because the sliders take their positions from the volumes then.
    // The two values differ, so sliders that were swapped would show.
    director->setMusicVolume(30);
    director->setEffectsVolume(70);
    engine::LogCapture log;
    Node* root = cce::CCEDirector::addNode(screen_, "layout/option.cce", nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log.hasLine("OptionController onenter "));
    auto* music = widget<engine::ui::Slider>(root, "music_value");
    auto* effect = widget<engine::ui::Slider>(root, "effect_value");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(music->getPercent(), 30);
    EXPECT_EQ(effect->getPercent(), 70);

    // A tap at a quarter of the width sets 25 per cent. The director's effects volume follows at
    // once and the music volume keeps its 30, so each slider works on its own setting.
    tapAt(effect, 0.25f, 0.5f);
    EXPECT_EQ(effect->getPercent(), 25);
    EXPECT_EQ(director->getEffectsVolume(), 25);
    EXPECT_EQ(director->getMusicVolume(), 30);
    tapAt(music, 0.9f, 0.5f);
    EXPECT_EQ(music->getPercent(), 90);
    EXPECT_EQ(director->getMusicVolume(), 90);
    EXPECT_EQ(director->getEffectsVolume(), 25);

    auto* controller = dynamic_cast<OptionController*>(root->getComponent("OptionController"));
    ASSERT_NE(controller, nullptr);
    // The controller's members have to point to the very widgets that bear their names in the
    // layout.
    EXPECT_EQ(controller->music_value.get(), music);
    EXPECT_EQ(controller->effect_value.get(), effect);
}

TEST_F(DialogTest, OptionCheckBoxesAreTheSettingsOfTheirNames) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    Node* root = cce::CCEDirector::addNode(screen_, "layout/option.cce", nullptr);
    ASSERT_NE(root, nullptr);
    auto* musicOn = widget<engine::ui::CheckBox>(root, "music_on");
    auto* shakeOn = widget<engine::ui::CheckBox>(root, "shake_on");
    ASSERT_NE(musicOn, nullptr);
    ASSERT_NE(shakeOn, nullptr);
    // nothing stored: the layout's states, and nothing written
    EXPECT_TRUE(musicOn->isSelected());
    EXPECT_FALSE(shakeOn->isSelected());
    // hasKey tells a setting that was never stored from one stored as false, which getBoolForKey
    // with a default can't do.
    EXPECT_FALSE(settings->hasKey("music_on"));
    EXPECT_FALSE(settings->hasKey("shake_on"));
    EXPECT_FALSE(settings->hasKey("caption"));

    ASSERT_TRUE(engine::input::tapNode(musicOn));
    EXPECT_FALSE(musicOn->isSelected());
    ASSERT_TRUE(settings->hasKey("music_on"));
    // The default is the opposite of the value expected, so a missing key would fail here; the
    // same holds for the two reads below.
    EXPECT_FALSE(settings->getBoolForKey("music_on", true));
    ASSERT_TRUE(engine::input::tapNode(shakeOn));
    EXPECT_TRUE(settings->getBoolForKey("shake_on", false));
    ASSERT_TRUE(engine::input::tapNode(musicOn));
    EXPECT_TRUE(settings->getBoolForKey("music_on", false));
}

TEST_F(DialogTest, OptionCheckBoxesShowTheStoredSwitches) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // Both values are the opposite of the layout's own states, music on and shake off, so what the
    // boxes show must come from the settings.
    settings->setBoolForKey("music_on", false);
    settings->setBoolForKey("shake_on", true);
    Node* root = cce::CCEDirector::addNode(screen_, "layout/option.cce", nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(widget<engine::ui::CheckBox>(root, "music_on")->isSelected());
    EXPECT_TRUE(widget<engine::ui::CheckBox>(root, "shake_on")->isSelected());
}

// ---- browser

class BrowserTest : public DialogTest {
  protected:
    // Opens the browser layout and points the members at its widgets. They are valid only while
    // this dialog lives, and a failed opening leaves them as they were.
    Node* open(const std::string& address) {
        Node* root = DialogText::addNode(screen_, "layout/browser.cce", address);
        if (root) {
            web_ = widget<engine::ui::WebView>(root, "webView");
            // The name is spelt as in the layout; the lookup is by exact name, so a change here
            // needs the same change there.
            back_ = widget<engine::ui::Button>(root, "retrunBtn");
            forward_ = widget<engine::ui::Button>(root, "forwardBtn");
            refresh_ = widget<engine::ui::Button>(root, "refreshBtn");
        }
        return root;
    }
    engine::ui::WebView* web_ = nullptr;
    engine::ui::Button *back_ = nullptr, *forward_ = nullptr, *refresh_ = nullptr;
};

TEST_F(BrowserTest, LoadsTheAddressWithBackDisabledUntilALinkIsFollowed) {
    engine::LogCapture log;
    Node* root = open("http://127.0.0.1:8080/notice/1");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(web_, nullptr);
    ASSERT_NE(back_, nullptr);
    ASSERT_NE(forward_, nullptr);
    EXPECT_TRUE(log.contains("webview load url http://127.0.0.1:8080/notice/1 "));
    EXPECT_EQ(web_->getURL(), "http://127.0.0.1:8080/notice/1");
    EXPECT_FALSE(back_->isEnabled());
    EXPECT_FALSE(forward_->isEnabled());
    testsupport::stepFrames(2);
    // The first page has finished by now, but there is nothing before it, so back stays disabled.
    EXPECT_FALSE(back_->isEnabled());

    web_->loadURL("http://127.0.0.1:8080/notice/2");  // a link on the page
    EXPECT_FALSE(back_->isEnabled());                 // until the page has finished
    testsupport::stepFrames(2);
    EXPECT_TRUE(back_->isEnabled());
    EXPECT_FALSE(forward_->isEnabled());

    ASSERT_TRUE(engine::input::tapNode(back_));
    EXPECT_EQ(web_->getURL(), "http://127.0.0.1:8080/notice/1");
    testsupport::stepFrames(2);
    EXPECT_FALSE(back_->isEnabled());
    // Going back keeps the second page ahead in the history, which is what enables forward.
    EXPECT_TRUE(forward_->isEnabled());
    // a disabled button takes no touch
    EXPECT_TRUE(engine::input::tapNode(back_));
    // tapNode returns true even for the disabled button, so the unchanged address is what shows
    // that the tap had no effect.
    EXPECT_EQ(web_->getURL(), "http://127.0.0.1:8080/notice/1");

    ASSERT_TRUE(engine::input::tapNode(forward_));
    EXPECT_EQ(web_->getURL(), "http://127.0.0.1:8080/notice/2");
    testsupport::stepFrames(2);
    EXPECT_TRUE(back_->isEnabled());
    EXPECT_FALSE(forward_->isEnabled());
}

TEST_F(BrowserTest, RefreshReloadsThePageShown) {
    Node* root = open("https://127.0.0.1/page");
    ASSERT_NE(root, nullptr);
    testsupport::stepFrames(2);
    int starts = 0;
    // Set after the first page has loaded, so the counter sees the refresh alone. Returning true
    // lets the load go on.
    web_->setOnShouldStartLoading([&](engine::ui::WebView*, const std::string& url) {
        EXPECT_EQ(url, "https://127.0.0.1/page");
        ++starts;
        return true;
    });
    ASSERT_TRUE(engine::input::tapNode(refresh_));
    EXPECT_EQ(starts, 1);
    // A reload starts the same page again without adding a second entry, so it doesn't give back
    // anything to return to.
    EXPECT_EQ(web_->getHistory().size(), 1u);
}

TEST_F(BrowserTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"http://127.0.0.1/a", true},  {"https://127.0.0.1/a", true},  {"HTTPS://127.0.0.1/a", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"", false},
        {"httpx://127.0.0.1", false},  {"/rest/page", false},          {" http://127.0.0.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(BrowserController::isWebAddress(c.address), c.opened);
        Node* root = open(c.address);
        ASSERT_NE(root, nullptr);
        // A refused address still opens the dialog, but nothing is loaded, so the web view's
        // address stays empty.
        EXPECT_EQ(web_->getURL(), c.opened ? c.address : "");
        EXPECT_FALSE(back_->isEnabled());
        root->removeFromParent();
    }
}

TEST_F(BrowserTest, AReturnToTheSceneKeepsThePagesOpened) {
    Node* root = open("http://127.0.0.1/1");
    ASSERT_NE(root, nullptr);
    web_->loadURL("http://127.0.0.1/2");
    testsupport::stepFrames(2);
    // Holds the dialog while it has no parent; without it the node could be destroyed between the
    // removal and the second addChild.
    engine::RefPtr<Node> keep(root);
    root->removeFromParentAndCleanup(false);
    screen_->addChild(root);
    // Entering the scene a second time must not load the address the dialog was opened with, or
    // the page reached since would be replaced.
    EXPECT_EQ(web_->getURL(), "http://127.0.0.1/2");
    EXPECT_EQ(web_->getHistory().size(), 2u);
    EXPECT_TRUE(back_->isEnabled());
}

// ---- registration

TEST(DialogRegistry, TheFourControllersAreCreatedByName) {
    // Layouts name their controllers as text, as in Component name="MessageController", so each
    // class has to be registered under exactly this name.
    for (const char* name :
         {"MessageController", "ConfirmController", "OptionController", "BrowserController"}) {
        SCOPED_TRACE(name);
        CCEComponent* c = CCEComponent::createObject(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetClassInfo()->m_className, name);
        EXPECT_NE(dynamic_cast<cce::CCEController*>(c), nullptr);
        // The object was created by name outside any node, so the test gives up its reference
        // itself.
        c->release();
    }
}

}  // namespace

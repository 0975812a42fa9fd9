/*
 * Fills a list with tappable rows, text phrases or animated expressions, and turns the first
 * accepted tap into a message that goes out twice: as a "chat" notification and through the send
 * function kept on the controller. Entering wires the two tabs, starts with phrases and builds the
 * list; a tab tap changes the mode and rebuilds it. The tag on a row's button is the sole link
 * between the row and the message content. After that tap the panel hides, drops further taps and
 * removes itself.
 */
#include "modules/holdem/DZPKChatController.h"

#include <string>

#include "app/CCEManager.h"
#include "app/CacheGif.h"
#include "engine/Actions.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/holdem/DZPKHelpers.h"

CCE_IMPLEMENT_CLASS(DZPKChatController)

namespace {

// The "chat" notification's object.
class ChatNotice : public engine::Ref {
  public:
    explicit ChatNotice(const ChatMessage& m) : message(m) {}
    // Held by value, so an observer that retains the notice can still read it after btnClick's
    // local message is gone.
    ChatMessage message;
};

engine::ui::Button* invisibleButton(float w, float h, int tag) {
    engine::ui::Button* button = engine::ui::Button::create("block_chat_bg1.png");
    // With content adaption on, the button would take its texture's size and ignore the w by h set
    // below.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(engine::Size(w, h));
    button->setOpacity(0);
    button->setTag(tag);
    return button;
}

}  // namespace

// Does nothing when the panel has no chat component; a second call replaces the earlier function.
void DZPKChatController::Chat(engine::Node* panel, ChatSendFunction send) {
    if (!panel) return;
    if (auto* c = dynamic_cast<DZPKChatController*>(panel->getComponent("DZPKChatController")))
        c->m_send = std::move(send);
}

void DZPKChatController::onEnter() {
    cce::CCEController::onEnter();
    if (!m_reader) return;
    // Measured before the first refreshListView, because the width of every row and the positions
    // in it derive from m_listWidth.
    if (auto* list = m_reader->get<engine::ui::ListView>("listView")) {
        list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
        m_listWidth = list->getContentSize().width;
        m_listHeight = list->getContentSize().height;
    }
    auto tab = [this](const char* name, int mode) {
        auto* w = m_reader->getWidget(name);
        if (!w) return;
        w->addClickEventListener([this, mode](engine::Ref*) {
            // Set before the refresh, which picks its branch by m_mode.
            m_mode = mode;
            if (engine::Node* p = m_reader->getNode("chatSoundPointer")) p->setVisible(mode == 0);
            if (engine::Node* p = m_reader->getNode("chatExpPointer")) p->setVisible(mode == 1);
            refreshListView();
        });
    };
    tab("chatSoundTab", 0);
    tab("chatExpTab", 1);
    m_mode = 0;
    if (engine::Node* p = m_reader->getNode("chatSoundPointer")) p->setVisible(true);
    if (engine::Node* p = m_reader->getNode("chatExpPointer")) p->setVisible(false);
    refreshListView();
    if (engine::Node* bg = m_reader->getNode("chatBg"))
        cce::CCEDirector::getInstance()->enableDialogMode(bg, engine::Rect(), true);
}

void DZPKChatController::refreshListView() {
    auto* list = m_reader ? m_reader->get<engine::ui::ListView>("listView") : nullptr;
    if (!list) return;
    // Each rebuild starts from an empty list; otherwise a tab change would append its rows to the
    // old ones.
    list->removeAllItems();
    const float w = m_listWidth;
    int rows = 0;
    float rowHeight = 0;
    if (m_mode == 0) {
        const std::vector<std::string>& phrases = CCEManager::getInstance()->chatMessages;
        rowHeight = 80;
        for (size_t i = 0; i < phrases.size(); ++i) {
            auto* row = engine::ui::Widget::create();
            row->setContentSize(engine::Size(w, rowHeight));
            // The label starts at x 5 and is w - 5 wide, so it ends at the row's right edge.
            // Centred at y 40 with height 76, it covers 2 to 78 of the 80.
            engine::Label* label = engine::Label::createWithSystemFont(
                phrases[i], cce::CCEReader::getFontName(), 25, engine::Size(w - 5, 76),
                engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
            label->setAnchorPoint(engine::Vec2(0, 0.5f));
            label->setPosition(5, 40);
            row->addChild(label);
            engine::Sprite* line = spriteOf("block_chat_line.png");
            line->setAnchorPoint(engine::Vec2(0, 0));
            line->setPosition(0, 4);
            // Stretches the line to the row: a picture 100 wide in a list 300 wide gets scale 3.
            // The check avoids dividing by zero.
            if (line->getContentSize().width > 0) line->setScaleX(w / line->getContentSize().width);
            row->addChild(line);
            // Tags start at 1 because btnClick tells the two kinds apart by sign, and 0 has none.
            engine::ui::Button* button = invisibleButton(w, rowHeight, static_cast<int>(i) + 1);
            button->setPosition(engine::Vec2(w / 2, rowHeight / 2));
            button->addClickEventListener([this](engine::Ref* sender) { btnClick(sender); });
            row->addChild(button);
            list->pushBackCustomItem(row);
            ++rows;
        }
    } else {
        // Half the width makes the two cells of a row square: a list 300 wide gives cells of 150
        // by 150.
        rowHeight = w * 0.5f;
        for (int r = 0; r < 3; ++r) {
            auto* row = engine::ui::Widget::create();
            row->setContentSize(engine::Size(w, rowHeight));
            for (int j = 0; j < 2; ++j) {
                // Numbers the cells row by row: 1 and 2, then 3 and 4, then 5 and 6.
                int e = 2 * r + j + 1;
                std::string path = engine::FileUtils::getInstance()->fullPathForFilename(
                    "exp/exp" + std::to_string(e) + ".gif");
                engine::log("gif path %s", path.c_str());
                CacheGif* gif = path.empty() ? nullptr : CacheGif::create(path.c_str());
                // A missing picture leaves its cell blank, but the button below is still added, so
                // the expression can be chosen.
                if (!gif) {
                    engine::log("create gif failed");
                } else {
                    gif->setAnchorPoint(engine::Vec2(0.5f, 0));
                    gif->setPosition(0.25f * w + 0.5f * w * j, 0);
                    gif->setLocalZOrder(1000);
                    const engine::Size& s = gif->getContentSize();
                    // The axes scale separately, so any picture ends up 0.4 w square, 120 by 120
                    // in a list 300 wide.
                    if (s.width > 0 && s.height > 0) gif->setScale(0.4f * w / s.width, 0.4f * w / s.height);
                    row->addChild(gif);
                }
                engine::ui::Button* button = invisibleButton(0.5f * w, rowHeight, e);
                button->setPosition(engine::Vec2(0.25f * w * (2 * j + 1), rowHeight / 2));
                button->addClickEventListener([this](engine::Ref* sender) { btnClick(sender); });
                row->addChild(button);
            }
            list->pushBackCustomItem(row);
            ++rows;
        }
    }
    list->setInnerContainerSize(engine::Size(320, rows * rowHeight));
}

void DZPKChatController::btnClick(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    engine::Node* panel = getOwner();
    if (!button || !panel || m_chosen) return;
    // Set before anything is sent, so a second tap during the 0.1 seconds before removal sends
    // nothing.
    m_chosen = true;
    panel->setVisible(false);
    ChatMessage message;
    message.mode = m_mode;
    message.user = CCEManager::getInstance()->getUser()->id;
    message.spare = -1;
    // The sign carries the kind: phrase 3 is sent as 3, expression 3 as -3.
    message.content = m_mode == 1 ? -button->getTag() : button->getTag();
    engine::log("content index %d", message.content);
    auto* notice = new ChatNotice(message);
    engine::NotificationCenter::getInstance()->postNotification("chat", notice);
    // Gives up the reference from new; an observer that needs the notice longer must have retained
    // it by now.
    notice->release();
    if (auto* list = m_reader ? m_reader->get<engine::ui::ListView>("listView") : nullptr)
        list->setTouchEnabled(false);
    // The delay lets the panel and the tapped button outlive this callback, which is still running
    // inside the button.
    panel->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::RemoveSelf::create()));
    // The pointer refers to a local, so it is valid just for the duration of the call.
    if (m_send) m_send(&message);
}

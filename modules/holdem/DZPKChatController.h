// The hold'em chat panel ("layout/chat.cce"): phrases and expressions, handed back as a
// ChatMessage to the send function the table gives it.
#pragma once

#include <functional>

#include "framework/cce/CCEComponent.h"
#include "modules/holdem/DZPKProtocol.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

using dzpk::ChatMessage;
using ChatSendFunction = std::function<void(ChatMessage*)>;

class DZPKChatController : public cce::CCEController {
    CCE_DECLARE_CLASS(DZPKChatController)
  public:
    static void Chat(engine::Node* panel, ChatSendFunction send);
    void onEnter() override;
    void refreshListView();
    void btnClick(engine::Ref* sender);
    void onChating() {}

    ChatSendFunction m_send;
    int m_mode = 0;  // 0 phrases, 1 expressions
    float m_listWidth = 0, m_listHeight = 0;
    bool m_chosen = false;
};

// The room event queue and the platform's static entry points.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "modules/ddz_classes/protocol/Callback.h"
#include "modules/ddz_classes/protocol/EventManager.h"
#include "host/InProcessJavaSide.h"
#include "tests/modules/ddz_classes/protocol/RoomTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the queue that carries reports from the platform's threads to the main thread. Callback's
// static functions wrap a report in a GameEvent and put it in with EventManager::in; the main
// thread takes events with out and then owns them. Reports may also make tracking calls, which the
// in-process Java side records and calls() lists. The queue is one object for the whole process,
// so SetUp empties it before each test.
class RoomEventQueue : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        roomtest::drain();
        java_.install();
    }
    void TearDown() override {
        java_.uninstall();
        EngineTest::TearDown();
    }
    // The services the Java side was asked for, as "name argument".
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        // A record named "track" with the argument "trackCustomEndKVEvent connectRoom" becomes
        // "track trackCustomEndKVEvent connectRoom".
        for (const auto& c : java_.calls()) out.push_back(c.name + " " + c.argument);
        return out;
    }
    host::InProcessJavaSide java_{host::JavaSideConfig(), host::JavaRecord::Arguments};
};

}  // namespace

TEST_F(RoomEventQueue, OutOnEmptyGivesNull) {
    // Asked twice, because taking from the empty queue must return at once and leave it usable.
    EXPECT_EQ(EventManager::sharedEventManager()->out(), nullptr);
    EXPECT_EQ(EventManager::sharedEventManager()->out(), nullptr);
}

TEST_F(RoomEventQueue, KeepsTheOrderOfAProducerThreadWhileTheMainThreadTakes) {
    constexpr int kEvents = 3000;
    std::thread producer([] {
        for (int i = 0; i < kEvents; ++i) {
            // The number i travels in both kinds of event: 0 and 3 as room messages with i in
            // dubo, 1, 2 and 4 as game messages with i as text. One order must hold across the two
            // kinds.
            if (i % 3 == 0) {
                auto* m = new protocol::RMessageWrapper();
                m->set_messagetype(protocol::RMessageWrapper::RDuboResult);
                m->mutable_duboresult()->set_dubo(i);
                EventManager::sharedEventManager()->in(new GameEvent(m));
            } else {
                EventManager::sharedEventManager()->in(
                    new GameEvent(new GameMessage(ROOM_CONNECTED, std::to_string(i))));
            }
        }
    });
    std::vector<int> seen;
    while (static_cast<int>(seen.size()) < kEvents) {
        GameEvent* e = EventManager::sharedEventManager()->out();
        // Null means that the producer is behind, not that it has finished. The loop therefore
        // ends by count, and a lost event would keep it running.
        if (!e) {
            std::this_thread::yield();
            continue;
        }
        if (e->getGameEventType() == GameEvent::ROOM_MESSAGE) {
            // An event holds one of the two payloads; the getter of the other gives null. Readers
            // have to look at the type first.
            EXPECT_EQ(e->getGameMessage(), nullptr);
            seen.push_back(e->getRoomMessage()->duboresult().dubo());
        } else {
            EXPECT_EQ(e->getRoomMessage(), nullptr);
            seen.push_back(std::stoi(e->getGameMessage()->getMessageBody()));
        }
        // out hands the event over, so the taker deletes it.
        delete e;
    }
    // Joined before the checks, since destroying a thread object that is still joinable ends the
    // process.
    producer.join();
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(seen[i], i);
    // After 3000 events in order, an empty queue shows that none was put in twice.
    EXPECT_EQ(EventManager::sharedEventManager()->out(), nullptr);
}

TEST_F(RoomEventQueue, CallbacksPostTheirMessages) {
    // One report and what it must cause. post is a plain function pointer, which a lambda without
    // captures converts to. body is a std::string so that it can hold a zero byte, and tracked
    // lists the tracking calls in their exact order.
    struct Case {
        const char* name;
        void (*post)();
        EGameMessageType type;
        std::string body;
        std::vector<std::string> tracked;
    };
    // The bodies differ by report. A disconnect gives "true" or an empty body, the avatar bytes
    // keep their inner zero because the length is passed, and the text of a share success is
    // dropped. For the weixin login report the type "login" gives WEIXIN_LOGIN_SUCCESS, while
    // "share" and an empty type give WEIXIN_OTHER_SUCCESS.
    const std::vector<Case> cases = {
        {"room connected",
         [] { Callback::callRoomConnected("h", 1); },
         ROOM_CONNECTED,
         "",
         {"track trackCustomEndKVEvent connectRoom"}},
        {"room connect failed",
         [] { Callback::callRoomConnectFailed("h", 1); },
         ROOM_CONNECT_FAILED,
         "",
         {"track trackCustomKVEvent roomConnectFailed", "track trackCustomEndKVEvent connectRoom"}},
        {"room disconnected, flag set",
         [] { Callback::callRoomDisconnected(true); },
         ROOM_DISCONNECTED,
         "true",
         {}},
        {"room disconnected, flag clear",
         [] { Callback::callRoomDisconnected(false); },
         ROOM_DISCONNECTED,
         "",
         {}},
        {"master connected",
         [] { Callback::callMasterConnected(); },
         MASTER_CONNECTED,
         "",
         {"track trackCustomEndKVEvent connectMaster"}},
        {"master connect failed",
         [] { Callback::callMasterConnectFailed("h", 1); },
         MASTER_CONNECT_FAILED,
         "",
         {"track trackCustomKVEvent masterConnectFailed", "track trackCustomEndKVEvent login",
          "track trackCustomEndKVEvent connectMaster"}},
        {"master disconnected", [] { Callback::callMasterDisconnected(); }, MASTER_DISCONNECTED, "", {}},
        {"charge loading", [] { Callback::callRemoveChargeLoading(); }, REMOVE_CHARGE_LOADING, "", {}},
        {"avatar", [] { Callback::callAvatarChange("a\0b", 3); }, AVATAR_CHANGE, std::string("a\0b", 3), {}},
        {"weixin login",
         [] { Callback::callWeixinLoginSuccess("r", "login"); },
         WEIXIN_LOGIN_SUCCESS,
         "r",
         {}},
        {"weixin other",
         [] { Callback::callWeixinLoginSuccess("r", "share"); },
         WEIXIN_OTHER_SUCCESS,
         "r",
         {}},
        {"weixin empty type",
         [] { Callback::callWeixinLoginSuccess("r", ""); },
         WEIXIN_OTHER_SUCCESS,
         "r",
         {}},
        {"weixin return", [] { Callback::callWeixinLoginRetrun(); }, WEIXIN_LOGIN_RETURN, "", {}},
        {"weixin share", [] { Callback::callWeixinShareSuccess("x"); }, WEIXIN_SHARE_SUCCESS, "", {}},
        {"weixin pay", [] { Callback::callWeixinPaySuccess("p"); }, WEIXIN_PAY_SUCCESS, "p", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tracking calls of the case before would otherwise be compared with this one's list.
        java_.clearRecords();
        c.post();
        auto events = roomtest::drain();
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(events[0]->getGameEventType(), GameEvent::GAME_MESSAGE);
        EXPECT_EQ(events[0]->getGameMessage()->getMessageType(), c.type);
        EXPECT_EQ(events[0]->getGameMessage()->getMessageBody(), c.body);
        // No frame is stepped here: a report made on the main thread is tracked before the call
        // returns.
        EXPECT_EQ(calls(), c.tracked);
    }
    // These two reports post no event at all.
    Callback::callWeixinShareFault("x");
    Callback::callMasterDataRecv("x", 1);
    EXPECT_TRUE(roomtest::drain().empty());
}

TEST_F(RoomEventQueue, ReportsFromAnotherThreadReachTheBusOnTheMainThread) {
    std::thread platform([] { Callback::callRoomConnectFailed("h", 1); });
    // With the thread finished, its event is known to be queued, so no waiting is needed.
    platform.join();
    auto events = roomtest::drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->getGameMessage()->getMessageType(), ROOM_CONNECT_FAILED);
    // The event is there at once, but the tracking calls wait for the main thread. They come with
    // the next frame, so code on another thread must not count on them having been made.
    EXPECT_TRUE(calls().empty());
    testsupport::stepFrames(1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"track trackCustomKVEvent roomConnectFailed",
                                                 "track trackCustomEndKVEvent connectRoom"}));
}

TEST_F(RoomEventQueue, EventsOfASupersededConnectionAreDropped) {
    EventManager* queue = EventManager::sharedEventManager();
    // Starts a new connection's number and makes it the current one. Events stamped with an older
    // number are thrown away instead of being given out.
    const uint64_t first = queue->newGeneration();
    Callback::callRoomConnected("h", 1);  // of the first connection
    // No generation is set on this event, so it belongs to no connection and survives the change
    // below.
    auto* notice = new GameEvent(new GameMessage(REMOVE_CHARGE_LOADING));
    queue->in(notice);  // of no connection
    const uint64_t second = queue->newGeneration();
    EXPECT_GT(second, first);
    auto* late = new GameEvent(new GameMessage(ROOM_DISCONNECTED));
    // Stands for a report of the old connection that arrives after the new one began. It is
    // dropped although it was queued later.
    late->setGeneration(first);
    queue->in(late);
    Callback::callRoomConnectFailed("h", 1);  // of the second
    auto events = roomtest::drain();
    // Four events went in. The two with the first number are gone, and the notice and the second
    // connection's failure remain in their order.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->getGameMessage()->getMessageType(), REMOVE_CHARGE_LOADING);
    EXPECT_EQ(events[1]->getGameMessage()->getMessageType(), ROOM_CONNECT_FAILED);
    // The callback was given no number; its event carries the one current when it was posted.
    EXPECT_EQ(events[1]->getGeneration(), second);
}

TEST_F(RoomEventQueue, BuyAppleScoreAsksThePayService) {
    engine::LogCapture log;
    Platform::buyAppleScore(3, "A7", "text", 9);
    // The log line leaves out "A7". That value shows up in the pay call below, as "orderA7".
    EXPECT_TRUE(log.hasLine("buyAppleScore  3 text 9"));
    EXPECT_EQ(calls(), std::vector<std::string>{"pay pay orderA7"});
}

TEST_F(RoomEventQueue, PurgeOnlyLogs) {
    engine::LogCapture log;
    EventManager* before = EventManager::sharedEventManager();
    EventManager::purgeEventManager();
    EXPECT_TRUE(log.hasLine("Event Manager Destroy"));
    // The same pointer before and after: purging does not replace the shared manager, so pointers
    // held elsewhere stay usable.
    EXPECT_EQ(EventManager::sharedEventManager(), before);
}

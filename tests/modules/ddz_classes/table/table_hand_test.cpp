// A hand at the table: the landlord and the bottom cards, play with the classic rules, the
// settlement and the restart, wild-card readings, chat and reconnection.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/ui/ListView.h"
#include "host/InProcessJavaSide.h"
#include "host/TcpRoomSocket.h"
#include "modules/ddz_classes/BaseGameLayer.h"
#include "modules/ddz_classes/CardSprites.h"
#include "modules/ddz_classes/GameBarLayer.h"
#include "modules/ddz_classes/GameScene.h"
#include "modules/ddz_classes/LaiziGameLayer.h"
#include "modules/ddz_classes/NormalGameLayer.h"
#include "modules/ddz_classes/protocol/NetworkManager.h"
#include "tests/modules/ddz_classes/table/TableTestSupport.h"

using ddztest::feed;
using protocol::RMessageWrapper;

namespace {

using ddztest::named;
using ddztest::zoneOf;

// Builds the settings key under which the table counts the day's wins, from the word day and the
// year, month and day of local time. The settlement tests write and read the counter through this
// key, so its format has to match the one the table uses: a differing key would read back the
// default instead of the count.
std::string dayKey() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char key[64];
    strftime(key, sizeof key, "day_%Y_%m_%d", &local);
    return key;
}

class HandTest : public ddztest::RoomTableFixture {
  protected:
    void SetUp() override {
        RoomTableFixture::SetUp();
        zoneOf(17, 1);
        zoneOf(18, 2);
    }
    BaseGameLayer* table() const { return ddztest::runningTable(); }
    // A seated hand at seat 0 with the opponents at 1 (right) and 2 (left), dealt.
    BaseGameLayer* start(int zone, const std::vector<int>& dealt, const std::string& leftScore = "900") {
        DDZGameLauncher().invoke(std::to_string(zone) + " -1 " + peer_->address());
        EXPECT_TRUE(testsupport::stepUntil([&] { return table() != nullptr; }, 1200));
        feed(
            "messagetype: REnterResult enterresult { enterresulttype: ROOMOK tableid: 3 positionid: 0 dubo: "
            "1 "
            "otherplayer { player { positionid: 1 userid: 2002 nickname: \"ann\" score: 800 sex: 1 wincount: "
            "0 "
            "runcount: 0 totalcount: 0 } player { positionid: 2 userid: 3003 nickname: \"bob\" score: " +
            leftScore +
            " sex: 0 "
            "wincount: 0 runcount: 0 totalcount: 0 } } }");
        step(0.1f);
        std::string cards;
        for (int c : dealt) cards += "cards: " + std::to_string(c) + " ";
        feed("messagetype: RBeginCardResult begincardresult { userid: 1001 tableid: 3 positionid: 0 " +
             cards + " }");
        step(6.0f);
        return table();
    }
    void step(float seconds) { testsupport::stepFrames(static_cast<int>(seconds * 60 + 0.5f)); }
    RMessageWrapper lastSent(size_t n) {
        EXPECT_TRUE(testsupport::stepUntil([&] { return peer_->received().size() >= n; }, 1200));
        auto all = peer_->received();
        return all.size() < n ? RMessageWrapper() : all[n - 1];
    }
    static engine::MenuItem* button(BaseGameLayer* t, int tag) {
        return dynamic_cast<engine::MenuItem*>(t->getButtonMenu()->getChildByTag(tag));
    }
    static CardSprite* card(BaseGameLayer* t, int slot) {
        return dynamic_cast<CardSprite*>(t->getOwnCardsNode()->getChildByTag(800 + slot));
    }
    void landlord(int seat, const std::string& extra = "") {
        feed("messagetype: RRobEndResult robendresult { tableid: 3 robendtype: ROB_OK robpositionid: " +
             std::to_string(seat) + " dipai { card: 40 card: 41 card: 42 } " + extra + " }");
        step(0.1f);
    }
};

// Seventeen cards: three threes and a pair of each rank from four to ten. A code's rank is (code -
// 1) % 13 + 1, so 3, 16 and 29 are all threes. The tests rely on the single 3 code and on the pair
// of fives, 5 and 18.
const std::vector<int> kHand = {3, 16, 29, 4, 17, 5, 18, 6, 19, 7, 20, 8, 21, 9, 22, 10, 23};

TEST_F(HandTest, LandlordTakesTheBottomCardsRaisedAndTheyDropLater) {
    BaseGameLayer* t = start(17, kHand);
    landlord(0);
    EXPECT_EQ(t->getLandlord(), 0);
    // The base of 15 is doubled because the own seat is the landlord. At a farmer's seat it stays
    // at 15, and an accepted double takes 30 to 60 further down.
    EXPECT_EQ(t->getMultiple(), 30);
    // The bottom cards are appended behind the 17 dealt ones, so the first of them lands in slot
    // 17.
    EXPECT_EQ(t->getHand()[17], 40);
    CardSprite* bottom = card(t, 17);
    ASSERT_NE(bottom, nullptr);
    EXPECT_FLOAT_EQ(bottom->getPositionY(), 151);
    EXPECT_FALSE(bottom->getCanSelect());
    // Until the raised cards have dropped by 20 they cannot be selected. Tests in which the
    // landlord plays take the same step before they touch the hand.
    step(2.3f);
    EXPECT_FLOAT_EQ(bottom->getPositionY(), 131);
    EXPECT_TRUE(bottom->getCanSelect());
    EXPECT_NE(t->getChildByTag(437), nullptr);
    // the double prompt: coins 5000 above the zone's 1000
    ASSERT_NE(button(t, 448), nullptr);
    ASSERT_TRUE(engine::input::tapNode(button(t, 448)));
    EXPECT_EQ(lastSent(1).ShortDebugString(),
              "messagetype: RDouble doublerequest { tableid: 3 positionid: 0 doubled: true }");
    feed("messagetype: RDoubleResult doubleresult { positionid: 0 doubled: true }");
    step(0.1f);
    EXPECT_EQ(t->getMultiple(), 60);
}

TEST_F(HandTest, ShortCoinsDeclineTheDoubleAtOnce) {
    // With 500 coins the player is below the zone's 1000. The score is set before the hand starts,
    // so it is in place when the calling ends and the table decides about the double.
    CCEManager::getInstance()->getUser()->score = 500;
    BaseGameLayer* t = start(17, kHand);
    landlord(1);
    EXPECT_EQ(t->getMultiple(), 15);
    // No button was tapped, so this first frame is the table's own answer: it declines for the
    // player and shows no prompt.
    EXPECT_EQ(lastSent(1).ShortDebugString(),
              "messagetype: RDouble doublerequest { tableid: 3 positionid: 0 doubled: false }");
    EXPECT_EQ(button(t, 448), nullptr);
    // the landlord on the right gets the three bottom cards as backs
    auto* count = dynamic_cast<engine::LabelAtlas*>(t->getChildByTag(630));
    ASSERT_NE(count, nullptr);
    // The opponent's 17 cards and the three bottom cards make 20. The backs are tagged from 600
    // on, so the twentieth is 619.
    EXPECT_EQ(count->getString(), "20");
    EXPECT_NE(t->getRightCardsNode()->getChildByTag(619), nullptr);
}

// One code outside 1 to 54 discards the whole set. Slot 17 stays 0 although 40, the card that
// would go there, is valid, so the hand does not end up with part of the bottom cards.
TEST_F(HandTest, BadBottomCardsAreIgnored) {
    BaseGameLayer* t = start(17, kHand);
    feed(
        "messagetype: RRobEndResult robendresult { tableid: 3 robendtype: ROB_OK robpositionid: 0 "
        "dipai { card: 40 card: 99 card: 42 } }");
    step(0.1f);
    EXPECT_EQ(t->getHand()[17], 0);
    EXPECT_EQ(card(t, 17), nullptr);
}

// Follows one round of play: the own lead, the right opponent's answer, the left one's pass and
// the own turn again. A tap on play only sends a request; the hand changes when the room reports
// the result.
TEST_F(HandTest, PlayIsCheckedSentAndTakenFromTheHandWhenReported) {
    BaseGameLayer* t = start(17, kHand);
    landlord(0);
    step(2.3f);
    feed("messagetype: RDizhuChupai dizhuchupai { positionid: 0 }");
    step(0.1f);
    ASSERT_NE(button(t, 440), nullptr);
    EXPECT_EQ(button(t, 441), nullptr);  // leading: the play button alone
    // nothing raised: refused with the notice
    ASSERT_TRUE(engine::input::tapNode(button(t, 440)));
    step(0.1f);
    EXPECT_NE(t->getChildByTag(444), nullptr);
    EXPECT_TRUE(peer_->received().empty());
    // raise the single lowest card (a three) and play it
    int slot = -1;
    // The hand has 20 slots, 17 dealt and 3 for the bottom cards. The card is looked up by its
    // code, so the test does not depend on where sorting put it.
    for (int s = 0; s < 20; ++s)
        if (t->getHand()[s] == 3) slot = s;
    ASSERT_GE(slot, 0);
    card(t, slot)->setPulled(true, false);
    ASSERT_TRUE(engine::input::tapNode(button(t, 440)));
    // That this is frame 1 also shows that the refused tap before it sent nothing.
    EXPECT_EQ(lastSent(1).ShortDebugString(),
              "messagetype: RCardRequest cardrequest { positionid: 0 tableid: 3 cardrequesttype: CARD_CHU "
              "cardchu { card: 3 } }");
    EXPECT_EQ(t->getHand()[slot], 3);  // unchanged until the result
    feed(
        "messagetype: RCardActionResult cardactionresult { positionid: 0 tableid: 3 cardactiontype: CARD_CHU "
        "end: false isfirstcard: true cardchu { card: 3 } cardtype: 13 }");
    step(0.1f);
    // The played slot is set to 0 and left empty, so the remaining cards keep the slots and tags
    // they had.
    EXPECT_EQ(t->getHand()[slot], 0);
    EXPECT_EQ(card(t, slot), nullptr);
    // The counter is indexed by rank - 1 and starts at four for a rank. Here 4 - 1 leaves 3: the
    // threes still in the own hand are not taken off, just the one that was played.
    EXPECT_EQ(t->getCardCounter()[2], 3);  // threes: one seen
    // the right opponent plays a pair of fours; its count comes from the result's tableid
    feed(
        "messagetype: RCardActionResult cardactionresult { positionid: 1 tableid: 15 cardactiontype: "
        "CARD_CHU "
        "end: false isfirstcard: false cardchu { card: 30 card: 43 } cardtype: 12 }");
    step(0.5f);
    // 30 and 43 are both fours by the rank formula. The table keeps the right opponent's last
    // play, and the hint has to beat it.
    EXPECT_EQ(t->getLastNext(), (std::vector<int>{30, 43}));
    auto* count = dynamic_cast<engine::LabelAtlas*>(t->getChildByTag(630));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "15");
    EXPECT_EQ(t->getRightCardsNode()->getChildByTag(615), nullptr);
    EXPECT_NE(t->getRightCardsNode()->getChildByTag(614), nullptr);
    // the left one passes: the player must beat the pair; the hint finds one (fives)
    feed(
        "messagetype: RCardActionResult cardactionresult { positionid: 2 tableid: 3 cardactiontype: "
        "CARD_PASS "
        "end: false isfirstcard: false }");
    step(0.1f);
    ASSERT_NE(button(t, 442), nullptr);
    // Threes are too low and the fours just tie, so the lowest pair that wins is the fives. The
    // hint raises the cards without playing them, which is why the test counts raised sprites and
    // looks for no frame.
    ASSERT_TRUE(engine::input::tapNode(button(t, 442)));
    step(0.2f);
    int raised = 0;
    for (int s = 0; s < 20; ++s)
        if (CardSprite* c = card(t, s))
            if (c->isPulled()) ++raised;
    EXPECT_EQ(raised, 2);
}

// Settles two hands at the same table: a loss as landlord, where the score change is limited, then
// a win as farmer, where the reported total replaces the calculation.
TEST_F(HandTest, SettlementCapsTheLossAndTotalScoreWins) {
    BaseGameLayer* t = start(17, kHand);
    landlord(0);
    User* user = CCEManager::getInstance()->getUser();
    feed(
        "messagetype: RCardEndResult cardendresult { tableid: 3 spring: false bomb: 0 bet: 30 dzpos: 0 "
        "scoreend { positionid: 0 score: -3000 wintype: DIZHU_LOSE } "
        "scoreend { positionid: 1 score: 1500 wintype: NONGMIN_WIN } "
        "leavecard { positionid: 1 cards: 3 cards: 4 } }");
    step(0.1f);
    // The reported loss is 3000, but no more than 2 * 1000 is taken, so 5000 becomes 3000.
    EXPECT_EQ(user->score, 3000);  // landlord: capped at twice 1000
    // The default of -1 tells a stored 0 from a key that was not written; after the loss the
    // counter has to be present and 0.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(dayKey().c_str(), -1), 0);
    EXPECT_NE(t->getChildByTag(450), nullptr);  // the right opponent's remaining cards
    EXPECT_EQ(t->getOwnCardsNode()->getChildByTag(800), nullptr);
    // The table restarts about four seconds after a settlement. Before that the results are still
    // on show, so the checks for the waiting state have to come after this step.
    step(4.1f);
    // restart: waiting again with the start buttons
    EXPECT_EQ(t->getMultiple(), 15);
    EXPECT_EQ(t->getLandlord(), -1);
    EXPECT_TRUE(button(t, 411)->isVisible());
    EXPECT_TRUE(t->getAvatarMenu()->getChildren().empty());
    // a present totalScore is taken as it is, 0 included
    feed(
        "messagetype: RCardEndResult cardendresult { tableid: 3 spring: false bomb: 0 bet: 30 dzpos: 1 "
        "scoreend { positionid: 0 score: 200 wintype: NONGMIN_WIN totalScore: 0 } }");
    step(0.1f);
    // Adding the 200 would give 3200. The total of 0 wins because the field is present in the
    // message, so the table has to test for presence and not for a value other than zero.
    EXPECT_EQ(user->score, 0);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(dayKey().c_str(), -1), 1);
    // The settlement only notes which popup is due; it opens with the restart.
    EXPECT_TRUE(t->isPopupPending());
    EXPECT_EQ(t->getPopupKind(), 2);  // the first win of the day tests the best multiple
}

TEST_F(HandTest, SettlementsHoldTheCoinsAtTheirLimit) {
    const std::string kMax = "9223372036854775807";
    BaseGameLayer* t = start(17, kHand, kMax);
    landlord(1);
    User* user = CCEManager::getInstance()->getUser();
    feed(
        "messagetype: RCardEndResult cardendresult { tableid: 3 spring: false bomb: 0 bet: 30 dzpos: 1 "
        "scoreend { positionid: 0 score: 200 wintype: NONGMIN_WIN totalScore: " +
        kMax +
        " } "
        "scoreend { positionid: 2 score: 200 wintype: NONGMIN_WIN } }");
    step(0.1f);
    EXPECT_EQ(user->score, INT64_MAX);
    // the left opponent's coins, at the limit, take the win and stay there
    auto* left = dynamic_cast<engine::LabelAtlas*>(t->getInfoNode()->getChildByTag(424));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getString(), kMax);
    step(4.1f);
    // without a total the win is added to the coins: they stay at the limit
    feed(
        "messagetype: RCardEndResult cardendresult { tableid: 3 spring: false bomb: 0 bet: 30 dzpos: 1 "
        "scoreend { positionid: 0 score: 200 wintype: NONGMIN_WIN } }");
    step(0.1f);
    EXPECT_EQ(user->score, INT64_MAX);
}

TEST_F(HandTest, WinStreakPopupAfterTheThirdWin) {
    // Two wins are already stored for the day, so the one settlement below makes it the third.
    engine::UserDefault::getInstance()->setIntegerForKey(dayKey().c_str(), 2);
    BaseGameLayer* t = start(17, kHand);
    feed(
        "messagetype: RCardEndResult cardendresult { tableid: 3 spring: false bomb: 0 bet: 30 dzpos: 1 "
        "scoreend { positionid: 0 score: 200 wintype: NONGMIN_WIN } }");
    step(0.1f);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(dayKey().c_str(), -1), 3);
    EXPECT_EQ(t->getPopupKind(), 1);
    EXPECT_EQ(t->getPopupValue(), 3);
    step(4.1f);
    EXPECT_NE(t->getChildByTag(454), nullptr);
    // While the popup is open the start buttons stay hidden. Continuing closes it and brings them
    // back, so a new hand cannot be started underneath it.
    EXPECT_FALSE(button(t, 411)->isVisible());
    t->onContinueGame(nullptr);
    EXPECT_EQ(t->getChildByTag(454), nullptr);
    EXPECT_TRUE(button(t, 411)->isVisible());
}

// A phrase is chosen by an index that starts at 1, so with 11 phrases the valid ones are 1 to 11.
// Its bubble goes by itself after about three seconds.
TEST_F(HandTest, ChatShowsKnownPhrasesAndIgnoresOthers) {
    BaseGameLayer* t = start(17, kHand);
    // the scene filled the phrases from the string table
    ASSERT_EQ(CCEManager::getInstance()->chatMessages.size(), 11u);
    feed(
        "messagetype: RGameMessage gameMessage { userid: 3003 content: \"\" contentIdx: 3 gender: 0 sender: "
        "\"bob\" }");
    step(0.1f);
    ASSERT_NE(t->getChildByTag(455), nullptr);
    step(3.2f);
    EXPECT_EQ(t->getChildByTag(455), nullptr);
    // These sit just outside what can be shown: 0 is below the first phrase, 12 is above the
    // eleventh, and -7 is past the six expressions that three rows of two cells can hold.
    for (int bad : {0, 12, -7}) {
        feed("messagetype: RGameMessage gameMessage { userid: 3003 content: \"\" contentIdx: " +
             std::to_string(bad) + " gender: 0 sender: \"bob\" }");
        step(0.1f);
        EXPECT_EQ(t->getChildByTag(455), nullptr) << bad;
    }
    // Index 1 is a valid phrase, so the missing bubble can come only from the setting that turns
    // received chat off.
    engine::UserDefault::getInstance()->setBoolForKey("enable_recvmesg", false);
    feed(
        "messagetype: RGameMessage gameMessage { userid: 3003 content: \"\" contentIdx: 1 gender: 0 sender: "
        "\"bob\" }");
    step(0.1f);
    EXPECT_EQ(t->getChildByTag(455), nullptr);
}

TEST_F(HandTest, WildValueMarksAndSortsAndReadingsAreChosen) {
    // wild rank 5: three fives (5, 18, 31) lead the hand after the end of calling
    std::vector<int> hand = {3, 16, 5, 18, 31, 7, 20, 8, 21, 9, 22, 10, 23, 11, 24, 12, 25};
    BaseGameLayer* t = start(18, hand);
    auto* laizi = dynamic_cast<LaiziGameLayer*>(t);
    ASSERT_NE(laizi, nullptr);
    // Seat 1 becomes landlord, so the own hand stays at 17 cards and the bottom cards do not
    // disturb the count of wild ones.
    landlord(1, "laizi: 5");
    EXPECT_EQ(laizi->getWild(), 5);
    EXPECT_NE(t->getChildByTag(452), nullptr);
    int wildSlots[3], found = 0;
    // Codes 5, 18 and 31 share rank 5. The slots are searched by code because sorting decides
    // where they are, and found < 3 keeps the writes inside the array.
    for (int s = 0; s < 20 && found < 3; ++s)
        if (t->getHand()[s] == 5 || t->getHand()[s] == 18 || t->getHand()[s] == 31) wildSlots[found++] = s;
    ASSERT_EQ(found, 3);
    for (int s : wildSlots) {
        CardSprite* c = card(t, s);
        ASSERT_NE(c, nullptr);
        EXPECT_GE(c->getLocalZOrder(), 800);
        EXPECT_LE(c->getLocalZOrder(), 802);  // first in the layout
    }
    // a reading choice: three readings offered, two shown; the second is taken
    feed(
        "messagetype: RCardTypeSelect cardTypeSelect { positionid: 0 tableid: 3 "
        "cardchu { card: 9 card: 5 card: 22 card: 22 } cardchu { card: 10 card: 5 card: 23 card: 23 } "
        "cardchu { card: 11 card: 5 card: 24 card: 24 } }");
    step(0.1f);
    engine::Node* panel = t->getChildByTag(458);
    ASSERT_NE(panel, nullptr);
    laizi->selectTypeCallback(nullptr);  // no sender sends nothing
    engine::Menu* menu = ddztest::menuIn(panel);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildren().size(), 2u);
    // This hands the table a second choice directly, without the event queue. The panel and its
    // menu are fetched again afterwards because the ones found earlier may have been replaced.
    laizi->onSelectCardType(protocol::RCardTypeSelect(
        roompeer::parseText(
            "messagetype: RCardTypeSelect cardTypeSelect { positionid: 0 tableid: 3 "
            "cardchu { card: 9 card: 5 card: 22 card: 22 } cardchu { card: 10 card: 5 card: 23 card: 23 } }")
            .cardtypeselect()));
    panel = t->getChildByTag(458);
    menu = ddztest::menuIn(panel);
    // The menu items are tagged from 0, so tag 1 is the second reading. Its codes come in pairs,
    // the card it is played as and then the card held: 10 held as 5, and 23 held as itself. The
    // request carries the first of each pair, 10 and 23.
    laizi->selectTypeCallback(menu->getChildByTag(1));
    EXPECT_EQ(lastSent(1).ShortDebugString(),
              "messagetype: RCardRequest cardrequest { positionid: 0 tableid: 3 cardrequesttype: CARD_CHU "
              "cardchu { card: 10 card: 23 } }");
    // No result has been fed, yet the card held as 5 is gone: choosing a reading takes the cards
    // from the hand at once, unlike a play from the button.
    int fives = 0;
    for (int s = 0; s < 20; ++s)
        if (t->getHand()[s] == 5) ++fives;
    EXPECT_EQ(fives, 0);  // the wild five left the hand
    step(0.6f);
    EXPECT_EQ(t->getChildByTag(458), nullptr);
    // Without a choice the table answers after 20 seconds, so 21 seconds pass that point and would
    // show a second frame.
    step(21.0f);
    EXPECT_EQ(peer_->received().size(), 1u);  // the time-out sends nothing after a choice
}

// The voice follows the first card that is not wild, and the type gives the prefix: dui for 12,
// tuple for 10, none for 13. The wild card arrives as a code and is compared by rank: 44 gives (44
// - 1) % 13 + 1 = 5, so it also covers 5, 18 and 31. A wild value of 0 means there is none.
TEST_F(HandTest, PlayVoiceNamesTheRankTheWildCardsStandFor) {
    BaseGameLayer* t = start(18, kHand);
    struct Case {
        int type;
        std::vector<int> cards;
        int wild;
        std::string voice;
    } cases[] = {
        {12, {44, 9}, 44, "dui9.mp3"},  // wild five (a club code) standing for a nine
        {12, {18, 9}, 5, "dui9.mp3"},   // the same rank given by another code
        {12, {13, 7}, 26, "dui7.mp3"},  // king wild
        {10, {44, 9, 22}, 18, "tuple9.mp3"},
        {12, {18, 31}, 0, "dui5.mp3"},  // no wild card
        {12, {5, 18}, 44, ""},          // only wild cards: no voice
        {13, {14}, 44, "1.mp3"},        // a single ace
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice + " " + std::to_string(c.wild));
        EXPECT_EQ(t->caclCardTypeEffect(c.type, c.cards, c.wild), c.voice);
    }
}

// When the player does not answer within 20 seconds, the table sends the first reading itself and
// closes the panel. The pair 9, 4 means the held 4 is played as a nine, so the request names 9.
TEST_F(HandTest, ReadingTimesOutWithTheFirst) {
    BaseGameLayer* t = start(18, kHand);
    landlord(2, "laizi: 4");
    feed(
        "messagetype: RCardTypeSelect cardTypeSelect { positionid: 0 tableid: 3 "
        "cardchu { card: 9 card: 4 } }");
    step(20.1f);
    EXPECT_EQ(t->getChildByTag(458), nullptr);
    EXPECT_EQ(lastSent(1).ShortDebugString(),
              "messagetype: RCardRequest cardrequest { positionid: 0 tableid: 3 cardrequesttype: CARD_CHU "
              "cardchu { card: 9 } }");
}

TEST_F(HandTest, ReconnectionRebuildsTheHandAndOpensTheTurn) {
    // The launch is written out here because start would seat the player and deal, while a
    // reconnection has to deliver seat, hand, landlord and turn in one message to an empty table.
    DDZGameLauncher().invoke("17 -1 " + peer_->address());
    ASSERT_TRUE(testsupport::stepUntil([&] { return table() != nullptr; }, 1200));
    BaseGameLayer* t = table();
    feed(
        "messagetype: RReconnectResult reconnectresult { reconnectresulttype: TABLEROBBED tableid: 4 "
        "positionid: 1 "
        "otherplayer { player { positionid: 0 userid: 2002 nickname: \"ann\" score: 800 sex: 1 wincount: 0 "
        "runcount: 0 totalcount: 0 } } "
        "mycards { card: 3 card: 4 card: 5 card: 99 } othercardleave { positionid: 0 cardleave: 12 } "
        "othercardleave { positionid: 2 cardleave: 40 } dipai { card: 1 card: 2 card: 3 } dzpositionid: 1 "
        "waitactionpositionid: 1 dubo: 1 jiabei: true dipaibet: 2 }");
    step(0.2f);
    EXPECT_EQ(t->getOwnSeat(), 1);
    EXPECT_EQ(t->getTableId(), 4);
    // Traced through: 15 for a stake of 1, 30 with the double, 60 with dipaibet 2, and 120 because
    // the own seat is the landlord.
    EXPECT_EQ(t->getMultiple(), 120);  // 30 for the double, x2 bottom, x2 landlord
    // Three valid codes fill slots 0 to 2. Slot 3 being empty also shows that the bottom cards in
    // the message are not added again, although the own seat is the landlord: mycards counts as
    // the complete hand.
    EXPECT_EQ(t->getHand()[3], 0);     // the bad code left out
    EXPECT_NE(card(t, 2), nullptr);
    auto* left = dynamic_cast<engine::LabelAtlas*>(t->getChildByTag(730));
    ASSERT_NE(left, nullptr);  // seat 0 is on the left of seat 1
    EXPECT_EQ(left->getString(), "12");
    // Seat 2 is on the right of seat 1. No hand can hold more than 20 cards, so its reported 40
    // creates no counter.
    EXPECT_EQ(t->getChildByTag(630), nullptr);  // a count of 40 is ignored
    ASSERT_NE(button(t, 440), nullptr);         // the landlord's turn
    EXPECT_NE(t->getChildByTag(446), nullptr);
}

}  // namespace

namespace {

// Searches the node tree for a label whose text is exactly the given one; part of a longer text
// does not count.
bool hasLabel(engine::Node* root, const std::string& text) {
    bool found = false;
    root->visit([&](engine::Node* n) {
        if (auto* l = dynamic_cast<engine::Label*>(n))
            if (l->getString() == text) found = true;
    });
    return found;
}

TEST_F(HandTest, QuitAsksFirstDuringAHandAndLeavesAtOnceOtherwise) {
    BaseGameLayer* t = start(17, kHand);
    engine::Node* quit = named(t, "quitBtn");
    ASSERT_NE(quit, nullptr);
    ASSERT_TRUE(engine::input::tapNode(quit));
    step(0.1f);
    // The flag is set as soon as the question is shown, before the player has confirmed anything.
    EXPECT_TRUE(t->isQuitting());
    EXPECT_TRUE(hasLabel(t, "quit during a hand?"));
    EXPECT_NE(table(), nullptr);  // still at the table until OK
    // after the hand, the same button leaves without asking
    feed("messagetype: RCardEndResult cardendresult { tableid: 3 spring: false bomb: 0 bet: 30 dzpos: 1 }");
    step(0.1f);
    ASSERT_FALSE(t->isPlaying());
    ASSERT_TRUE(engine::input::tapNode(quit));
    ASSERT_TRUE(testsupport::stepUntil([&] { return table() == nullptr; }, 1200));
}

TEST_F(HandTest, CounterShowsOnTheTopBar) {
    BaseGameLayer* t = start(17, kHand);
    auto* bar = dynamic_cast<GameBarLayer*>(t->getChildByTag(406));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->getController(), nullptr);
    feed(
        "messagetype: RCardActionResult cardactionresult { positionid: 1 tableid: 16 cardactiontype: "
        "CARD_CHU "
        "end: false isfirstcard: true cardchu { card: 54 } cardtype: 13 }");
    step(0.1f);
    // Card 54, the big joker, has its own place at index 14. There is one of it, so playing it
    // leaves 0, while the aces at index 0 keep their four.
    EXPECT_EQ(bar->getController()->countLabel(14)->getString(), "0");
    EXPECT_EQ(bar->getController()->countLabel(0)->getString(), "4");
    EXPECT_STREQ(GameTopController::titleFrame(7), "title_lz_cj.png");
    EXPECT_STREQ(GameTopController::titleFrame(0), "title_jd_xs.png");
    EXPECT_STREQ(GameTopController::titleFrame(15), "title_lz_hy.png");
}

}  // namespace

namespace {

// The chat controller is a component attached to a node and not a node itself, so a search by
// child would miss it. Null means no panel is open.
DDZChatController* chatOf(engine::Node* root) {
    DDZChatController* found = nullptr;
    root->visit([&](engine::Node* n) {
        for (engine::Component* c : n->getComponents())
            if (auto* chat = dynamic_cast<DDZChatController*>(c)) found = chat;
    });
    return found;
}

// Leaving the table with the chat panel open: the panel goes with the bar it belongs to.
TEST_F(HandTest, LeavingWithTheChatPanelOpen) {
    BaseGameLayer* t = start(17, kHand);
    engine::Node* chatBtn = named(t, "chatBtn");
    ASSERT_NE(chatBtn, nullptr);
    ASSERT_TRUE(engine::input::tapNode(chatBtn));
    step(0.1f);
    ASSERT_NE(chatOf(t), nullptr);
    NetworkManager::sharedNetworkManager()->quitRoom();
    ASSERT_TRUE(testsupport::stepUntil([&] { return table() == nullptr; }, 1200));
    // Frames go on after the table has gone, so a callback still scheduled for the panel would run
    // here.
    step(1.0f);
}

TEST_F(HandTest, ChatPanelSendsThePhraseOrExpressionTapped) {
    BaseGameLayer* t = start(17, kHand);
    engine::Node* chatBtn = named(t, "chatBtn");
    ASSERT_NE(chatBtn, nullptr);
    EXPECT_TRUE(chatBtn->isVisible());
    ASSERT_TRUE(engine::input::tapNode(chatBtn));
    step(0.1f);
    DDZChatController* chat = chatOf(t);
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(chat->getListView(), nullptr);
    ASSERT_EQ(chat->getListView()->getItems().size(), 11u);
    // each phrase button covers its whole row (300 x 80): a tap near a corner of the third row
    engine::Node* row = chat->getListView()->getItems()[2];
    ASSERT_NE(row->getChildByTag(3), nullptr);
    EXPECT_EQ(row->getChildByTag(3)->getContentSize(), engine::Size(300, 80));
    // The tap is given in world coordinates, so the point inside the row has to be converted. The
    // third row carries tag 3, which is also the index sent.
    engine::input::tap(row->convertToWorldSpace(engine::Vec2(6, 74)));
    RMessageWrapper sent = lastSent(1);
    EXPECT_EQ(sent.messagetype(), RMessageWrapper::RGameMessage);
    EXPECT_EQ(sent.gamemessage().contentidx(), 3);
    EXPECT_EQ(sent.gamemessage().userid(), 1001);
    step(0.2f);
    EXPECT_EQ(chatOf(t), nullptr);  // the panel removed itself
    // expressions: two cells of 150 x 150 a row, each button stretched to its cell
    struct Case {
        int row;
        engine::Vec2 at;
        int sent;
    } cases[] = {{0, {140, 75}, -1}, {0, {160, 140}, -2}, {1, {290, 10}, -4}, {0, {10, 10}, -1}};
    // One frame was sent by the phrase above; the counter is raised before each wait, so every
    // case looks at its own frame.
    size_t frames = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        ASSERT_TRUE(engine::input::tapNode(chatBtn));
        step(0.1f);
        // The panel removes itself after sending, so each round opens a new one and has to look up
        // its controller again.
        chat = chatOf(t);
        ASSERT_NE(chat, nullptr);
        chat->showTab(1);
        ASSERT_EQ(chat->getListView()->getItems().size(), 3u);
        engine::Node* r = chat->getListView()->getItems()[static_cast<size_t>(c.row)];
        // Cells are numbered across the rows from 1: row 1 holds 2 * 1 + 1 = 3 and 4. The number
        // is sent negated, which keeps expressions apart from phrases, so the tap at x 290 in row
        // 1 gives -4.
        for (int n = 2 * c.row + 1; n <= 2 * c.row + 2; ++n) {
            ASSERT_NE(r->getChildByTag(n), nullptr);
            EXPECT_EQ(r->getChildByTag(n)->getContentSize(), engine::Size(150, 150));
        }
        engine::input::tap(r->convertToWorldSpace(c.at));
        EXPECT_EQ(lastSent(++frames).gamemessage().contentidx(), c.sent);
        step(0.2f);
    }
}

}  // namespace

namespace {

TEST_F(HandTest, StreakPopupSharesASnapshot) {
    // The fake service reports the app as installed and answers other calls with an empty string.
    // It is in place before the popup can ask.
    java_.setService("weixin", [](const std::string& arg) { return arg == "checkInstalled" ? "true" : ""; });
    engine::UserDefault::getInstance()->setIntegerForKey(dayKey().c_str(), 2);
    BaseGameLayer* t = start(17, kHand);
    feed(
        "messagetype: RCardEndResult cardendresult { tableid: 3 spring: false bomb: 0 bet: 30 dzpos: 1 "
        "scoreend { positionid: 0 score: 200 wintype: NONGMIN_WIN } }");
    step(4.2f);
    engine::Node* popup = t->getChildByTag(454);
    ASSERT_NE(popup, nullptr);
    engine::Menu* menu = ddztest::menuIn(popup);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getChildByTag(1), nullptr);
    ASSERT_NE(menu->getChildByTag(2), nullptr);
    t->shareSnapshot(menu->getChildByTag(1));
    auto calls = java_.callsOf("weixin");
    ASSERT_FALSE(calls.empty());
    // rfind with position 0 tests whether the text starts with the prefix. The last call is taken
    // because the check for the installed app may be recorded before it.
    EXPECT_EQ(calls.back().argument.rfind("group share ", 0), 0u) << calls.back().argument;
    EXPECT_NE(calls.back().argument.find("screenShot.png"), std::string::npos);
    // the file is a picture of the table, not a blank of one colour
    engine::Image shot;
    ASSERT_TRUE(
        shot.initWithImageFile(engine::FileUtils::getInstance()->getWritablePath() + "screenShot.png"));
    const std::vector<unsigned char>& px = shot.getData();
    bool varied = false;
    // Compares the pixels, four bytes each, with the first one and stops at the first difference.
    // An image without a second pixel leaves varied false and fails the test.
    for (size_t i = 4; i + 4 <= px.size() && !varied; i += 4)
        varied = !std::equal(px.begin(), px.begin() + 4, px.begin() + i);
    EXPECT_TRUE(varied);
}

}  // namespace

namespace {

TEST_F(HandTest, AvatarsOpenThePlayerPopup) {
    // The shared manager keeps a pointer to this player. Being static, it stays valid even if an
    // ASSERT leaves the test before the old pointer is put back.
    static Player own;
    own.nickname = "me";
    own.score = 150;
    own.wincount = 1;
    own.totalcount = 4;
    Player* kept = CCEManager::getInstance()->player;
    CCEManager::getInstance()->player = &own;
    BaseGameLayer* t = start(17, kHand);
    engine::Node* self = t->getChildByTag(408);
    ASSERT_NE(self, nullptr);
    ASSERT_TRUE(engine::input::tapNode(self));
    step(0.1f);
    PlayerLayer* popup = nullptr;
    for (engine::Node* n : t->getChildren())
        if (auto* p = dynamic_cast<PlayerLayer*>(n)) popup = p;
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(hasLabel(popup, "name me"));
    EXPECT_TRUE(hasLabel(popup, "level level51"));
    // One win in four games gives 25.0.
    EXPECT_TRUE(hasLabel(popup, "wins 25.0"));
    // an opponent without games shows rates of 0
    Player none;
    none.nickname = "ann";
    // With totalcount 0 there is nothing to divide by, so the rates have to be set to 0 instead of
    // being calculated.
    auto lines = PlayerLayer::lines(none);
    EXPECT_EQ(lines[3], "wins 0.0");
    EXPECT_EQ(lines[4], "runs 0.0");
    CCEManager::getInstance()->player = kept;
}

}  // namespace

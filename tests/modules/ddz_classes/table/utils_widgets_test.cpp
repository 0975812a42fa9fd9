// Game utilities and the table's widgets: the generator and level titles, the turn clock, own
// cards under injected taps and slides, shown hands and wild cards.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/UserDefault.h"
#include "modules/ddz_classes/CardSprites.h"
#include "modules/ddz_classes/GameUtils.h"
#include "modules/ddz_classes/TableEffects.h"
#include "tests/modules/ddz_classes/table/TableTestSupport.h"

using engine::Vec2;

namespace {

// The seed is static state shared by all callers, so it is reset first. The second draw starts
// from the seed the first one leaves behind, so these pairs of checks only hold in this order.
TEST(GameUtilsTest, GeneratorStartsAtZeroAndStepsLikeTheTable) {
    GameUtils::m_iSeed = 0;
    EXPECT_EQ(GameUtils::getRandomInt(1, 100), 59);
    EXPECT_EQ(GameUtils::m_iSeed, 2531011u);
    EXPECT_EQ(GameUtils::getRandomInt(1, 100), 6);
    EXPECT_EQ(GameUtils::m_iSeed, 505908858u);
}

// An inverted range such as 5 to 3 yields its lower bound. For the full int range any result is
// valid, so the test is that the call returns at all.
TEST(GameUtilsTest, EmptyAndFullRangesDoNotDivideByZero) {
    GameUtils::m_iSeed = 0;
    EXPECT_EQ(GameUtils::getRandomInt(5, 3), 5);
    int v = GameUtils::getRandomInt(INT32_MIN, INT32_MAX);
    (void)v;  // the whole int range: span 2^32, no overflow
    float f = GameUtils::getRandomFloat(1, 2);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
}

// The cases sit on both sides of the thresholds: 99 still gives msg50 while 100 gives msg51, so a
// lower bound belongs to its own level. Negative coins fall into the lowest level. The last case,
// 2^32 + 1, would become 1 and give msg50 if the coins were narrowed to 32 bits.
TEST(GameUtilsTest, LevelKeysFollowTheCoins) {
    struct Case {
        long long coins;
        const char* key;
    } cases[] = {{-5, "msg50"},     {99, "msg50"},       {100, "msg51"},       {199, "msg51"},
                 {200, "msg52"},    {999, "msg54"},      {1000, "msg55"},      {99999, "msg61"},
                 {100000, "msg62"}, {99999999, "msg70"}, {100000000, "msg71"}, {(1LL << 32) + 1, "msg71"}};
    for (const Case& c : cases) EXPECT_EQ(GameUtils::levelKey(c.coins), c.key) << c.coins;
}

// The number of pieces is the number of separators plus one, so a trailing separator adds an empty
// piece and an empty text gives one empty piece, not an empty list.
TEST(GameUtilsTest, SplitKeepsEmptyPieces) {
    using V = std::vector<std::string>;
    EXPECT_EQ(GameUtils::split("a,,b", ","), (V{"a", "", "b"}));
    EXPECT_EQ(GameUtils::split("a,", ","), (V{"a", ""}));
    EXPECT_EQ(GameUtils::split("", ","), (V{""}));
    EXPECT_EQ(GameUtils::split("abc", ","), (V{"abc"}));
}

// Puts a fresh running scene under each widget test. The recorded vibrations are cleared last, so
// the tests can count them from zero.
class WidgetTest : public ddztest::TableFixture {
  protected:
    void SetUp() override {
        TableFixture::SetUp();
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        testsupport::stepFrames(1);
        engine::device::clearVibrations();
    }
    engine::Scene* scene_ = nullptr;
};

// 150 coins lie in the 100 to 199 level, whose key is msg51; the title is the text stored under
// that key.
TEST_F(WidgetTest, LevelTitleComesFromTheStringTable) {
    EXPECT_EQ(GameUtils::caclLevel(150), "level51");
}

TEST_F(WidgetTest, OwnClockVibratesAndShakesTenSecondsIn) {
    ClockSprite* clock = ClockSprite::create(30, true);
    clock->setPosition(300, 300);
    scene_->addChild(clock);
    // Stopping at 9.5 seconds keeps the reading half a second away from a tick: nine ticks take 30
    // to 21. The next 60 frames bring the tenth tick and 20.
    testsupport::stepFrames(60 * 9 + 30, 1.0f / 60);
    EXPECT_EQ(clock->getRemaining(), 21);
    EXPECT_TRUE(engine::device::vibrations().empty());
    testsupport::stepFrames(60);
    EXPECT_EQ(clock->getRemaining(), 20);
    ASSERT_EQ(engine::device::vibrations().size(), 1u);
    EXPECT_FLOAT_EQ(engine::device::vibrations()[0], 1.0f);
    EXPECT_GT(clock->getNumberOfRunningActions(), 0u);  // the shake
}

// The setting silences the vibration alone; the shake at ten seconds does not depend on it.
TEST_F(WidgetTest, ClockWithoutVibrationSettingStillShakes) {
    engine::UserDefault::getInstance()->setBoolForKey("enable_vibrate", false);
    ClockSprite* clock = ClockSprite::create(30, true);
    scene_->addChild(clock);
    testsupport::stepFrames(60 * 10 + 30);
    EXPECT_TRUE(engine::device::vibrations().empty());
    EXPECT_GT(clock->getNumberOfRunningActions(), 0u);
}

TEST_F(WidgetTest, ShortAndEmptyClocks) {
    ClockSprite* shortClock = ClockSprite::create(3, true);
    ClockSprite* empty = ClockSprite::create(0, false);
    // These references keep both clocks alive after they leave the scene; without them the
    // getParent checks could read freed objects.
    engine::RefPtr<ClockSprite> keepShort(shortClock), keepEmpty(empty);
    scene_->addChild(shortClock);
    scene_->addChild(empty);
    testsupport::stepFrames(70);
    EXPECT_EQ(empty->getParent(), nullptr);  // removed on its first tick
    testsupport::stepFrames(60 * 3);
    EXPECT_EQ(shortClock->getParent(), nullptr);  // 3, 2, 1, 0, then gone
    EXPECT_TRUE(engine::device::vibrations().empty());
}

// A hand of cards in a plain node, laid out with overlap as the table does.
class CardTouchTest : public WidgetTest {
  protected:
    // Lays n cards with codes from 3 upwards, step apart, the first centred at x = 200. Rising
    // z-orders make each later card cover the right part of the one before.
    std::vector<CardSprite*> layHand(int n, float step) {
        std::vector<CardSprite*> cards;
        engine::Node* hand = engine::Node::create();
        scene_->addChild(hand);
        for (int i = 0; i < n; ++i) {
            CardSprite* c = CardSprite::create(3 + i, true, false, false);
            c->setCanSelect(true);
            c->setPosition(200 + step * static_cast<float>(i), 131);
            hand->addChild(c, 800 + i, 800 + i);
            cards.push_back(c);
        }
        testsupport::stepFrames(1);
        // This needs a pass of its own after all cards are added, because a card's visible strip
        // depends on the neighbour that covers it.
        for (CardSprite* c : cards) c->caclVisibleRect();
        return cards;
    }
    // Sends one intermediate move at the midpoint, then steps ten frames so that the cards can
    // settle before the checks.
    static void drag(Vec2 from, Vec2 to) {
        engine::input::touchDown(from);
        engine::input::touchMove(Vec2((from.x + to.x) / 2, (from.y + to.y) / 2));
        engine::input::touchMove(to);
        engine::input::touchUp(to);
        testsupport::stepFrames(10);
    }
};

// Cards are 126 wide, so card 0 at 200 starts at 137 and card 1 at 240 starts at 177. A tap at 150
// hits the first strip and one at 200 the second card. A raised card stands 20 higher, 131 to 151.
TEST_F(CardTouchTest, TapTogglesOnlyTheUncoveredStrip) {
    auto cards = layHand(2, 40);  // card 0 covered from x = 177 on by card 1
    EXPECT_FLOAT_EQ(cards[0]->getRightBound(), 240 - 63);
    engine::input::tap(Vec2(150, 131));  // on card 0's strip
    testsupport::stepFrames(10);
    EXPECT_TRUE(cards[0]->isPulled());
    EXPECT_FALSE(cards[1]->isPulled());
    engine::input::tap(Vec2(200, 131));  // covered part of card 0: card 1 takes it
    testsupport::stepFrames(10);
    EXPECT_TRUE(cards[0]->isPulled());
    EXPECT_TRUE(cards[1]->isPulled());
    EXPECT_FLOAT_EQ(cards[1]->getPositionY(), 151);
}

// The horizontal distance decides, and it must exceed 30. A large vertical movement does not stop
// a drag from being a slide.
TEST_F(CardTouchTest, ThirtyIsNeitherTapNorSlideAndThirtyOneIsASlide) {
    auto cards = layHand(3, 40);
    drag(Vec2(150, 131), Vec2(180, 131));  // exactly 30 across
    for (CardSprite* c : cards) EXPECT_FALSE(c->isPulled());
    drag(Vec2(150, 131), Vec2(181, 250));  // 31 across, 119 up: a slide
    EXPECT_TRUE(cards[0]->isPulled());
}

TEST_F(CardTouchTest, SlideAcrossTheHandTogglesEveryCardOnce) {
    auto cards = layHand(5, 40);
    // The touch is reported at x = 140, 280 and 420 only. Cards 1 and 2, with strips from 177 to
    // 257, get no touch point of their own, so the slide must select by the range it spans.
    drag(Vec2(140, 131), Vec2(420, 131));
    for (CardSprite* c : cards) EXPECT_TRUE(c->isPulled());
    // The masks shown during a slide must be gone once the finger lifts.
    for (CardSprite* c : cards) EXPECT_FALSE(c->isMasked());
}

TEST_F(CardTouchTest, QuickDoubleTapOnTheUpperTableLowersRaisedCards) {
    auto cards = layHand(3, 40);
    cards[0]->setPulled(true, false);
    cards[2]->setPulled(true, false);
    // two taps well away from the hand, at once on the wall clock
    engine::input::tap(Vec2(700, 500));
    engine::input::tap(Vec2(700, 500));
    testsupport::stepFrames(10);
    EXPECT_FALSE(cards[0]->isPulled());
    EXPECT_FALSE(cards[2]->isPulled());
    // Card 1 was never raised and must stay down: the double tap lowers cards and does not toggle
    // them.
    EXPECT_FALSE(cards[1]->isPulled());
}

// A row is 28 per card plus 62 for the last, so twelve cards in one row give 370. The left hand's
// 314 equals 28 * 9 + 62, the width of ten cards, and its greater height makes room for the other
// two.
TEST_F(WidgetTest, ShownHandRows) {
    std::vector<int> twelve = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    CardShowSprite* left = CardShowSprite::create(twelve, POSITION_LEFT, true, -1, -1);
    CardShowSprite* own = CardShowSprite::create(twelve, POSITION_SELF, false, -1, -1);
    scene_->addChild(left);
    scene_->addChild(own);
    EXPECT_FLOAT_EQ(left->getContentSize().width, 314);
    EXPECT_FLOAT_EQ(left->getContentSize().height, 129);
    EXPECT_FLOAT_EQ(own->getContentSize().width, 28 * 11 + 62);
    EXPECT_FLOAT_EQ(own->getContentSize().height, 81);
    EXPECT_EQ(left->getDrawnCodes().size(), 12u);
}

// Kings are the edge case of matching by rank, since 13 and 26 are both multiples of 13 and leave
// no remainder.
TEST_F(WidgetTest, KingWildIsMarked) {
    CardSprite* king = CardSprite::create(13, true, false, false);  // king of the first suit
    scene_->addChild(king);
    king->changeLaiziShow(26);  // a king of another suit names the wild rank
    auto* mark = dynamic_cast<engine::Sprite*>(king->getChildByTag(201));
    ASSERT_NE(mark, nullptr);
    EXPECT_FLOAT_EQ(mark->getScale(), 1.2f);
}

// Codes 5 and 18 differ by 13 and so share the wild rank, while the 6 is natural. The wild flags
// run parallel to the drawn codes, and two of the three must be set.
TEST_F(WidgetTest, WildCardsOfAPlayAreDrawnAsTheirSubstitutes) {
    // two fives (wild rank 5) with a six: a triple of sixes reading
    std::vector<int> play = {6, 5, 18};
    CardShowSprite* shown = CardShowSprite::create(play, POSITION_LEFT, false, 5, -1);
    scene_->addChild(shown);
    const auto& codes = shown->getDrawnCodes();
    const auto& wild = shown->getDrawnWild();
    ASSERT_EQ(codes.size(), 3u);
    int wildCount = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (wild[i]) ++wildCount;
    }
    EXPECT_EQ(wildCount, 2);
}

}  // namespace

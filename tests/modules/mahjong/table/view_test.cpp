// The user's hand: layout by screen shape, touch selection, the missing-suit rule and the tile
// a timeout discards; the tile pictures and voices.
#include <gtest/gtest.h>

#include "engine/GLView.h"
#include "modules/mahjong/MJTableCommon.h"
#include "tests/modules/mahjong/table/TableTestSupport.h"

using namespace mjtest;

namespace {

// Builds a player's hand from tile notation such as "19m 5s 28p". The drawn tile is kept apart
// from the suit lists, and an empty string means none was drawn. The other fields stay zero,
// handCount included, so do not rely on them.
PLAYER_DATA hand(const std::string& tiles, const std::string& drawn) {
    PLAYER_DATA p;
    std::memset(&p, 0, sizeof(p));
    std::memset(p.cards, MJ_NO_CARD, sizeof(p.cards));
    // Entry 0 of each suit list is its count. The fill above has put MJ_NO_CARD there too, so the
    // counts must be zeroed before the first insert.
    for (int s = 0; s < MJ_LIST_COUNT; ++s) p.cards[s][0] = 0;
    // The tile's suit picks the list, and ListInsert keeps that list ascending, so the order in
    // the notation does not matter.
    for (BYTE t : Tiles(tiles)) CGameLogical::ListInsert(p.cards[CGameLogical::GetCardType(t)], t);
    p.drawnCard = drawn.empty() ? MJ_NO_CARD : Tile(drawn);
    return p;
}

// Puts a MyCardsBatch into the scene after loading the sprite frames. Tests fill it with
// MoCardActive() and then drive it with touches.
class HandViewTest : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("image/game0.plist");
        batch_ = MyCardsBatch::create(nullptr);
        scene_->addChild(batch_);
    }
    // Finds the shown tile at a position: the hand ends at 12 and the drawn tile is at 13. Hidden
    // sprites are skipped, as they can still hold a position; null means the place is empty.
    MyCardSprite* at(BYTE position) const {
        for (MyCardSprite* s : batch_->cards())
            if (s->isVisible() && s->m_position == position) return s;
        return nullptr;
    }
    // Touches are given in world coordinates. A raised tile has moved, so call this again for each
    // touch and do not keep the result.
    engine::Vec2 centre(MyCardSprite* s) const { return batch_->convertToWorldSpace(s->getPosition()); }
    MyCardsBatch* batch_ = nullptr;
};

TEST_F(HandViewTest, TilesLieFromTheRightEdgeByScreenShape) {
    struct Case {
        float w, h, k, drawnOffset;
    };
    // k is the distance of the rightmost hand tile from the right edge, in tile widths of 60. On
    // the wide screen that tile is at 1334 - 3.2 * 60 = 1142 and the drawn one at 1334 - 120 =
    // 1214; on the 4:3 screen they are at 910 and 994.
    const Case cases[] = {{1334, 750, 3.2f, 2 * 60}, {1024, 768, 1.9f, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        // The sizes are set before MoCardActive(), so that the tiles are laid out for this case's
        // screen.
        view->setFrameSize(c.w, c.h);
        view->setDesignResolutionSize(c.w, c.h, engine::ResolutionPolicy::EXACT_FIT);
        PLAYER_DATA p = hand("19m 5s 28p", "3s");
        batch_->MoCardActive(&p);
        // tong from its highest tile, then tiao, then wan
        const char* order[] = {"8p", "2p", "5s", "9m", "1m"};
        for (int i = 0; i < 5; ++i) {
            // Positions are counted down from 12, so a short hand fills the right end: five tiles
            // take 12 to 8.
            MyCardSprite* s = at(static_cast<BYTE>(12 - i));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->m_card, Tile(order[i]));
            EXPECT_FLOAT_EQ(s->getPositionX(), c.w - (i + c.k) * 60);
            EXPECT_FLOAT_EQ(s->getPositionY(), 45);
        }
        MyCardSprite* drawn = at(13);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->m_card, Tile("3s"));
        EXPECT_FLOAT_EQ(drawn->getPositionX(), c.w - c.drawnOffset);
        int visible = 0;
        for (MyCardSprite* s : batch_->cards()) visible += s->isVisible();
        // Five hand tiles and the drawn one; the batch's remaining sprites must be hidden.
        EXPECT_EQ(visible, 6);
    }
}

TEST_F(HandViewTest, TimeoutTileFollowsTheMissingSuit) {
    struct Case {
        const char* what;
        const char* tiles;
        const char* drawn;
        BYTE missing;
        const char* expected;
    };
    // The drawn tile goes first if it is of the missing suit, even though the hand holds others of
    // it. If it is not, the leftmost tile of that suit is taken, here 4s as the lowest. With no
    // missing suit, or none of it left, the drawn tile goes.
    const Case cases[] = {
        {"no missing suit: the drawn tile", "123m 456s 789p 11p 5s", "9m", MJ_NO_CARD, "9m"},
        {"drawn tile of the missing suit", "123m 456s 789p 11p 5s", "9s", PAI_TYPE_TIAO, "9s"},
        {"leftmost tile of the missing suit", "123m 456s 789p 11p 5s", "9m", PAI_TYPE_TIAO, "4s"},
        {"none of the missing suit: the drawn tile", "123m 789p 11p 55p 6p", "9m", PAI_TYPE_TIAO, "9m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        batch_->setMissingSuit(c.missing);
        PLAYER_DATA p = hand(c.tiles, c.drawn);
        batch_->MoCardActive(&p);
        MyCardSprite* forced = batch_->GetForceOutCard();
        ASSERT_NE(forced, nullptr);
        EXPECT_EQ(forced->m_card, Tile(c.expected));
    }
}

TEST_F(HandViewTest, OnlyMissingSuitTilesCanBeTouchedAndTheOthersAreGrey) {
    batch_->setMissingSuit(PAI_TYPE_TIAO);
    PLAYER_DATA p = hand("123m 456s 789p 11p 5s", "9m");
    batch_->MoCardActive(&p);
    // Mode 2 is the state in which only the missing suit can be picked. The four selectable tiles
    // are 4s, 5s, 5s and 6s.
    EXPECT_EQ(batch_->mode(), 2);
    ASSERT_EQ(batch_->selectable().size(), 4u);
    MyCardSprite* wan = nullptr;
    MyCardSprite* tiao = nullptr;
    for (MyCardSprite* s : batch_->cards()) {
        if (!s->isVisible()) continue;
        if (s->m_card == Tile("2m")) wan = s;
        if (s->m_card == Tile("6s")) tiao = s;
    }
    ASSERT_TRUE(wan && tiao);
    // Tiles that cannot be picked are darkened to 80, while the selectable ones keep their full
    // 255.
    EXPECT_EQ(wan->getColor().r, 80);
    EXPECT_EQ(tiao->getColor().r, 255);
    // A touch on a darkened tile must leave no trace: nothing selected and nothing raised.
    batch_->touchBegan(centre(wan));
    EXPECT_EQ(batch_->selected(), nullptr);
    EXPECT_FALSE(wan->isRaised());
    batch_->touchBegan(centre(tiao));
    EXPECT_EQ(batch_->selected(), tiao);
    EXPECT_TRUE(tiao->isRaised());
}

TEST_F(HandViewTest, TouchingARaisedTileLowersItAndSelectsNothing) {
    PLAYER_DATA p = hand("123m 456s 789p 11p 5s", "9m");
    batch_->MoCardActive(&p);
    MyCardSprite* s = at(5);
    ASSERT_NE(s, nullptr);
    // The resting height is kept because a raised tile sits 10 higher, and lowering has to bring
    // it back to exactly this value.
    float rest = s->getPositionY();
    batch_->touchBegan(centre(s));
    EXPECT_TRUE(s->isRaised());
    EXPECT_FLOAT_EQ(s->getPositionY(), rest + 10);
    // centre() is worked out again here, so the second touch lands on the tile in its raised
    // place.
    batch_->touchBegan(centre(s));
    EXPECT_FALSE(s->isRaised());
    EXPECT_FLOAT_EQ(s->getPositionY(), rest);
    EXPECT_EQ(batch_->selected(), nullptr);
    // another tile takes the selection from a raised one
    MyCardSprite* other = at(6);
    batch_->touchBegan(centre(s));
    batch_->touchBegan(centre(other));
    EXPECT_FALSE(s->isRaised());
    EXPECT_TRUE(other->isRaised());
    EXPECT_EQ(batch_->selected(), other);
}

TEST_F(HandViewTest, DraggingShowsTheCopyAndMovesTheSelection) {
    PLAYER_DATA p = hand("123m 456s 789p 11p 5s", "9m");
    batch_->MoCardActive(&p);
    // Two neighbouring tiles, so that the drag can pass from one to the other.
    MyCardSprite* a = at(5);
    MyCardSprite* b = at(4);
    batch_->touchBegan(centre(a));
    batch_->touchMoved(centre(a) + engine::Vec2(0, 200));  // above the tile: the selection holds
    EXPECT_TRUE(batch_->dragged()->isVisible());
    EXPECT_EQ(batch_->dragged()->getOpacity(), 150);
    EXPECT_EQ(batch_->selected(), a);
    // Reaching another tile hands the selection over: the new one rises and the old one drops, so
    // one of the two is up at a time.
    batch_->touchMoved(centre(b));
    EXPECT_EQ(batch_->selected(), b);
    EXPECT_TRUE(b->isRaised());
    EXPECT_FALSE(a->isRaised());
    // Cancelling ends the drag, with the copy hidden and the selected tile lowered.
    batch_->touchCancelled();
    EXPECT_FALSE(batch_->dragged()->isVisible());
    EXPECT_FALSE(b->isRaised());
}

TEST_F(HandViewTest, KongChoiceMarksTheCandidates) {
    PLAYER_DATA p = hand("5555m 456s 789p 11p", "9m");
    batch_->MoCardActive(&p);
    // The candidate list has four entries, and MJ_NO_CARD fills the unused ones.
    BYTE cands[4] = {Tile("5m"), MJ_NO_CARD, MJ_NO_CARD, MJ_NO_CARD};
    batch_->ChooseCardAfterAction(cands);
    // Mode 1 is the kong choice. One candidate code makes all four of its tiles selectable.
    EXPECT_EQ(batch_->mode(), 1);
    EXPECT_EQ(batch_->selectable().size(), 4u);
    for (MyCardSprite* s : batch_->selectable()) EXPECT_EQ(s->m_card, Tile("5m"));
}

// The first argument picks the picture family and the second the tile, numbered from 1 in the file
// name: tile 26 gives 27. Family 1 shows the same picture whatever the tile, and values outside
// the known families, such as 29 and -1, fall back to bxx.png.
TEST(MJTableCommonTest, PicturesByUse) {
    EXPECT_EQ(MJTableCommon::GetImageByByte(0, 0), "x_1.png");
    EXPECT_EQ(MJTableCommon::GetImageByByte(4, 26), "sz_27.png");
    EXPECT_EQ(MJTableCommon::GetImageByByte(1, 5), "bz.png");
    EXPECT_EQ(MJTableCommon::GetImageByByte(12, 3), "szx_4.png");
    EXPECT_EQ(MJTableCommon::GetImageByByte(28, 3), "x_4.png");
    EXPECT_EQ(MJTableCommon::GetImageByByte(29, 3), "bxx.png");
    EXPECT_EQ(MJTableCommon::GetImageByByte(-1, 3), "bxx.png");
    EXPECT_EQ(MJTableCommon::GetChair(0, 3), 3);
    // The seat is counted from the first chair, modulo 4: (1 - 2 + 4) % 4 = 3.
    EXPECT_EQ(MJTableCommon::GetChair(2, 1), 3);
}

TEST(MJTableCommonTest, Voices) {
    MJRand48 r(3);
    EXPECT_EQ(MJTableCommon::GetSoundByByte(0, 5, &r), "sound/man/5.mp3");
    std::string v = MJTableCommon::GetSoundByByte(1, 9, &r);
    // This tile has three recordings in the woman's voice and the generator picks one, so each of
    // the three is accepted.
    EXPECT_TRUE(v == "sound/woman/9-0.mp3" || v == "sound/woman/9-1.mp3" || v == "sound/woman/9-2.mp3") << v;
    EXPECT_EQ(MJTableCommon::GetSoundByCommand(0, MJ_CMD_MINGGANG, &r), "sound/man/gang-2.mp3");
    EXPECT_EQ(MJTableCommon::GetSoundByCommand(1, MJ_CMD_HU, &r), "sound/woman/hu.mp3");
    EXPECT_EQ(MJTableCommon::GetSoundByCommand(1, 81, &r), "sound/woman/hu2.mp3");
}

TEST(MJGameUtilsTest, ModuleGeneratorStartsAtZeroAndStaysInRange) {
    // The seed is static and shared, so it is reset to make the first value independent of tests
    // that ran earlier.
    MJGameUtils::s_seed = 0;
    // first seed 2531011: (s ^ (s >> 15)) % 10
    uint32_t s = 2531011u;
    // Worked through: 2531011 >> 15 is 77, the exclusive or gives 2530958, and the remainder by 10
    // is 8.
    EXPECT_EQ(MJGameUtils::getRandomInt(0, 9), static_cast<int>((s ^ (s >> 15)) % 10));
    for (int i = 0; i < 200; ++i) {
        // Both ends are included, so -3 to 3 allows seven values, and a negative lower bound has
        // to work.
        int v = MJGameUtils::getRandomInt(-3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
    }
}

}  // namespace

// Fixture of the table and screen tests: layouts of tests/fixtures/mahjong, a generated sprite
// sheet with every picture the table names, three matched opponents and a seeded table.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "modules/mahjong/GameDeskLayer.h"
#include "modules/mahjong/MJGameInfo.h"
#include "modules/mahjong/MJRandom.h"
#include "tests/framework/cce/LayoutTestSupport.h"
#include "tests/modules/mahjong/MJTestSupport.h"

// The table's kong step, for a kong the engine does not list.
struct MJDeskTestAccess {
    // Goes past the buttons and the engine's list, so a test can ask for a kong of a tile that
    // GetGangMine does not hold.
    static void ChooseKong(GameDeskLayer& desk, BYTE chair, BYTE tile) { desk.Action_ChooseMoGCard(chair, tile); }
};

namespace mjtest {

// Builds one frame of the sheet. The frames share the origin {0,0} and overlap, which does no harm
// as the image is plain white. Offset zero and a source size equal to the frame mean nothing is
// trimmed. The name goes into the XML unescaped, so it must not contain & or <.
inline std::string frameEntry(const std::string& name, int w, int h) {
    return "<key>" + name + "</key><dict><key>frame</key><string>{{0,0},{" + std::to_string(w) + "," +
           std::to_string(h) +
           "}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>" +
           "<key>sourceColorRect</key><string>{{0,0},{" + std::to_string(w) + "," + std::to_string(h) +
           "}}</string><key>sourceSize</key><string>{" + std::to_string(w) + "," + std::to_string(h) +
           "}</string></dict>";
}

// "image/game0.plist": tiles 60 x 90, everything else 80 x 80.
inline std::string sheet() {
    // Picture numbers run from 1 to 27, while the sound files of writeTableFiles use 0 to 26. Six
    // prefixes give 162 tile faces.
    std::string frames;
    for (const char* prefix : {"sz_", "x_", "sfx_", "szx_", "yx_", "zx_"})
        for (int n = 1; n <= 27; ++n) frames += frameEntry(prefix + std::to_string(n) + ".png", 60, 90);
    for (const char* back : {"bh.png", "bs.png", "bsx.png", "bxx.png", "by.png", "bz.png"})
        frames += frameEntry(back, 60, 90);
    for (const char* other :
         {"timer_bj.png",     "timer_x.png",      "timer_z.png",      "timer_s.png",    "timer_y.png",
          "action_x1.png",    "action_p1.png",    "action_g1.png",    "action_h1.png",  "action_wan1.png",
          "action_tiao1.png", "action_tong1.png", "dingque_word.png", "mark_wan.png",   "mark_tiao.png",
          "mark_tong.png",    "mark_hu.png",      "mark_zimo.png",    "mark_jipin.png", "mark_zhuang.png",
          "action_a_p.png",   "action_a_h.png",   "action_a_g.png",   "icon_boy_1.png"})
        frames += frameEntry(other, 80, 80);
    // The size given here must match the 128 x 128 image that writeTableFiles draws; both frame
    // sizes, 60 x 90 and 80 x 80, fit inside it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" +
           frames +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>game0.png</string><key>size</key><string>{128,128}</string>"
           "</dict></dict></plist>";
}

// The files the table and its screens ask for, written into the folder: the sheet with its image,
// the button image, the clock's bitmap font, and every sound (music, effects and both voices'
// tiles and commands).
inline void writeTableFiles(const std::string& dir) {
    // The folder and the name are joined as they are, so dir must end in a slash. A file whose
    // folder does not exist is not written, and no error is raised.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + name, std::ios::binary) << text;
    };
    // Four bytes of 255 per pixel give opaque white. The last argument is the row length in bytes:
    // 128 pixels make 512.
    auto png = [&](const std::string& name, int w, int h) {
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
        stbi_write_png((dir + name).c_str(), w, h, 4, px.data(), w * 4);
    };
    // mkdir creates one level at a time, so "sound" has to come before its two voice folders, and
    // the folders before the files.
    for (const char* sub : {"image", "fonts", "sound", "sound/man", "sound/woman"})
        ::mkdir((dir + sub).c_str(), 0755);
    write("image/game0.plist", sheet());
    png("image/game0.png", 128, 128);
    png("button.png", 120, 48);
    std::ifstream font(std::string(GH_SOURCE_DIR) + "/tests/fixtures/cce/digits.fnt");
    std::string fnt((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
    // 10 is the length of "digits.png". If the fixture did not name that image, find would return
    // npos and replace would throw.
    fnt.replace(fnt.find("digits.png"), 10, "font1.png");
    write("fonts/font1.fnt", fnt);
    png("fonts/font1.png", 64, 64);
    // The sounds are empty files: they have to be found, not decoded.
    for (const char* effect : {"gaming", "give", "shuffle", "win"}) write(std::string("sound/") + effect + ".mp3", "");
    std::vector<std::string> names = {"hu", "hu1", "hu2", "gang-0", "gang-1", "gang-2", "angang-0", "angang-1"};
    for (int i = 0; i < 5; ++i) names.push_back("peng" + std::to_string(i));
    for (int t = 0; t < 27; ++t) {
        // Seven tiles have several recordings, named with a suffix: tile 0 gives "0-0" and "0-1",
        // tile 9 gives "9-0" to "9-2". The other twenty have one plain name such as "1".
        int variants = (t == 0 || t == 10 || t == 25 || t == 26) ? 2 : (t == 9 || t == 18 || t == 22) ? 3 : 0;
        if (variants == 0) names.push_back(std::to_string(t));
        for (int v = 0; v < variants; ++v) names.push_back(std::to_string(t) + "-" + std::to_string(v));
    }
    // 8 fixed names, 5 pongs and 37 tile names make 50 files for each voice.
    for (const char* voice : {"sound/man/", "sound/woman/"})
        for (const std::string& n : names) write(voice + n + ".mp3", "");
}

// Gives each test the same start: seed 7, a clock fixed at 1000, three opponents and a running,
// empty scene. The test creates its own desk, after it has changed the opponents or the user if it
// needs to.
class TableTest : public LayoutTest {
  protected:
    // With this on, a picture or sound the table asks for has to be among the generated files or
    // in the fixture folder.
    bool failOnMissingResources() const override { return true; }
    void SetUp() override {
        LayoutTest::SetUp();
        // The generated folder stands first, so its files are found before fixtures of the same
        // name.
        engine::FileUtils::getInstance()->setSearchPaths(
            {dir_, std::string(GH_SOURCE_DIR) + "/tests/fixtures/mahjong/"});
        writeTableFiles(dir_);
        random_.Seed(7);
        // The table gets the addresses of two members of this fixture. They must stay valid as
        // long as a desk can use them, and TearDown withdraws them before the fixture is
        // destroyed.
        GameDeskLayer::setRandomSource(&random_, &clock_);
        setOpponents(3);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        // One frame lets the director take up the scene before a test adds a desk to it.
        testsupport::stepFrames(1);
    }
    void TearDown() override {
        GameDeskLayer::setRandomSource(nullptr, nullptr);
        MJGameInfo::clearPlayers();
        LayoutTest::TearDown();
    }
    // Replaces the list instead of adding to it, so a test can call it again after SetUp. The
    // opponents are p1 with 1000, p2 with 2000 and p3 with 3000; p2 is the one with gender 2.
    static void setOpponents(int n) {
        MJGameInfo::clearPlayers();
        for (int i = 0; i < n; ++i) {
            auto* p = new mj::PlayerInfo();
            p->realname = "p" + std::to_string(i + 1);
            p->score = 1000 * (i + 1);
            p->gender = i == 1 ? 2 : 1;
            MJGameInfo::players.push_back(p);
        }
    }
    // Seconds of the table's clock, in frames of a fixed delta.
    static void seconds(float s) { testsupport::stepFrames(static_cast<int>(s * 4 + 0.5f), 0.25f); }

    MJRand48 random_;
    MJFixedClock clock_{1000};
    engine::Scene* scene_ = nullptr;
};

// Rewrites a chair's concealed tiles (no drawn tile).
inline void setHand(CGameLogical& g, BYTE chair, const std::string& text) {
    // Writes straight into the engine's data and leaves the wall and the other chairs alone, so
    // the tiles in play need not be four of each kind afterwards.
    PLAYER_DATA& p = MJTestAccess::Player(g, chair);
    std::memset(p.cards, MJ_NO_CARD, sizeof(p.cards));
    // Slot 0 of each suit list is set to 0 after the fill, so ListInsert starts from empty lists.
    for (int s = 0; s < MJ_LIST_COUNT; ++s) p.cards[s][0] = 0;
    for (BYTE t : Tiles(text)) CGameLogical::ListInsert(p.cards[CGameLogical::GetCardType(t)], t);
    // The count comes from the chair's melds, not from the text. Melds must be added first, and
    // the text must then name the matching number of tiles: 13 without a meld, 10 with one.
    p.handCount = static_cast<BYTE>(13 - 3 * MJTestAccess::Stand(g, chair).count);
    p.drawnCard = MJ_NO_CARD;
    p.state = MJ_STATE_WAIT;
    // Offers left from the earlier hand are wiped; the next draw or discard sets them anew.
    std::memset(MJTestAccess::Choose(g, chair), 0, 4);
}

// The next tiles of the wall.
inline void setWall(CGameLogical& g, const std::string& next) {
    // Overwrites tiles from the draw position on and moves nothing. "5m 9s" makes 5m the next tile
    // and 9s the one after it; text running past the end of the deck is cut off.
    CARD_BUF& deck = MJTestAccess::Deck(g);
    std::vector<BYTE> tiles = Tiles(next);
    for (size_t i = 0; i < tiles.size() && deck.pos + i < MJ_DECK_SIZE; ++i)
        deck.cards[deck.pos + i] = tiles[i];
}

// The chairs' hands as written, then the chair draws.
inline void arrange(CGameLogical& g, const std::string (&hands)[4], const std::string& wall, BYTE drawer) {
    for (BYTE c = 0; c < 4; ++c) setHand(g, c, hands[c]);
    setWall(g, wall);
    // InitHuList works from the concealed tiles, so it has to run after the hands are written and
    // before the draw.
    for (BYTE c = 0; c < 4; ++c) g.InitHuList(c);
    MJTestAccess::Phase(g) = MJ_PHASE_PLAY;
    // The hand is made to look under way, so the coming draw does not pass for a chair's first
    // one.
    MJTestAccess::FirstRound(g) = 0;
    for (int c = 0; c < MJ_CHAIRS; ++c) MJTestAccess::DrawCount(g)[c] = 2;
    // The draw comes last: it takes the first tile of the wall set above and works out the
    // drawer's choices from the new hand.
    MJTestAccess::DealCard(g, drawer);
}


// What a tapping user did over its hands.
struct TapCounts {
    // Totals that playByTapping adds to and does not reset, so one object can collect several
    // hands.
    int wins = 0, kongs = 0, pongs = 0, discards = 0;
};

// Plays the table's hand to its end (the result panel beside the table) with a user who picks wan
// as its missing suit, taps every win, kong and pong it is offered, and discards by tapping the
// tile the clock would discard. Every tap must be taken.
inline void playByTapping(GameDeskLayer* desk, TapCounts* counts, bool* over) {
    // A failed ASSERT returns from this function and not from the test. The caller therefore has
    // to check *over, which stays false in that case.
    CGameLogical& g = *desk->GetLogic();
    ActionBatchNode* actions = desk->GetActions();
    auto shown = [&](const char* name) {
        engine::Node* b = actions->button(name);
        return actions->isVisible() && b && b->isVisible();
    };
    *over = false;
    // At a quarter second per frame this allows 3000 seconds of table time, so a hand that hangs
    // ends the loop with *over false.
    for (int frame = 0; frame < 4 * 3000 && !*over; ++frame) {
        int state = desk->GetDeskState();
        if (state == DESK_DINGQUE && actions->isVisible()) {
            ASSERT_TRUE(engine::input::tapNode(actions->button("action_wan")));
        } else if (state == DESK_AFTERMO || state == DESK_ANSWER) {
            // Melds before the tap, to tell afterwards whether the tap really added one.
            int stands = g.GetStandCard()[0].count;
            if (shown("action_h")) {
                ASSERT_TRUE(engine::input::tapNode(actions->button("action_h")));
                EXPECT_TRUE(g.IsHuChair(0));
                ++counts->wins;
            } else if (shown("action_g")) {
                ASSERT_TRUE(engine::input::tapNode(actions->button("action_g")));
                // With several possible kongs the button opens a choice, and a second tap on one
                // of the selectable tiles settles it. With a single candidate the kong is taken at
                // once.
                if (desk->GetDeskState() == DESK_CHOOSEGANG) {
                    ASSERT_FALSE(desk->GetMyCards()->selectable().empty());
                    ASSERT_TRUE(engine::input::tapNode(desk->GetMyCards()->selectable()[0]));
                }
                EXPECT_NE(desk->GetDeskState(), DESK_CHOOSEGANG);
                EXPECT_NE(desk->GetDeskState(), state) << "the kong was not taken";
                // An added kong that others may rob has not changed the melds yet, so it is
                // recognised by IsQiangGang.
                if (g.GetStandCard()[0].count > stands || g.IsQiangGang()) ++counts->kongs;
            } else if (shown("action_p")) {
                ASSERT_TRUE(engine::input::tapNode(actions->button("action_p")));
                EXPECT_NE(desk->GetDeskState(), DESK_ANSWER) << "the pong was not taken";
                if (g.GetStandCard()[0].count > stands) ++counts->pongs;
            }
        } else if (state == DESK_OUT && desk->GetActChair() == 0 && g.GetCurChair() == 0) {
            MyCardSprite* tile = desk->GetMyCards()->GetForceOutCard();
            ASSERT_NE(tile, nullptr);
            // The code is read before the tap, because the discard can change what the sprite
            // shows.
            BYTE code = tile->m_card;
            // MJ_NO_CARD stands for a game without a missing suit and switches off the check
            // below.
            BYTE que = g.IsMissingSuitMode() ? g.GetDingQue()[0].suit : MJ_NO_CARD;
            ASSERT_TRUE(engine::input::tapNode(tile));
            ASSERT_EQ(g.GetLastOutChair(), 0) << "the tapped tile was not discarded";
            EXPECT_EQ(g.GetLastOutCard(), code);
            // a tile of another suit goes only when no tile of the missing suit is left
            if (que != MJ_NO_CARD && CGameLogical::GetCardType(code) != que) {
                for (MyCardSprite* s : desk->GetMyCards()->cards()) {
                    // Hidden sprites may still carry an old code, so they are left out.
                    EXPECT_FALSE(s->isVisible() && CGameLogical::GetCardType(s->m_card) == que);
                }
            }
            ++counts->discards;
        }
        testsupport::stepFrames(1, 0.25f);
        // The result panel is added beside the desk, not inside it, so it is looked for among the
        // parent's children.
        if (engine::Node* parent = desk->getParent())
            for (engine::Node* n : parent->getChildren())
                if (n->getName() == "resultRoot") *over = true;
    }
}

}  // namespace mjtest

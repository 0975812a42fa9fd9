// Skills, the laser and the props on the play field of tests/fixtures/fishing.
#include <algorithm>

#include "tests/modules/fishing/FishingTestSupport.h"

using engine::Node;
using engine::Vec2;

namespace {

class FishingSkillTest : public FishingTest {
  protected:
    // cool-downs of one second, so skills come ready quickly
    void openReady() {
        zone_.options = {{"time_skill1", "1"}, {"time_skill2", "1"}, {"time_skill3", "1"}};
        open();
        testsupport::stepFrames(65);
    }
};

TEST_F(FishingSkillTest, TheButtonsOfTheLayout) {
    openReady();
    const struct {
        const char* button;
        int level;
    } steps[] = {{"addBtn5", 5}, {"addBtn5", 6}, {"addBtn5", 7}, {"addBtn5", 7}, {"subtractBtn5", 6}};
    for (const auto& s : steps) {
        ASSERT_TRUE(engine::input::clickNamed(s.button)) << s.button;
        EXPECT_EQ(game_->getLevel(), s.level) << s.button;
    }
    for (int i = 0; i < 8; ++i) engine::input::clickNamed("subtractBtn5");
    EXPECT_EQ(game_->getLevel(), 1);
    EXPECT_TRUE(game_->bullets().empty());  // no shot from the cannon's area

    ASSERT_TRUE(engine::input::clickNamed("jineng2"));
    EXPECT_EQ(game_->getSkillMode(), 2);
    engine::input::clickNamed("addBtn5");  // the level stays in mode 2
    EXPECT_EQ(game_->getLevel(), 11);
    ASSERT_TRUE(engine::input::clickNamed("jineng1"));
    EXPECT_EQ(game_->getSkillMode(), 1);
    ASSERT_TRUE(engine::input::clickNamed("jineng1"));
    EXPECT_EQ(game_->getLevel(), 1);

    int64_t coins = game_->getCoins();
    ASSERT_TRUE(engine::input::clickNamed("zhadanBtn"));
    EXPECT_EQ(game_->getPropCount(1), 3);
    EXPECT_EQ(game_->getCoins(), coins - 100);
}

TEST_F(FishingSkillTest, NoSkillBeforeItsFirstCoolDown) {
    open();
    for (int s = 1; s <= 3; ++s) {
        EXPECT_TRUE(game_->isSkillCooling(s));
        game_->jinengPressed(s);
        EXPECT_FALSE(game_->isSkillArmed(s));
    }
    EXPECT_EQ(game_->getLevel(), 4);
}

TEST_F(FishingSkillTest, ArmingAndDisarming) {
    openReady();
    game_->jinengPressed(1);
    EXPECT_TRUE(game_->isSkillArmed(1));
    EXPECT_EQ(game_->getSkillMode(), 1);
    EXPECT_EQ(game_->getLevel(), 10);
    game_->jinengPressed(1);  // pressed again: disarmed
    EXPECT_FALSE(game_->isSkillArmed(1));
    EXPECT_EQ(game_->getSkillMode(), 0);
    EXPECT_EQ(game_->getLevel(), 4);

    // rockets armed, then skill 1: the rocket cannon goes, skill 1 is armed over the old level
    game_->jinengPressed(3);
    EXPECT_TRUE(game_->isRocketMode());
    EXPECT_EQ(game_->getLevel(), 9);
    game_->jinengPressed(1);
    EXPECT_FALSE(game_->isRocketMode());
    EXPECT_TRUE(game_->isSkillArmed(1));
    EXPECT_EQ(game_->getLevel(), 10);
    game_->jinengPressed(1);
    EXPECT_EQ(game_->getLevel(), 4);
}

TEST_F(FishingSkillTest, SkillOneFiresAFreeBurstOfFive) {
    openReady();
    game_->jinengPressed(1);
    int64_t coins = game_->getCoins();
    shoot(Vec2(512, 700));
    EXPECT_TRUE(game_->isSkillRunning(1));
    EXPECT_TRUE(game_->isSkillCooling(1));
    // another skill does nothing while it runs
    game_->jinengPressed(2);
    EXPECT_FALSE(game_->isSkillArmed(2));
    shoot(Vec2(300, 700));  // mode 1 without the skill armed: no shot
    testsupport::stepFrames(75);
    EXPECT_EQ(game_->getCoins(), coins);
    EXPECT_EQ(game_->getSkillMode(), 0);
    EXPECT_FALSE(game_->isSkillRunning(1));
    EXPECT_EQ(game_->getLevel(), 4);
    // the five shots are tag 10 and kill directly
    Fishing* f = fishAt(16, Vec2(512, 500));
    EXPECT_TRUE(isActive(f));
}

TEST_F(FishingSkillTest, SkillOneShotsKillDirectly) {
    openReady();
    Fishing* f = fishAt(16, Vec2(512, 400));
    game_->jinengPressed(1);
    shoot(Vec2(512, 700));
    ASSERT_TRUE(testsupport::stepUntil([&] { return f->getisBounding(); }, 60));
    testsupport::stepFrames(70);
    EXPECT_EQ(game_->getCoins(), 9900 + 2 * 16 * 50);
}

TEST_F(FishingSkillTest, FiveRocketsThenTheSkillEnds) {
    openReady();
    game_->jinengPressed(3);
    int64_t coins = game_->getCoins();
    for (int i = 0; i < 5; ++i) shoot(Vec2(200 + 100 * i, 700));
    EXPECT_EQ(game_->getRocketsLeft(), 0);
    EXPECT_EQ(game_->bullets().size(), 5u);
    EXPECT_EQ(game_->getCoins(), coins);
    EXPECT_TRUE(game_->isSkillRunning(3));
    shoot(Vec2(600, 700));  // ends the skill instead of firing
    EXPECT_EQ(game_->bullets().size(), 5u);
    EXPECT_FALSE(game_->isRocketMode());
    EXPECT_FALSE(game_->isSkillRunning(3));
    EXPECT_EQ(game_->getLevel(), 4);
}

TEST_F(FishingSkillTest, SkillTwoAutoFiresAtTheMarkerForFiveSeconds) {
    openReady();
    game_->jinengPressed(2);
    int64_t coins = game_->getCoins();
    shoot(Vec2(300, 50));  // raised to 0.2 H
    Node* marker = root_->getChildByName("zhunxin");
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isVisible());
    EXPECT_EQ(marker->getPosition(), Vec2(300, 0.2f * 768));
    testsupport::stepFrames(12);  // one shot every 0.1 s, each gone when it reaches the marker
    EXPECT_GE(game_->bullets().size(), 2u);
    EXPECT_EQ(game_->bullets()[0]->getTag(), 4);
    EXPECT_EQ(game_->getCoins(), coins);
    testsupport::stepFrames(5 * 60);
    EXPECT_FALSE(marker->isVisible());
    EXPECT_EQ(game_->getSkillMode(), 0);
    EXPECT_EQ(game_->getLevel(), 4);
    // the shots went to the aim point and were dropped there
    testsupport::stepFrames(60);
    EXPECT_TRUE(game_->bullets().empty());
}

TEST_F(FishingSkillTest, TheGaugeChargesTheLaser) {
    open();
    game_->getScore(5, Vec2(100, 100));  // kinds below 6 add nothing
    EXPECT_EQ(game_->getGauge(), 0);
    game_->getScore(12, Vec2(100, 100));
    EXPECT_EQ(game_->getGauge(), 2);
    for (int i = 0; i < 49; ++i) game_->getScore(12, Vec2(100, 100));
    EXPECT_TRUE(game_->isLaserReady());
    EXPECT_EQ(game_->getGauge(), 100);
    testsupport::stepFrames(1);
    EXPECT_EQ(game_->getGauge(), 0);

    Fishing* f = fishAt(16, Vec2(700, 500));
    int64_t coins = game_->getCoins();
    shoot(Vec2(700, 500));  // turns the cannon and starts the beam
    EXPECT_TRUE(game_->isLaserAiming());
    EXPECT_EQ(game_->getLevel(), 8);
    EXPECT_NE(root_->getChildByName("beam"), nullptr);
    ASSERT_TRUE(testsupport::stepUntil([&] { return f->getisBounding(); }, 60));
    testsupport::stepFrames(8 * 60);
    EXPECT_FALSE(game_->isLaserAiming());
    EXPECT_FALSE(game_->isLaserReady());
    EXPECT_EQ(root_->getChildByName("beam"), nullptr);
    EXPECT_EQ(game_->getLevel(), 4);
    EXPECT_EQ(game_->getCoins(), coins + 2 * 16 * 50);  // the beam's shots are free
    EXPECT_TRUE(game_->isLaserRunning());
    testsupport::stepFrames(2 * 60);  // 9 s after the catch
    EXPECT_FALSE(game_->isLaserRunning());
}

TEST_F(FishingSkillTest, TheLaserDuringSkillTwoIsFreeAndReturnsToTheLevelBeforeTheSkills) {
    openReady();
    game_->jinengPressed(2);
    shoot(Vec2(300, 700));  // skill 2 runs for 5 s
    ASSERT_TRUE(game_->isSkillRunning(2));
    for (int i = 0; i < 50; ++i) game_->getScore(12, Vec2(100, 100));
    ASSERT_TRUE(game_->isLaserReady());
    testsupport::stepFrames(60);
    int64_t coins = game_->getCoins();
    shoot(Vec2(600, 600));  // the beam replaces the skill-2 cannon
    ASSERT_TRUE(game_->isLaserAiming());
    EXPECT_EQ(game_->getSkillMode(), 0);
    EXPECT_FALSE(root_->getChildByName("zhunxin")->isVisible());
    // past the end skill 2 would have had: still the laser, and every beam shot free
    testsupport::stepFrames(5 * 60);
    EXPECT_EQ(game_->getLevel(), 8);
    EXPECT_EQ(game_->getCoins(), coins);
    testsupport::stepFrames(4 * 60);
    EXPECT_FALSE(game_->isLaserAiming());
    EXPECT_EQ(game_->getCoins(), coins);
    EXPECT_EQ(game_->getLevel(), 4);
    EXPECT_FALSE(game_->isSkillRunning(2));
    // the level buttons work again and a shot costs its level
    ASSERT_TRUE(engine::input::clickNamed("addBtn5"));
    EXPECT_EQ(game_->getLevel(), 5);
    shoot(Vec2(600, 600));
    EXPECT_EQ(game_->getCoins(), coins - 5 * 60);
}

// The beam started while a skill is armed, or while the rockets are under way: every shot of the
// 8 s is a free level-8 shot, the skill gives way, and the cannon comes back to its level from
// before the skill.
TEST_F(FishingSkillTest, TheBeamTakesNoSkillsShotsAndReturnsToTheLevelBeforeTheSkill) {
    const struct {
        int skill;
        int rocketsFired;  // skill 3 only: under way when the beam starts
    } cases[] = {{1, 0}, {2, 0}, {3, 0}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.skill << ", rockets fired " << c.rocketsFired);
        if (root_) {
            root_->removeFromParent();
            testsupport::stepFrames(1);
        }
        openReady();
        ASSERT_TRUE(engine::input::clickNamed("addBtn5"));
        ASSERT_EQ(game_->getLevel(), 5);
        game_->jinengPressed(c.skill);
        ASSERT_TRUE(game_->isSkillArmed(c.skill));
        for (int i = 0; i < c.rocketsFired; ++i) shoot(Vec2(200 + 100 * i, 700));
        ASSERT_EQ(game_->isSkillRunning(c.skill), c.rocketsFired > 0);
        for (int i = 0; i < 50; ++i) game_->getScore(12, Vec2(100, 100));
        ASSERT_TRUE(game_->isLaserReady());
        Fishing* f = fishAt(16, Vec2(700, 500));
        int64_t coins = game_->getCoins();
        int rockets = game_->getRocketsLeft();
        // the skill's own rockets, still flying (held, so no new shot takes their place)
        const std::vector<engine::RefPtr<Node>> earlier = game_->bullets();
        shoot(Vec2(700, 500));
        ASSERT_TRUE(game_->isLaserAiming());
        EXPECT_EQ(game_->getLevel(), 8);
        EXPECT_FALSE(game_->isSkillArmed(c.skill));
        if (c.rocketsFired == 0) {
            EXPECT_FALSE(game_->isSkillCooling(c.skill));  // disarmed unused
        }
        EXPECT_FALSE(game_->isRocketMode());
        EXPECT_EQ(game_->getSkillMode(), 0);
        size_t shots = 0;
        for (int frame = 0; frame < 8 * 60 + 10; ++frame) {
            if (frame == 60) {
                game_->jinengPressed(c.skill);  // no skill while the beam runs
                EXPECT_FALSE(game_->isSkillArmed(c.skill));
                EXPECT_EQ(game_->getLevel(), 8);
            }
            testsupport::stepFrames(1);
            for (const auto& b : game_->bullets()) {
                if (std::any_of(earlier.begin(), earlier.end(),
                                [&](const auto& e) { return e.get() == b.get(); }))
                    continue;
                ASSERT_EQ(b->getTag(), 8) << "frame " << frame;
                ++shots;
            }
            EXPECT_LE(game_->getRocketsLeft(), rockets);
            EXPECT_GE(game_->getRocketsLeft(), 0);
        }
        EXPECT_GT(shots, 0u);
        EXPECT_FALSE(game_->isLaserAiming());
        EXPECT_TRUE(f->getisBounding());
        EXPECT_EQ(game_->getCoins(), coins + 2 * 16 * 50);  // what the beam pays with no skill
        EXPECT_EQ(game_->getLevel(), 5);
        EXPECT_EQ(game_->getSkillMode(), 0);
        EXPECT_FALSE(game_->isRocketMode());
        EXPECT_FALSE(game_->isSkillRunning(c.skill));
        // a skill only armed was not used: ready again, whole
        if (c.rocketsFired == 0) {
            game_->jinengPressed(c.skill);
            EXPECT_TRUE(game_->isSkillArmed(c.skill));
            if (c.skill == 3) {
                EXPECT_EQ(game_->getRocketsLeft(), 5);
            }
            game_->jinengPressed(c.skill);
            EXPECT_EQ(game_->getLevel(), 5);
        }
        // an ordinary shot costs its level again
        int64_t before = game_->getCoins();
        shoot(Vec2(600, 600));
        EXPECT_EQ(game_->getCoins(), before - 5 * 60);
    }
}

TEST_F(FishingSkillTest, PropsAreBoughtByThreeAndPlaced) {
    open();
    game_->setCoins(50);
    game_->daojuPressed(1);
    EXPECT_EQ(game_->getCoins(), -50);  // may go below 0
    EXPECT_EQ(defen(), -100);
    EXPECT_EQ(game_->getPropCount(1), 3);
    EXPECT_TRUE(game_->isPropArmed(1));
    EXPECT_TRUE(root_->getChildByName("daoju1Action")->isVisible());
    // the trap instead: bought, armed, the bomb disarmed
    game_->setCoins(2000);
    game_->setLevel(1);
    game_->createBattery();
    game_->daojuPressed(2);
    EXPECT_FALSE(game_->isPropArmed(1));
    EXPECT_TRUE(game_->isPropArmed(2));
    EXPECT_EQ(game_->getCoins(), 1800);
    Fishing* f = fishAt(1, Vec2(300, 400));
    shoot(Vec2(300, 400));
    EXPECT_EQ(game_->getPropCount(2), 2);
    EXPECT_TRUE(game_->bullets().empty());
    // the trap joins the field after 1 s, then opens a level-6 net on the first fish
    testsupport::stepFrames(75);
    EXPECT_TRUE(f->getisBounding());
    EXPECT_TRUE(game_->explosions().empty());
    // outside the markers nothing is placed
    shoot(Vec2(20, 400));
    EXPECT_EQ(game_->getPropCount(2), 2);
    shoot(Vec2(600, 600));
    shoot(Vec2(600, 600));
    EXPECT_EQ(game_->getPropCount(2), 0);
    EXPECT_FALSE(game_->isPropArmed(2));
    EXPECT_FALSE(root_->getChildByName("daoju2Action")->isVisible());
}

TEST_F(FishingSkillTest, ABombKillsForHalfTheKind) {
    open();
    game_->setCoins(2000);
    game_->daojuPressed(1);  // 1900
    Fishing* f = fishAt(10, Vec2(400, 400));
    shoot(Vec2(400, 400));
    testsupport::stepFrames(70);
    EXPECT_TRUE(f->getisBounding());
    testsupport::stepFrames(70);
    EXPECT_EQ(game_->getCoins(), 1900 + 2 * 5 * 50);
    EXPECT_TRUE(game_->explosions().empty());
    EXPECT_EQ(root_->getChildByName("bombBlast"), nullptr);
}

}  // namespace

/*
 * Runs one game on the star board: it deals the stars, turns taps into removals or prop effects,
 * closes the gaps and ends the game when no group of two is left. cells_ holds the sprites by cell
 * index, while star::Board snapshots of their colours answer the questions about groups, falls and
 * closing columns. A plain tap removes stars on touch began and they settle on touch ended; after
 * a hammer or bomb they settle at once. Points go to "defen" immediately and to the running total
 * as coins land, and prop costs gather in "daojufen" until the result is posted.
 */
#include "modules/star/STARGameController.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "app/CCEManager.h"
#include "app/ConfirmController.h"
#include "engine/Actions.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCEReader.h"
#include "modules/star/STARDataInformation.h"

CCE_IMPLEMENT_CLASS(STARGameController)

namespace {

constexpr float kDropRow = 32;
// Tag for the board's shake and the stars' settling moves, so that these can be stopped without
// touching other actions. The next number, 7002, marks the idle prompt when it has to run on the
// board itself.
constexpr int kMoveTag = 7001;
constexpr const char* kHints[] = {"chongxinpailieSprite1", "chongxinpailieSprite2", "chuizhiSprite1",
                                  "chuizhiSprite2",        "zhadanSprite1",         "zhadanSprite2"};

engine::UserDefault* settings() {
    return engine::UserDefault::getInstance();
}

void playEffect(const std::string& path) {
    cce::CCEDirector::getInstance()->playEffect(path, false);
}

void addParticle(engine::Node* parent, const std::string& file, const engine::Vec2& at) {
    if (engine::ParticleSystem* p = engine::ParticleSystem::create(file)) {
        p->setPosition(at);
        parent->addChild(p, 10);
    }
}

std::string frameOf(int colour) {
    return "block" + std::to_string(colour) + ".png";
}

}  // namespace

void STARGameController::onEnter() {
    cce::CCEController::onEnter();
    board_ = getOwner();
    if (!board_ || !m_reader) return;
    engine::Node* scene = board_->getParent();
    zone_ = scene ? static_cast<Zone*>(scene->getUserData()) : nullptr;
    engine::log("STARGameController zone %d", zone_ ? zone_->id : 0);
    if (zone_) options_ = zone_->options;

    hammerCost_ = kHammerCost;
    bombCost_ = kBombCost;
    changeCost_ = kChangeColourCost;

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Sizes are relative to a width of 1024 with cells of 64: a visible width of 512 gives a scale
    // of 0.5 and cells of 32. Star positions and the touch mapping depend on both values, so they
    // are set before any star is dealt.
    starScale_ = visible.width / 1024;
    cell_ = starScale_ * 64;
    winSize_ = engine::Director::getInstance()->getWinSize();
    boardStart_ = board_->getPosition();
    marked_.clear();
    prompted_.clear();

    rootLayer_ = m_reader->getNode("rootLayer");
    targetLabel_ = m_reader->getLabel("targetLable");
    ratioLabel_ = m_reader->getLabel("ratioLabel");
    propLabel_ = m_reader->getLabel("proplabel");
    guoguan_ = m_reader->getNode("guoguanSprite");
    hammerBtn_ = m_reader->getWidget("hammerBtn");
    bombBtn_ = m_reader->getWidget("bombBtn");
    changeBtn_ = m_reader->getWidget("changeColorBtn");
    // Without a root layer the board takes its place. Prompt timers then share a node with the
    // deal and the shake, which is why later code compares the two before calling stopAllActions.
    if (!rootLayer_) rootLayer_ = board_;
    if (propLabel_) propLabel_->setVisible(false);
    if (guoguan_) guoguan_->setVisible(false);
    hints_.clear();
    for (const char* name : kHints) {
        if (engine::Node* n = m_reader->getNode(name)) {
            hints_[name] = n;
            n->setVisible(false);
        }
    }

    STARDataInformation* info = STARDataInformation::getInstance();
    if (targetLabel_) targetLabel_->setString("0/" + std::to_string(info->getZoneNumber()));
    if (ratioLabel_) ratioLabel_->setString(std::to_string(info->getratio()));
    engine::AudioEngine::getInstance()->preload("sound/selectboy.mp3");

    onTouchStar();
    propBtn();
    MyInit();
}

void STARGameController::onExit() {
    cce::CCEController::onExit();
    // score replies go to the settings object, which outlives the board
}

// Resets the saved and in-memory state for a new game. "daojufen" and "defen" go back to 0 so that
// nothing from the previous game enters the next result. It needs the cell size, costs and widgets
// from onEnter, so it is called last there.
void STARGameController::MyInit() {
    hammerSelected_ = bombSelected_ = false;
    targetReached_ = false;
    settings()->setInt64ForKey("zongfen", userCoins());
    settings()->setInt64ForKey("daojufen", 0);
    settings()->setIntegerForKey("onGaming", 0);
    settings()->setInt64ForKey("defen", 0);
    STARDataInformation::getInstance()->settotalScore(0);
    refreshrop();
    propMode_ = 0;
    addStar();
    started_ = gameOver_ = propRemoved_ = false;
    touchEnabled_ = true;
    if (engine::ui::Widget* back = m_reader->getWidget("backBtn"))
        back->addClickEventListener([this](engine::Ref*) { onBackButton(); });
    if (engine::ui::Widget* pause = m_reader->getWidget("pauseBtn"))
        pause->addClickEventListener([this](engine::Ref*) { onPauseButton(); });
}

int64_t STARGameController::userCoins() const {
    return CCEManager::getInstance()->getUser()->score;
}

engine::Vec2 STARGameController::cellCentre(int column, int row) const {
    return engine::Vec2(cell_ / 2 + column * cell_, cell_ / 2 + row * cell_);
}

// row is the cell the star belongs to and atRow the height where it is drawn, so a star can belong
// to row 3 while waiting at row 32. Returns null only when the fallback frame fails too; board()
// then counts the cell as empty.
STARStarSprite* STARGameController::newStar(int colour, int column, int row, int id, float atRow) {
    STARStarSprite* s = STARStarSprite::create(frameOf(colour), colour, column, row, id);
    if (!s) {
        // a missing frame still leaves the cell a sprite of its colour
        engine::log("STARGameController missing frame %s", frameOf(colour).c_str());
        s = STARStarSprite::create("block0.png", colour, column, row, id);
    }
    if (!s) return nullptr;
    s->colour = colour;
    s->setScale(starScale_);
    s->setPosition(engine::Vec2(cell_ / 2 + column * cell_, cell_ / 2 + atRow * cell_));
    return s;
}

void STARGameController::placeInCell(STARStarSprite* s, int column, int row) {
    const int cell = star::cellIndex(column, row);
    if (STARStarSprite* old = cells_[cell].get()) old->removeFromParent();
    cells_[cell] = s;
    if (s) board_->addChild(s, 2);
}

void STARGameController::addStar() {
    srand48(static_cast<long>(time(nullptr)));
    nextId_ = 0;
    for (int c = 0; c < star::kColumns; ++c) {
        for (int r = 0; r < star::kRows; ++r) {
            const int colour = star::drawColour();
            placeInCell(newStar(colour, c, r, nextId_++, kDropRow), c, r);
        }
    }
    StarDrop(0);
}

// Schedules the fall cell by cell, with later starts for higher rows and columns: column 2, row 3
// waits 0.632 s and gets a fall time of 1.016 s. Touches are refused for 2 s, and 4 s after that
// the first idle prompt runs.
void STARGameController::StarDrop(int) {
    dealing_ = true;
    if (rootLayer_ != board_) rootLayer_->stopAllActions();
    for (int i = 0; i < star::kColumns; ++i) {
        for (int j = 0; j < star::kRows; ++j) {
            const int cell = star::cellIndex(i, j);
            const float duration = 1 + i * 0.008f;
            auto drop = [this, cell, j, duration]() {
                // The star is looked up when the delay ends, since the cell may hold another
                // sprite, or none, by then.
                STARStarSprite* s = cells_[cell].get();
                if (!s) return;
                // from wherever it waits, down to its cell
                const float distance = s->getPosition().y - cellCentre(0, j).y;
                s->stopActionByTag(kMoveTag);
                s->moveBy(duration, distance, j);
            };
            std::vector<engine::FiniteTimeAction*> steps{engine::DelayTime::create(j * 0.2f + i * 0.016f),
                                                         engine::CallFunc::create(drop),
                                                         engine::DelayTime::create(0.85f)};
            if (i == star::kColumns - 1)
                steps.push_back(engine::CallFunc::create([] { playEffect("sound/selectboy.mp3"); }));
            board_->runAction(engine::Sequence::create(steps));
        }
    }
    board_->runAction(engine::Sequence::create(
        engine::DelayTime::create(2), engine::CallFunc::create([this] { dealing_ = false; }),
        engine::DelayTime::create(4), engine::CallFunc::create([this] { removePrompt(true); }), nullptr));
}

void STARGameController::onTouchStar() {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return touchBegan(t); };
    listener->onTouchEnded = [this](engine::Touch*, engine::Event*) { touchEnded(); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  board_);
}

// Returning false drops the touch, so touchEnded doesn't follow. A tap above the top row is
// accepted for its particles alone and leaves started_ and the prompt as they were.
bool STARGameController::touchBegan(engine::Touch* touch) {
    if (gameOver_ || dealing_ || !touchEnabled_) return false;
    const engine::Vec2 p = board_->convertTouchToNodeSpace(touch);
    if (p.x < 0 || p.x >= star::kColumns * cell_ || p.y < 0) return false;  // beside or below the board
    if (p.y >= star::kRows * cell_) {
        addParticle(board_, "particle/touch.plist", p);
        return true;
    }
    // From here the game counts as started, even when the tapped cell turns out to be empty, so
    // the back button asks for confirmation.
    started_ = true;
    // With cells of 64 a touch at (200, 130) gives column 3, row 2.
    const int column = static_cast<int>(p.x / cell_), row = static_cast<int>(p.y / cell_);
    STARStarSprite* s = starAt(column, row);
    if (!s || s->colour == star::kEmpty) return false;
    stopPrompt();

    if (propMode_ == 0) {
        checkStar(s, marked_);
        removeSatr();
    } else if (propMode_ == 1 || propMode_ == 2) {
        const bool isHammer = propMode_ == 1;
        // charged only when the prop is applied
        if (userCoins() >= 0 && !gameOver_) {
            const int cost = isHammer ? hammerCost_ : bombCost_;
            // The cost is noted as a negative amount, which saveScore adds to the posted result.
            // hammer and bomb replace the tapped sprite, so s isn't used after them.
            settings()->setInt64ForKey("daojufen", settings()->getInt64ForKey("daojufen", 0) - cost);
            if (isHammer)
                hammer(s);
            else
                bomb(s);
            setButtonImage(isHammer ? hammerBtn_ : bombBtn_, isHammer ? "btn_hammer.png" : "btn_bomb.png");
            refreshrop();
            hammerSelected_ = bombSelected_ = false;
            propMode_ = 0;
        }
    }
    // hammer and bomb set this flag so that their gaps close at once; a plain tap leaves the
    // closing to touchEnded.
    if (propRemoved_) {
        clearupLineStar();
        clearupRowStar();
        propRemoved_ = false;
    }
    armIdlePrompt();
    return true;
}

// Ends the shake early and puts the board back, then settles the stars. Settling must come before
// arrayLength looks for a group, because moved stars can form new ones; a largest group below 2
// ends the game.
void STARGameController::touchEnded() {
    board_->stopActionByTag(kMoveTag);
    board_->setPosition(boardStart_);
    for (auto& s : cells_)
        if (s) s->visited = false;
    clearupLineStar();
    clearupRowStar();
    std::vector<STARStarSprite*> list;
    if (!gameOver_ && arrayLength(list) < 2) {
        touchEnabled_ = false;
        gameOver();
    }
}

void STARGameController::stopPrompt() {
    if (rootLayer_ != board_) rootLayer_->stopAllActions();
    board_->stopActionByTag(kMoveTag + 1);
    for (STARStarSprite* s : prompted_) {
        // look the star up again: it may have left the board
        for (auto& c : cells_) {
            if (c.get() != s) continue;
            // This can also cut off a move still under way, so the star is put at its cell centre
            // as well as back to its normal size.
            s->stopAllActions();
            s->setScale(starScale_);
            s->setPosition(cellCentre(s->column, s->row));
        }
    }
    prompted_.clear();
}

void STARGameController::armIdlePrompt() {
    engine::Action* a = engine::Sequence::create(
        engine::DelayTime::create(4), engine::CallFunc::create([this] { removePrompt(true); }), nullptr);
    if (rootLayer_ == board_) a->setTag(kMoveTag + 1);
    rootLayer_->runAction(a);
}

STARStarSprite* STARGameController::starAt(int column, int row) const {
    return star::inside(column, row) ? cells_[star::cellIndex(column, row)].get() : nullptr;
}

// Copies the colours into a board for the game rules. It is a snapshot: changing it leaves the
// sprites alone until applySwaps or setBoard carries the result over.
star::Board STARGameController::board() const {
    star::Board b;
    for (int i = 0; i < star::kCells; ++i) b.set(i, cells_[i] ? cells_[i]->colour : star::kEmpty);
    return b;
}

// Rebuilds the sprites from the given colours, directly in their cells without a fall. A cell
// keeps the id of its present sprite, and a cell without one takes the next id.
void STARGameController::setBoard(const star::Board& b) {
    for (int c = 0; c < star::kColumns; ++c) {
        for (int r = 0; r < star::kRows; ++r) {
            STARStarSprite* old = starAt(c, r);
            const int id = old ? old->id : nextId_++;
            STARStarSprite* s = newStar(b.at(c, r), c, r, id, static_cast<float>(r));
            placeInCell(s, c, r);
        }
    }
}

// Adds the star's group to list, marking each member visited so that it is listed once. The flags
// must be cleared again, or a star still on the board would be passed over at the next tap.
void STARGameController::checkStar(STARStarSprite* s, std::vector<STARStarSprite*>& list) {
    if (!s || s->visited) return;
    const std::vector<int> cells = board().group(s->column, s->row);
    for (int cell : cells) {
        STARStarSprite* g = cells_[cell].get();
        if (!g || g->visited) continue;
        g->visited = true;
        list.push_back(g);
    }
}

void STARGameController::removeSatr() {
    if (marked_.empty()) return;
    if (marked_.size() == 1) {
        marked_[0]->visited = false;
        marked_.clear();
        return;
    }
    const int count = static_cast<int>(marked_.size());
    // remove replaces the sprites, so the group is copied and marked_ emptied first; otherwise
    // marked_ would keep pointers to stars that are gone.
    const std::vector<STARStarSprite*> group = marked_;
    marked_.clear();
    int column = 0, row = 0;
    for (STARStarSprite* s : group) {
        column = s->column;
        row = s->row;
        remove(s);
    }
    // The coins start at the middle of the left edge of the last star removed: column 3, row 2
    // with cells of 64 gives (192, 160).
    getScore(count, column * cell_, row * cell_ + cell_ / 2);
}

// Replaces a star by an empty sprite with the same cell and id. Empty sprites and stars no longer
// in their cell are ignored, so they are not removed twice.
void STARGameController::remove(STARStarSprite* s) {
    if (!s || s->colour == star::kEmpty) return;
    const int column = s->column, row = s->row, id = s->id;
    if (starAt(column, row) != s) return;
    addParticle(board_, "particle/bomb.plist", engine::Vec2(column * cell_, row * cell_ + cell_ / 2));
    engine::RefPtr<STARStarSprite> keep(s);
    STARStarSprite* empty = STARStarSprite::create("block0.png", 0, column, row, id);
    if (empty) {
        empty->setScale(starScale_);
        empty->setPosition(cellCentre(column, row));
    }
    placeInCell(empty, column, row);
    playEffect("sound/xiaochu.mp3");
}

// Looks the sprite up at the time of the call, which suits the delayed removals in gameOver; an
// index outside the board is ignored.
void STARGameController::removeCell(int cell) {
    if (cell >= 0 && cell < star::kCells) remove(cells_[cell].get());
}

// Books a removed group in two ways: groupScore goes to "defen" at once and is what gameOver
// evaluates, while each of the count coins adds coinScore(count) to the displayed total when it
// lands.
void STARGameController::getScore(int count, float x, float y) {
    settings()->setInt64ForKey("defen", settings()->getInt64ForKey("defen", 0) + star::groupScore(count));

    static const char* const kBanners[][2] = {{"bg_little_star.png", "titile_bao.png"},
                                              {"bg_little_star2.png", "titile_ku.png"},
                                              {"bg_star2.png", "titile_xuan.png"},
                                              {"bg_task_stars.png", "titile_shuaitaile.png"}};
    // Level 0 shows no banner; levels 1 to 4 pick rows 0 to 3 of the table, so a higher level
    // would need another row.
    const int level = star::bannerLevel(count);
    if (level > 0) {
        if (level == 3) playEffect("sound/cool.mp3");
        if (level == 4) playEffect("sound/good.mp3");
        for (int k = 0; k < 2; ++k) {
            engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(kBanners[level - 1][k]);
            if (!s) continue;
            s->setPosition(engine::Vec2(630, 500));
            s->setScale(0.5f);
            board_->addChild(s, 10 + k);
            s->runAction(engine::Sequence::create(engine::ScaleTo::create(0.5f, 3.0f),
                                                  engine::RemoveSelf::create(), nullptr));
        }
        engine::Action* shake = engine::Sequence::create(
            STARShake::create(0.5f, 5),
            engine::CallFunc::create([this] { board_->setPosition(boardStart_); }), nullptr);
        // The tag lets touchEnded stop the shake early; it then restores boardStart_ itself,
        // because the sequence's last step no longer runs.
        shake->setTag(kMoveTag);
        board_->runAction(shake);
    }
    if (star::vibratesFor(count) && settings()->getBoolForKey("enable_vibrate", true))
        engine::device::vibrate(0.5f);

    // Coins fly at 500 units a second, with the distance measured to (600, 700): from (300, 300)
    // it is 500 and the flight lasts 1 s. They leave 0.1 s apart, so the third coin lands after
    // 1.2 s.
    const float d = std::hypot(x - 600, y - 700);
    const float flight = d / 500;
    for (int i = 0; i < count; ++i) {
        auto* coin =
            dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, "anim/goldcoins.cce", nullptr));
        if (!coin) coin = engine::Node::create();  // the coin's flight still carries its points
        board_->addChild(coin, 20);
        coin->setPosition(engine::Vec2(x, y));
        auto arrive = [this, count](engine::Node* n) {
            STARDataInformation* info = STARDataInformation::getInstance();
            info->settotalScore(info->gettotalScore() + star::coinScore(count));
            if (!targetReached_ && info->gettotalScore() >= info->getZoneNumber()) {
                targetReached_ = true;
                if (guoguan_) {
                    guoguan_->setVisible(true);
                    guoguan_->runAction(engine::Sequence::create(engine::ScaleTo::create(1, 0.5f),
                                                                 engine::ScaleTo::create(1, 1.5f),
                                                                 engine::Hide::create(), nullptr));
                }
                playEffect("sound/good.mp3");
            }
            if (targetLabel_)
                targetLabel_->setString(std::to_string(info->gettotalScore()) + "/" +
                                        std::to_string(info->getZoneNumber()));
            n->removeFromParent();
        };
        coin->runAction(engine::Sequence::create(
            engine::DelayTime::create(i * 0.1f),
            engine::Spawn::create(engine::MoveTo::create(flight, engine::Vec2(590, winSize_.height - 40)),
                                  engine::ScaleBy::create(flight, 0.7f), nullptr),
            engine::CallFuncN::create(arrive), nullptr));
    }
}

// Carries the board's swaps over to the sprites. The swaps are all done first, then each sprite
// whose stored cell differs from its real one is moved, so a star that took part in several swaps
// makes one move to its final cell.
void STARGameController::applySwaps(const std::vector<star::Swap>& swaps, bool columns) {
    if (swaps.empty()) return;
    for (const star::Swap& s : swaps) std::swap(cells_[s.a], cells_[s.b]);
    for (int cell = 0; cell < star::kCells; ++cell) {
        STARStarSprite* s = cells_[cell].get();
        if (!s) continue;
        const int column = star::cellColumn(cell), row = star::cellRow(cell);
        if (s->column == column && s->row == row) continue;
        const bool leftward = column < s->column;
        s->column = column;
        s->row = row;
        const engine::Vec2 to = cellCentre(column, row);
        engine::Action* move;
        if (s->colour == star::kEmpty) {
            s->stopActionByTag(kMoveTag);
            s->setPosition(to);
            continue;
        }
        // Stars moving left first sway half a cell right and back, 0.3 s in all; falling stars hop
        // in place and then drop, 0.2 s in all.
        if (columns && leftward)
            move = engine::Sequence::create(engine::MoveBy::create(0.1f, engine::Vec2(cell_ / 2, 0)),
                                            engine::MoveBy::create(0.1f, engine::Vec2(-cell_ / 2, 0)),
                                            engine::MoveTo::create(0.1f, to), nullptr);
        else if (!columns)
            move = engine::Sequence::create(engine::JumpBy::create(0.1f, engine::Vec2(0, 0), cell_ / 2, 1),
                                            engine::MoveTo::create(0.1f, to), nullptr);
        else
            move = engine::MoveTo::create(0.1f, to);
        s->stopActionByTag(kMoveTag);
        move->setTag(kMoveTag);
        s->runAction(move);
    }
}

void STARGameController::clearupLineStar() {
    star::Board b = board();
    applySwaps(b.applyGravity(), false);
}

// Takes a new snapshot, so it sees the falls clearupLineStar has already applied; callers run the
// two in that order.
void STARGameController::clearupRowStar() {
    star::Board b = board();
    applySwaps(b.closeColumns(), true);
}

// Returns the size of the largest group and fills list with its stars; callers read a result below
// 2 as no move left. As a side effect the visited flags of the stars are cleared.
int STARGameController::arrayLength(std::vector<STARStarSprite*>& list) {
    list.clear();
    std::vector<int> first;
    const int best = board().largestGroup(&first);
    for (int cell : first) list.push_back(cells_[cell].get());
    for (auto& s : cells_)
        if (s) s->visited = false;
    return best;
}

void STARGameController::StarPrompt() {
    for (STARStarSprite* s : prompted_) {
        // The two factors cancel out, 0.8 times 1.25 being 1, so each pulse ends at the star's own
        // scale.
        engine::ActionInterval* pulse = engine::Sequence::create(
            engine::ScaleBy::create(0.5f, 0.8f), engine::ScaleBy::create(0.5f, 1 / 0.8f), nullptr);
        s->runAction(engine::RepeatForever::create(pulse));
    }
}

// Runs when the idle time is over: ends the game if no group is left, otherwise makes the largest
// group pulse. Old pulses are stopped first so that they don't stack up. With prompt false it only
// checks for the end.
void STARGameController::removePrompt(bool prompt) {
    if (gameOver_) return;
    stopPrompt();
    if (arrayLength(prompted_) < 2) {
        prompted_.clear();
        gameOver();
        return;
    }
    if (prompt)
        StarPrompt();
    else
        prompted_.clear();
}

// Ends the game once; the flag keeps a second call, from the idle timer or a touch, from posting
// the result again.
void STARGameController::gameOver() {
    if (gameOver_) return;
    started_ = false;
    gameOver_ = true;
    stopPrompt();
    STARDataInformation* info = STARDataInformation::getInstance();
    const int left = board().starsLeft();
    const star::GameEnd end =
        star::finishGame(settings()->getInt64ForKey("defen", 0), info->getZoneNumber(), info->getratio(),
                         info->getbottomNote(), left, settings()->getIntegerForKey("liansheng", 0));
    settings()->setInt64ForKey("defen", end.score);
    settings()->setIntegerForKey("liansheng", end.streak);
    if (end.won) settings()->setIntegerForKey("win", 1);
    // the game is finished: leaving the result panel posts no second stake
    settings()->setIntegerForKey("onGaming", 0);

    // Clears pending timers and the shake. It has to come before the removals, the panel and the
    // ad below, which are actions of the board too.
    board_->stopAllActions();
    board_->setPosition(boardStart_);
    int k = 0;
    // Leftover stars burst 0.05 s apart, each column from the top. With 8 left the last goes at
    // 0.4 s and the panel follows at 9 times 0.082, or 0.738 s.
    for (int c = 0; c < star::kColumns; ++c) {
        for (int r = star::kRows - 1; r >= 0; --r) {
            const int cell = star::cellIndex(c, r);
            if (!cells_[cell] || cells_[cell]->colour == star::kEmpty) continue;
            ++k;
            board_->runAction(engine::Sequence::create(
                engine::DelayTime::create(k * 0.05f),
                engine::CallFunc::create([this, cell] { removeCell(cell); }), nullptr));
        }
    }
    info->saveScore(end.score);
    const bool won = end.won;
    board_->runAction(engine::Sequence::create(
        engine::DelayTime::create((left + 1) * 0.082f), engine::CallFunc::create([this, won] {
            cce::CCEDirector::addNode(board_, "layout/gameover.cce", zone_);
            playEffect(std::string("sound/") + (won ? "win" : "failure") + ".mp3");
        }),
        nullptr));
    board_->runAction(engine::Sequence::create(
        engine::DelayTime::create(3),
        engine::CallFunc::create([] { CCEManager::getInstance()->showInterstitialAd(); }), nullptr));
}

void STARGameController::hammer(STARStarSprite* s) {
    if (gameOver_) return;
    propRemoved_ = true;
    playEffect("sound/hammer.mp3");
    remove(s);
    propMode_ = 0;
}

void STARGameController::bomb(STARStarSprite* s) {
    if (gameOver_ || !s) return;
    propRemoved_ = true;
    // The position is copied before remove, which may release s. Cells from bombCells that are
    // outside the board or already empty are skipped by removeCell.
    const int column = s->column, row = s->row;
    remove(s);
    playEffect("sound/boom.mp3");
    for (int cell : star::bombCells(column, row)) removeCell(cell);
    propMode_ = 0;
}

// Gives each remaining star a newly drawn colour and lets it fall again from row 32; empty cells
// stay empty and ids are kept. stopPrompt comes first because the pulsing sprites are about to be
// replaced.
void STARGameController::changeColor() {
    propRemoved_ = true;
    stopPrompt();
    srand48(static_cast<long>(time(nullptr)));
    for (int c = 0; c < star::kColumns; ++c) {
        for (int r = 0; r < star::kRows; ++r) {
            STARStarSprite* old = starAt(c, r);
            if (!old || old->colour == star::kEmpty) continue;
            const int colour = star::drawColour();
            placeInCell(newStar(colour, c, r, old->id, kDropRow), c, r);
        }
    }
    StarDrop(0);
    board_->runAction(engine::Sequence::create(
        engine::DelayTime::create(6), engine::CallFunc::create([this] { armIdlePrompt(); }), nullptr));
}

// Sets each prop button by the user's coins alone. The hammer and bomb handlers call it first and
// then disable the other props on a new selection, so the order matters.
void STARGameController::refreshrop() {
    const int64_t coins = userCoins();
    if (hammerBtn_) hammerBtn_->setEnabled(coins >= hammerCost_);
    if (bombBtn_) bombBtn_->setEnabled(coins >= bombCost_);
    if (changeBtn_) changeBtn_->setEnabled(coins >= changeCost_);
}

void STARGameController::tishiSprite() {
    for (auto& h : hints_) h.second->setVisible(false);
    if (propLabel_) propLabel_->setVisible(false);
}

void STARGameController::setButtonImage(engine::ui::Widget* button, const std::string& image) {
    if (auto* b = dynamic_cast<engine::ui::Button*>(button))
        b->loadTextureNormal(image, engine::ui::TextureResType::PLIST);
}

void STARGameController::propBtn() {
    if (hammerBtn_) hammerBtn_->addClickEventListener([this](engine::Ref*) { onHammerButton(); });
    if (bombBtn_) bombBtn_->addClickEventListener([this](engine::Ref*) { onBombButton(); });
    if (changeBtn_) changeBtn_->addClickEventListener([this](engine::Ref*) { onChangeColourButton(); });
}

// Works as a switch: one click selects the hammer and disables the other props, the next takes it
// back. The charge comes later, when a star is tapped. propLabel must run before hammerSelected_
// changes, because it reads the old value to choose the sign and the hint.
void STARGameController::onHammerButton() {
    refreshrop();
    tishiSprite();
    if (hammerSelected_) {
        if (bombBtn_) bombBtn_->setEnabled(true);
        if (changeBtn_) changeBtn_->setEnabled(true);
        propLabel(hammerCost_, 1);
        setButtonImage(hammerBtn_, "btn_hammer.png");
        hammerSelected_ = false;
        propMode_ = 0;
    } else if (userCoins() >= hammerCost_ && !gameOver_) {
        if (bombBtn_) bombBtn_->setEnabled(false);
        if (changeBtn_) changeBtn_->setEnabled(false);
        propLabel(hammerCost_, 1);
        propMode_ = 1;
        setButtonImage(hammerBtn_, "btn_hammer3.png");
        setButtonImage(bombBtn_, "btn_bomb.png");
        hammerSelected_ = true;
    }
    bombSelected_ = false;
}

// Same switch as onHammerButton, with mode 2 for the bomb; here too propLabel runs before the flag
// changes.
void STARGameController::onBombButton() {
    refreshrop();
    tishiSprite();
    if (bombSelected_) {
        if (hammerBtn_) hammerBtn_->setEnabled(true);
        if (changeBtn_) changeBtn_->setEnabled(true);
        propLabel(bombCost_, 2);
        setButtonImage(bombBtn_, "btn_bomb.png");
        bombSelected_ = false;
        propMode_ = 0;
    } else if (userCoins() >= bombCost_ && !gameOver_) {
        if (hammerBtn_) hammerBtn_->setEnabled(false);
        if (changeBtn_) changeBtn_->setEnabled(false);
        propLabel(bombCost_, 2);
        propMode_ = 2;
        setButtonImage(bombBtn_, "btn_bomb_3.png");
        setButtonImage(hammerBtn_, "btn_hammer.png");
        bombSelected_ = true;
    }
    hammerSelected_ = false;
}

// This prop needs no tapped star, so it is charged and applied on the click itself.
void STARGameController::onChangeColourButton() {
    refreshrop();
    tishiSprite();
    if (userCoins() < changeCost_ || gameOver_) return;
    settings()->setInt64ForKey("daojufen", settings()->getInt64ForKey("daojufen", 0) - changeCost_);
    propLabel(changeCost_, 0);
    changeColor();
}

// The flags still hold the state before the click: a selected prop is being taken back and shows
// "+", while a new selection shows "-". A hint missing from the layout is skipped and the label
// still appears.
void STARGameController::propLabel(int cost, int type) {
    const bool selected = hammerSelected_ || bombSelected_;
    const std::string text = (selected ? "+" : "-") + std::to_string(cost);
    const char* hint = nullptr;
    if (type == 0) hint = "chongxinpailieSprite1";
    if (type == 1) hint = selected ? "chuizhiSprite2" : "chuizhiSprite1";
    if (type == 2) hint = selected ? "zhadanSprite2" : "zhadanSprite1";
    if (hint && hints_.count(hint)) propLabelAction(hints_[hint]);
    if (propLabel_) {
        propLabel_->setString(text);
        propLabelAction(propLabel_);
    }
}

void STARGameController::propLabelAction(engine::Node* node) {
    // Drops an earlier countdown, so another click gives the node a full 2 s again.
    node->stopAllActions();
    node->setVisible(true);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(2), engine::Hide::create(), nullptr));
}

// started_ is set by the first tap on the stars' area and cleared by gameOver, so 1 is written
// only for a game under way.
void STARGameController::writeOnGaming() {
    settings()->setIntegerForKey("onGaming", started_ ? 1 : 0);
}

void STARGameController::onPauseButton() {
    writeOnGaming();
    cce::CCEDirector::addNode(board_, "layout/pause.cce", nullptr);
    board_->runAction(engine::Sequence::create(
        engine::DelayTime::create(1),
        engine::CallFunc::create([] { CCEManager::getInstance()->showInterstitialAd(); }), nullptr));
}

// Asks first only when a game is under way, since confirming posts the lost stake; before the
// first tap or after the end it goes back at once and posts nothing.
void STARGameController::onBackButton() {
    writeOnGaming();
    if (settings()->getIntegerForKey("onGaming", 0) == 1)
        star::confirmBack(board_, cce::CCEDirector::getInstance()->getResource("star", "tishi1"), false);
    else
        star::backToZoneList();
}

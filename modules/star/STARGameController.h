// The star game's board: deal, taps, group removal with scores and coins, gravity, column
// closing, the idle prompt, the three props and the end of a game.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"
#include "framework/cce/CCEComponent.h"
#include "modules/star/STARStarSprite.h"
#include "modules/star/StarRules.h"

namespace engine {
class Label;
class Node;
class Sprite;
class Touch;
namespace ui {
class Widget;
}
}  // namespace engine
struct Zone;

// The class keeps sprites in cells_ and has no star::Board member. board() returns a Board by
// value, so rules run on a copy: clearing or swapping in that copy moves no sprite until the
// result is carried over, which setBoard() does for a whole board and applySwaps() for a list of
// swaps.
class STARGameController : public cce::CCEController {
    CCE_DECLARE_CLASS(STARGameController)
  public:
    void onEnter() override;
    void onExit() override;

    void addStar();
    void StarDrop(int);
    void checkStar(STARStarSprite* star, std::vector<STARStarSprite*>& list);
    void removeSatr();
    void remove(STARStarSprite* star);
    void getScore(int count, float x, float y);
    void clearupLineStar();
    void clearupRowStar();
    int arrayLength(std::vector<STARStarSprite*>& list);
    void StarPrompt();
    void removePrompt(bool prompt);
    void gameOver();
    void hammer(STARStarSprite* star);
    void bomb(STARStarSprite* star);
    void changeColor();
    void refreshrop();
    void propBtn();
    void propLabel(int cost, int type);
    void propLabelAction(engine::Node* node);
    void tishiSprite();
    void onTouchStar();
    void MyInit();

    // The sprite of a cell (null outside the board).
    STARStarSprite* starAt(int column, int row) const;
    // The colours of the board as the rules see them.
    star::Board board() const;
    // Lays the colours on the board at once, in place (stars settled, no deal running).
    void setBoard(const star::Board& board);
    float cellSize() const { return cell_; }
    int propMode() const { return propMode_; }
    bool isGameOver() const { return gameOver_; }
    bool isDealing() const { return dealing_; }

    static constexpr int kHammerCost = 100;
    static constexpr int kBombCost = 300;
    static constexpr int kChangeColourCost = 500;

  private:
    bool touchBegan(engine::Touch* touch);
    void touchEnded();
    void onHammerButton();
    void onBombButton();
    void onChangeColourButton();
    void onPauseButton();
    void onBackButton();
    void writeOnGaming();
    engine::Vec2 cellCentre(int column, int row) const;
    // atRow is a float beside the whole-number row, so it can give a height between or above the
    // grid's rows.
    STARStarSprite* newStar(int colour, int column, int row, int id, float atRow);
    void placeInCell(STARStarSprite* s, int column, int row);
    // Swaps must be taken in list order, because each one names cells as the earlier ones left
    // them. A star falling from row 2 to row 0 of column 3 comes as {23, 22} then {22, 21}, and
    // the reverse order would leave it at row 1.
    void applySwaps(const std::vector<star::Swap>& swaps, bool columns);
    void stopPrompt();
    void armIdlePrompt();
    void setButtonImage(engine::ui::Widget* button, const std::string& image);
    // Kept in 64 bits while the costs are int; narrowing it for a comparison would spoil balances
    // above 2147483647.
    int64_t userCoins() const;
    void removeCell(int cell);

    // One counted reference for each of the 16 x 7 = 112 cells.
    std::array<engine::RefPtr<STARStarSprite>, star::kCells> cells_;
    float cell_ = 64;
    float starScale_ = 1;
    engine::Size winSize_;
    // Plain pointers that keep no star alive, as in prompted_: a star released from cells_ must
    // not stay listed in either.
    std::vector<STARStarSprite*> marked_;
    std::vector<STARStarSprite*> prompted_;
    // Start at the public constants but can change for one controller.
    int hammerCost_ = kHammerCost, bombCost_ = kBombCost, changeCost_ = kChangeColourCost;
    int propMode_ = 0;
    bool hammerSelected_ = false, bombSelected_ = false, targetReached_ = false, propRemoved_ = false;
    bool gameOver_ = false, dealing_ = false, touchEnabled_ = false, started_ = false;
    int nextId_ = 0;
    Zone* zone_ = nullptr;
    std::map<std::string, std::string> options_;
    engine::Node* board_ = nullptr;
    engine::Vec2 boardStart_;
    engine::Node* rootLayer_ = nullptr;
    engine::Label* targetLabel_ = nullptr;
    engine::Label* ratioLabel_ = nullptr;
    engine::Label* propLabel_ = nullptr;
    engine::Node* guoguan_ = nullptr;
    std::map<std::string, engine::Node*> hints_;
    engine::ui::Widget* hammerBtn_ = nullptr;
    engine::ui::Widget* bombBtn_ = nullptr;
    engine::ui::Widget* changeBtn_ = nullptr;
};

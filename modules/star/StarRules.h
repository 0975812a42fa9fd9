// The star board's rules, without any engine types: a 16 x 7 grid of colours (0 empty, 1 to 5 a
// star), flood fill, gravity, column closing, scores and the end of a game.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace star {

constexpr int kColumns = 16;
constexpr int kRows = 7;
constexpr int kCells = kColumns * kRows;
constexpr int kEmpty = 0;
constexpr int kColours = 5;

// Cells are indexed column x 7 + row (row 0 at the bottom, column 0 at the left).
constexpr int cellIndex(int column, int row) {
    return column * kRows + row;
}
constexpr int cellColumn(int cell) {
    return cell / kRows;
}
constexpr int cellRow(int cell) {
    return cell % kRows;
}
constexpr bool inside(int column, int row) {
    return column >= 0 && column < kColumns && row >= 0 && row < kRows;
}

// Two cells exchanging their contents (a sprite moving into a gap and the gap moving out).
struct Swap {
    int a;
    int b;
    bool operator==(const Swap& o) const { return a == o.a && b == o.b; }
};

class Board {
  public:
    Board() { colours_.fill(kEmpty); }

    int at(int column, int row) const {
        return inside(column, row) ? colours_[cellIndex(column, row)] : kEmpty;
    }
    int at(int cell) const { return colours_[cell]; }
    void set(int column, int row, int colour) {
        if (inside(column, row)) colours_[cellIndex(column, row)] = colour;
    }
    void set(int cell, int colour) { colours_[cell] = colour; }
    bool isEmpty(int column, int row) const { return at(column, row) == kEmpty; }

    // The cells of the one-colour group around (column, row) in flood-fill order (the cell itself,
    // then up, down, left, right depth first); nothing for an empty or outside cell.
    std::vector<int> group(int column, int row) const;
    // The size of the largest group; with `first`, the cells of the first group of that size
    // found scanning columns from 0 and rows from 0 (empty when the board is empty).
    int largestGroup(std::vector<int>* first = nullptr) const;
    // A group of at least two stars remains.
    bool hasMove() const { return largestGroup() >= 2; }
    int starsLeft() const;

    // Removes the cells (they become empty); returns how many held a star.
    int clear(const std::vector<int>& cells);
    // Lets every column's stars fall to its bottom in their order; the swaps made, in order.
    std::vector<Swap> applyGravity();
    // Closes empty columns to the left in five passes; each pass closes one of several
    // neighbouring empty columns. The swaps made, in order.
    std::vector<Swap> closeColumns();

    const std::array<int, kCells>& colours() const { return colours_; }

  private:
    void swapCells(int a, int b, std::vector<Swap>& out);
    std::array<int, kCells> colours_;
};

// Points of removing a group: count x count x 5.
constexpr int groupScore(int count) {
    return count * count * 5;
}
// The points one flying coin adds to the running total: the group score over its size.
constexpr int coinScore(int count) {
    return count > 0 ? groupScore(count) / count : 0;
}

// The cells of the 3 x 3 block around (column, row) that lie on the board, in column then row order.
std::vector<int> bombCells(int column, int row);

// The banner a group earns: 0 none (1 or 2 stars), 1 for 3-4, 2 for 5-6, 3 for 7-8, 4 for 9 or more.
int bannerLevel(int count);
// Groups of six or more shake the device.
constexpr bool vibratesFor(int count) {
    return count >= 6;
}

// The end of a game: the final "defen", whether it was won, and the new win streak.
struct GameEnd {
    int64_t score;
    bool won;
    int streak;
};
GameEnd finishGame(int64_t score, int target, int ratio, int bottomNote, int starsLeft, int streak);

// Colours drawn as the deal draws them: the next value of the process's 48-bit generator mod 5
// plus 1, then the generator reseeded with the product of its next two values.
int drawColour();
// A full board dealt after seeding the generator with the seed.
Board deal(long seed);

}  // namespace star

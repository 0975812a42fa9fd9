/*
 * Works out groups, falls, column closing, scores and deals on plain colour arrays. A move runs
 * group() or bombCells(), then clear(), applyGravity() and closeColumns() in that order, since
 * closing looks only at the bottom row. The last two return their swaps so that sprites can follow
 * the same steps.
 */
#include "modules/star/StarRules.h"

#include <cstdlib>

namespace star {

namespace {

// Flood fill with an explicit stack in the order up, down, left, right.
void fill(const std::array<int, kCells>& colours, int start, std::array<bool, kCells>& visited,
          std::vector<int>& out) {
    const int colour = colours[start];
    std::vector<int> stack{start};
    while (!stack.empty()) {
        const int cell = stack.back();
        stack.pop_back();
        // A cell can be pushed by several neighbours before it is popped; this keeps it from being
        // listed twice.
        if (visited[cell]) continue;
        visited[cell] = true;
        out.push_back(cell);
        const int c = cellColumn(cell), r = cellRow(cell);
        // pushed in reverse so that "up" is followed first
        const int next[4][2] = {{c + 1, r}, {c - 1, r}, {c, r - 1}, {c, r + 1}};
        for (const auto& n : next) {
            if (!inside(n[0], n[1])) continue;
            const int ni = cellIndex(n[0], n[1]);
            if (!visited[ni] && colours[ni] == colour) stack.push_back(ni);
        }
    }
}

}  // namespace

std::vector<int> Board::group(int column, int row) const {
    std::vector<int> out;
    // Without the empty test, fill() would gather the connected gap as if it were a group.
    if (!inside(column, row) || isEmpty(column, row)) return out;
    std::array<bool, kCells> visited{};
    fill(colours_, cellIndex(column, row), visited, out);
    return out;
}

int Board::largestGroup(std::vector<int>* first) const {
    // Shared by all the fills, so each star is visited once and a group is measured only from its
    // first cell.
    std::array<bool, kCells> visited{};
    std::vector<int> cells;
    int best = 0;
    if (first) first->clear();
    for (int i = 0; i < kCells; ++i) {
        if (colours_[i] == kEmpty || visited[i]) continue;
        cells.clear();
        fill(colours_, i, visited, cells);
        // A strict comparison keeps the earliest group when sizes tie.
        if (static_cast<int>(cells.size()) > best) {
            best = static_cast<int>(cells.size());
            if (first) *first = cells;
        }
    }
    return best;
}

int Board::starsLeft() const {
    int n = 0;
    for (int c : colours_) n += c != kEmpty;
    return n;
}

int Board::clear(const std::vector<int>& cells) {
    int n = 0;
    for (int cell : cells) {
        // Emptying a cell makes a repeated index fail this test, so duplicates count once.
        if (cell < 0 || cell >= kCells || colours_[cell] == kEmpty) continue;
        colours_[cell] = kEmpty;
        ++n;
    }
    return n;
}

void Board::swapCells(int a, int b, std::vector<Swap>& out) {
    std::swap(colours_[a], colours_[b]);
    out.push_back({a, b});
}

std::vector<Swap> Board::applyGravity() {
    std::vector<Swap> swaps;
    for (int c = 0; c < kColumns; ++c) {
        // Rows go upwards so that the stars below have already settled. With stars at rows 1 and
        // 3, the first drops to 0, then the second passes 2 and stops at 1, giving three swaps.
        for (int r = 1; r < kRows; ++r) {
            for (int k = r; k > 0; --k) {
                if (isEmpty(c, k) || !isEmpty(c, k - 1)) break;
                swapCells(cellIndex(c, k), cellIndex(c, k - 1), swaps);
            }
        }
    }
    return swaps;
}

std::vector<Swap> Board::closeColumns() {
    std::vector<Swap> swaps;
    // After a shift the scan moves on, so an empty column that slid into col waits for the next
    // pass. With columns 2 and 3 empty and stars in 4, the first pass brings those stars to 3 and
    // the second to 2.
    for (int pass = 0; pass < 5; ++pass) {
        for (int col = 0; col < kColumns; ++col) {
            if (!isEmpty(col, 0)) continue;
            // nothing to the right to move in: the shift would only exchange empty cells
            bool anyRight = false;
            for (int c = col + 1; c < kColumns && !anyRight; ++c) anyRight = !isEmpty(c, 0);
            if (!anyRight) break;
            // Carries the empty column to the right edge, one neighbour at a time.
            for (int c = col; c < kColumns - 1; ++c)
                for (int r = 0; r < kRows; ++r) swapCells(cellIndex(c, r), cellIndex(c + 1, r), swaps);
        }
    }
    return swaps;
}

// Clipped at the edges: around (0, 0) it gives cells 0, 1, 7 and 8.
std::vector<int> bombCells(int column, int row) {
    std::vector<int> out;
    for (int c = column - 1; c <= column + 1; ++c)
        for (int r = row - 1; r <= row + 1; ++r)
            if (inside(c, r)) out.push_back(cellIndex(c, r));
    return out;
}

int bannerLevel(int count) {
    if (count >= 9) return 4;
    if (count >= 7) return 3;
    if (count >= 5) return 2;
    if (count >= 3) return 1;
    return 0;
}

GameEnd finishGame(int64_t score, int target, int ratio, int bottomNote, int starsLeft, int streak) {
    // Reaching the target exactly wins; a loss costs the stake and resets the streak.
    if (score < target) return {-static_cast<int64_t>(bottomNote), false, 0};
    // A score of 1500 at ratio 2 with 5 stars left ends as 3000 - 100 + 2000 = 4900.
    return {score * ratio - 20 * static_cast<int64_t>(starsLeft) + 2000, true, streak + 1};
}

int drawColour() {
    const int colour = static_cast<int>(lrand48() % kColours) + 1;
    const long a = lrand48();
    const long b = lrand48();
    // Both factors are below 2^31, so the product fits in 64 bits.
    srand48(static_cast<long>(static_cast<int64_t>(a) * static_cast<int64_t>(b)));
    return colour;
}

Board deal(long seed) {
    // The same seed gives the same board only while cells are drawn in this order, column by
    // column from the bottom.
    srand48(seed);
    Board board;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) board.set(c, r, drawColour());
    return board;
}

}  // namespace star

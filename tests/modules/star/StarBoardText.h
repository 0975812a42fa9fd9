// Boards drawn as text for the star tests: seven lines of sixteen characters, the top row first;
// '.' is an empty cell, '1' to '5' a star of that colour.
#pragma once

#include <string>
#include <vector>

#include "modules/star/StarRules.h"

namespace startest {

inline star::Board board(const std::vector<std::string>& lines) {
    star::Board b;
    for (int r = 0; r < star::kRows; ++r) {
        const std::string& line = lines.at(static_cast<size_t>(star::kRows - 1 - r));
        for (int c = 0; c < star::kColumns; ++c) {
            const char ch = c < static_cast<int>(line.size()) ? line[static_cast<size_t>(c)] : '.';
            b.set(c, r, ch == '.' ? star::kEmpty : ch - '0');
        }
    }
    return b;
}

inline std::vector<std::string> text(const star::Board& b) {
    std::vector<std::string> lines;
    for (int r = star::kRows - 1; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < star::kColumns; ++c)
            line += b.isEmpty(c, r) ? '.' : static_cast<char>('0' + b.at(c, r));
        lines.push_back(line);
    }
    return lines;
}

}  // namespace startest

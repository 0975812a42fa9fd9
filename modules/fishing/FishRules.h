// Pure rules of the fishing game: tuning options, paths, kinds, capture chances, aiming, hit
// rectangles and the coin digits. No engine types.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace fish {

struct Pt {
    float x = 0;
    float y = 0;
};

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool intersects(const Box& o) const;
    bool contains(const Pt& p) const;
};

constexpr int kMaxKind = 16;
constexpr int kKindCount = 17;
// Layout of a fish kind ("" outside 0..16).
const char* kindLayout(int kind);

struct Options {
    int scoreBullet = 60;
    int prop[3] = {100, 200, 300};
    int skillTime[3] = {60, 70, 80};
};
// A missing option, one that is not a whole number, or one not above 0 keeps its default.
Options readOptions(const std::map<std::string, std::string>& options);
int optionInt(const std::map<std::string, std::string>& options, const std::string& key, int def);

// Capture chance in percent; 100 or more always catches.
int captureRate(int64_t coins, int kind, int level);
// draw: any non-negative 48-bit draw; caught when rate >= draw % 100 + 1.
bool captured(int rate, long draw);

// Random kind of a single fish: 7..16, or 1 from the 17 rule.
int randomKind();
// Path point: type 1 entry, 2 exit, 3 middle.
Pt randPoint(int type, float w, float h);
// The exit of a single fish or a group for its entry and middle points.
Pt exitFor(const Pt& entry, const Pt& middle, float w, float h);
// Rows of a group of the kind.
int groupRows(int kind);

// Formation column of kind k, fish j, with the formation counter: start and end.
void formationPath(int counter, int kind, int j, Pt* start, Pt* end);
int formationColumn(int kind);

// Hit rectangles: 1 fish and ordinary bullets, 2 nets and explosions, 8 laser bullets.
Box hitRect(float x, float y, float w, float h, int type);

struct Aim {
    float angle = 0;        // degrees, 0 up, positive to the right
    float slope = 0;        // of the aim line
    bool vertical = false;  // the aim lies straight above or below the cannon
};
Aim aimAt(const Pt& cannon, const Pt& aim);
// The bullet's displacement for a width-w screen.
Pt flightVector(const Aim& aim, float w);

// Ordinary cost and speed of a shot of the level.
int64_t shotCost(int level, int scoreBullet);
float shotSpeed(int level, bool rocket, bool laser);

// Digit i (0: hundred-millions .. 8: units) of the coin display.
int coinDigit(int64_t coins, int i);

// The string-table key of an upload reason ("" for none).
std::string saveNameKey(int64_t value, int reason);

// Heading of a node that moved from `from` to `to`, degrees.
float headingFor(const Pt& from, const Pt& to);

}  // namespace fish

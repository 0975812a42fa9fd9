// Four computer players play whole hands from seeded deals.
#pragma once

#include <functional>
#include <memory>

#include "modules/mahjong/GameLogical.h"
#include "modules/mahjong/Robot.h"

struct MJSelfPlayOptions {
    bool missingSuit = true;
    bool minThreeFan = false;
    bool selfDrawBonus = true;
    BYTE aiLevel = 4;
    bool useSuitTable = true;
    int maxCommands = 4000;  // a hand that takes more is reported as stuck
};

struct MJSelfPlayResult {
    long seed = 0;
    int commands = 0;
    int refusedKongs = 0;  // kong answers the engine refused (the robot then discarded)
    bool stuck = false;
    BYTE endReason = MJ_END_NONE;
    BYTE winners = 0;
    int falseClaims = 0;
    int scores[MJ_CHAIRS] = {0, 0, 0, 0};
};

class MJSelfPlay {
  public:
    // Called after every command sent to the engine.
    using Observer =
        std::function<void(const CGameLogical& engine, BYTE chair, int command, BYTE arg, bool accepted)>;

    explicit MJSelfPlay(const MJSelfPlayOptions& options = MJSelfPlayOptions());

    MJSelfPlayResult PlayHand(long seed, const Observer& observer = Observer());
    const CGameLogical& Engine() const { return *m_engine; }

  private:
    bool Send(BYTE chair, int command, BYTE arg);

    MJSelfPlayOptions m_options;
    MJRand48 m_random;
    MJFixedClock m_clock;
    std::unique_ptr<CGameLogical> m_engine;
    Robot m_robots[MJ_CHAIRS];
    Observer m_observer;
    MJSelfPlayResult m_result;
};

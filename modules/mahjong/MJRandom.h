// Random numbers and the clock of the mahjong engine, replaceable for seeded play.
#pragma once

#include <cstdint>

// A generator in the manner of lrand48: values in [0, 2^31).
class MJRandom {
  public:
    virtual ~MJRandom() = default;
    virtual long Rand() = 0;
    virtual void Seed(long seed) = 0;
};

// Seconds of the wall clock, as time(NULL).
class MJClock {
  public:
    virtual ~MJClock() = default;
    virtual long Now() = 0;
};

// The system library's 48-bit generator (lrand48 / srand48), shared process state.
class MJSystemRandom : public MJRandom {
  public:
    long Rand() override;
    void Seed(long seed) override;
    static MJSystemRandom* Instance();
};

class MJSystemClock : public MJClock {
  public:
    long Now() override;
    static MJSystemClock* Instance();
};

// The same 48-bit linear congruential generator with its own state.
class MJRand48 : public MJRandom {
  public:
    explicit MJRand48(long seed = 0) { Seed(seed); }
    long Rand() override;
    void Seed(long seed) override;

  private:
    uint64_t m_state = 0;
};

// A clock that always reads the same second.
class MJFixedClock : public MJClock {
  public:
    explicit MJFixedClock(long now = 0) : m_now(now) {}
    long Now() override { return m_now; }
    void Set(long now) { m_now = now; }

  private:
    long m_now;
};

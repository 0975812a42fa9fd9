#include "modules/ddz_classes/CardPhase.h"

#include <algorithm>
#include <cstring>

int CardPhase::counted = 0;
std::vector<int> CardPhase::lastothervaluecards;

namespace {

constexpr int kMinValue = 3;
constexpr int kMaxValue = 17;
constexpr int kTwo = 15;

int valueOf(int code) {
    return CardUtils::value(code);
}

int lowest(uint32_t m) {
    return __builtin_ctz(m);
}

// Counts packed four bits per value (value v at bit 4 (v - 3)); a nibble mask has one bit per value.
constexpr uint64_t kNibbles = 0x0111111111111111ull;

int valueAt(uint64_t nibbleMask) {
    return __builtin_ctzll(nibbleMask) / 4 + kMinValue;
}

// The nibble mask of the values from v up.
uint64_t from(int v) {
    if (v <= kMinValue) return kNibbles;
    if (v > kMaxValue) return 0;
    return kNibbles & ~((uint64_t{1} << (4 * (v - kMinValue))) - 1);
}

// Tables by code over 0 to 63: codes above the big joker name no card.
constexpr int kCodes = 64;
struct CodeTables {
    uint8_t value[kCodes] = {};
    uint64_t unit[kCodes] = {};
};
constexpr CodeTables codeTables() {
    CodeTables t;
    for (int code = 0; code <= CardUtils::kBigJoker; ++code) {
        t.value[code] = cardtables::kValues[code];
        t.unit[code] = cardtables::kUnits[code];
    }
    return t;
}
constexpr CodeTables kCodeTables = codeTables();
constexpr const uint8_t* kValueOf = kCodeTables.value;
constexpr const uint64_t* kUnitOf = kCodeTables.unit;

// A working list by value: bit p of set(v) marks the card at position p, so the cards of a value
// come out in list order.
class ValueSets {
  public:
    uint64_t packed = 0;

    // The number of cards.
    int size() const { return listSize_ >= 0 ? listSize_ : cardsIn(packed); }
    int count(int v) const { return static_cast<int>((packed >> (4 * (v - kMinValue))) & 15u); }
    uint32_t set(int v) const { return at_[v]; }

    // Values held at least once, twice, three or four times (no count above 15).
    uint64_t atLeast1() const { return (packed | packed >> 1 | packed >> 2 | packed >> 3) & kNibbles; }
    uint64_t atLeast2() const { return (packed >> 1 | packed >> 2 | packed >> 3) & kNibbles; }
    uint64_t atLeast3() const { return (packed >> 2 | packed >> 3 | (packed & packed >> 1)) & kNibbles; }
    uint64_t atLeast4() const { return (packed >> 2 | packed >> 3) & kNibbles; }
    uint64_t exactly1() const { return atLeast1() & ~atLeast2(); }
    uint64_t exactly3() const { return atLeast3() & ~atLeast4(); }
    // Whether a bomb or the rocket is held.
    bool bombOrRocket() const {
        // Both jokers: bit 0 of each one's nibble of the values held.
        const uint64_t held = atLeast1();
        return (atLeast4() | ((held >> (4 * (16 - kMinValue))) & (held >> (4 * (17 - kMinValue))) & 1u)) != 0;
    }

    // Positions are the hand's slots: equal values in slot order, as the working list has them.
    static ValueSets ofHand(const int* hand) {
        ValueSets s;
        s.scan<true, true>(hand);
        return s;
    }
    // The counts alone; place() adds the positions.
    static ValueSets countsOfHand(const int* hand) {
        ValueSets s;
        s.scan<false, true>(hand);
        return s;
    }
    void place(const int* hand) { scan<true, false>(hand); }

    static ValueSets ofList(const std::vector<SCard>& sorted) {
        ValueSets s;
        std::memset(s.at_, 0, sizeof s.at_);
        const int n = static_cast<int>(std::min<size_t>(sorted.size(), 32));
        for (int p = 0; p < n; ++p) {
            const int v = sorted[p].value;
            if (v < kMinValue || v > kMaxValue) continue;
            s.at_[v] |= uint32_t{1} << p;
            s.packed += CardRules::packedUnit(v);
        }
        s.listSize_ = n;
        return s;
    }

  private:
    template <bool kPlace, bool kCount>
    void scan(const int* hand) {
        if (kPlace) std::memset(at_, 0, sizeof at_);
        if (!inTables(hand)) {
            for (int slot = 0; slot < CardUtils::kHandSlots; ++slot) {
                const int code = clampCode(hand[slot]);
                if (kPlace) at_[kValueOf[code]] |= uint32_t{1} << slot;
                if (kCount) packed += kUnitOf[code];
            }
        } else {
#pragma GCC unroll 20
            for (int slot = 0; slot < CardUtils::kHandSlots; ++slot) {
                const int code = hand[slot];
                if (kPlace) at_[kValueOf[code]] |= uint32_t{1} << slot;
                if (kCount) packed += kUnitOf[code];
            }
        }
    }

    // The sum of the packed counts (each at most 15, so a byte holds two of them).
    static int cardsIn(uint64_t packed) {
        constexpr uint64_t kLow = 0x0F0F0F0F0F0F0F0Full;
        const uint64_t bytes = (packed & kLow) + ((packed >> 4) & kLow);
        return static_cast<int>((bytes * 0x0101010101010101ull) >> 56);
    }

    // Whether every slot's code indexes the tables (one test for the hand).
    static bool inTables(const int* hand) {
        unsigned any = 0;
        for (int slot = 0; slot < CardUtils::kHandSlots; ++slot) any |= static_cast<unsigned>(hand[slot]);
        return any < kCodes;
    }
    static int clampCode(int code) {
        return static_cast<unsigned>(code) < kCodes ? code : 0;
    }

    // A working list's length; a hand counts its cards.
    int listSize_ = -1;
    // Entry 0 collects the empty slots.
    uint32_t at_[CardRules::kValueSlots];
};

// Writes candidates of positions: hand slots, or indexes of a working list, which become the
// cards' slots as each candidate closes (a judge sees slots). Cards go straight into the list's
// storage, with room for any candidate opened ahead.
struct Emit {
    // No candidate holds more cards than a list has positions.
    static constexpr size_t kRoom = 32;

    const SCard* list;
    CardCandidates& out;
    int* start;
    int* w;

    Emit(const SCard* cards, CardCandidates& into) : list(cards), out(into) { open(kRoom); }

    void push(int p) { *w++ = p; }
    // The first k cards of a set.
    void first(uint32_t m, int k) {
        for (int i = 0; i < k; ++i) {
            push(lowest(m));
            m &= m - 1;
        }
    }
    void close() {
        toSlots();
        out.closeAt(w);
        open(kRoom);
    }
    // Closes the cards written since the last close as count candidates of `each` cards.
    void closeEach(int count, int each) {
        toSlots();
        out.closeEach(static_cast<size_t>(count), static_cast<size_t>(each));
        open(kRoom);
    }
    // Room for n cards from here, between candidates.
    void reserve(size_t n) { open(n); }
    // Drops the cards written since the last close.
    void discard() { open(kRoom); }
    bool empty() const { return out.empty(); }

  private:
    void open(size_t n) {
        start = out.open(n);
        w = start;
    }
    void toSlots() {
        if (list == nullptr) return;
        for (int* p = start; p < w; ++p) *p = list[*p].slot;
    }
};

int above(int v) {
    return std::max(v + 1, kMinValue);
}

// The first k positions of a set as a set.
uint32_t firstOf(uint32_t m, int k) {
    uint32_t r = 0;
    for (int i = 0; i < k && m != 0; ++i) {
        r |= m & (~m + 1);
        m &= m - 1;
    }
    return r;
}

int isolatedSingles(const ValueSets& h, int* positions) {
    int n = 0;
    for (uint64_t m = h.exactly1(); m != 0; m &= m - 1) positions[n++] = lowest(h.set(valueAt(m)));
    return n;
}

void bombs(int v, const ValueSets& h, Emit& e);

// When nothing answers yet: every bomb, then the rocket.
void endRule(const ValueSets& h, Emit& e) {
    if (e.empty()) bombs(0, h, e);
}

// The held values (a nibble mask) above lo and below a two.
uint64_t runRange(uint64_t held, int lo) {
    return held & from(std::max(lo + 1, kMinValue)) & ~from(kTwo);
}

// Starts of the runs of k consecutive values among the held ones (a nibble mask).
uint64_t runStarts(uint64_t held, int k) {
    if (k <= 0 || k >= kTwo) return 0;
    uint64_t runs = held;
    for (int i = 1; i < k && runs != 0; ++i) runs &= held >> (4 * i);
    return runs;
}

// Whether a nibble mask holds at least k values.
bool atLeastValues(uint64_t m, int k) {
    for (int i = 0; i < k; ++i, m &= m - 1) {
        if (m == 0) return false;
    }
    return true;
}

// Pushes the n lowest isolated singles, or failing those the n lowest cards outside the base
// (sets of positions by value). Returns false (nothing pushed) when there are fewer.
bool pushKickers(const ValueSets& h, const uint32_t* base, int nBase, int n, Emit& e) {
    int singles[20];
    const int nSingles = isolatedSingles(h, singles);
    if (nSingles >= n) {
        for (int i = 0; i < n; ++i) e.push(singles[i]);
        return true;
    }
    if (h.size() - nBase < n) return false;
    int taken = 0;
    for (int y = kMinValue; y <= kMaxValue && taken < n; ++y) {
        for (uint32_t m = h.set(y) & ~base[y]; m != 0 && taken < n; m &= m - 1, ++taken) e.push(lowest(m));
    }
    return true;
}

// The pairs of the n lowest values outside the base with at least two cards.
bool pushPairs(const ValueSets& h, uint32_t valueInBase, int n, Emit& e) {
    int values[16];
    int found = 0;
    for (int y = kMinValue; y <= kMaxValue && found < n; ++y) {
        if ((valueInBase >> y & 1u) == 0 && h.count(y) >= 2) values[found++] = y;
    }
    if (found < n) return false;
    for (int i = 0; i < n; ++i) e.first(h.set(values[i]), 2);
    return true;
}

void rocket(const ValueSets& h, Emit& e) {
    if (h.count(16) == 0 || h.count(17) == 0) return;
    e.push(lowest(h.set(16)));
    e.push(lowest(h.set(17)));
    e.close();
}

void bombs(int v, const ValueSets& h, Emit& e) {
    for (uint64_t fours = h.atLeast4() & from(above(v)); fours != 0; fours &= fours - 1) {
        // Four successive cards of a value each time (a value held five times gives two).
        const int x = valueAt(fours);
        uint32_t m = h.set(x);
        for (int j = 0; j + 4 <= h.count(x); ++j, m &= m - 1) {
            e.first(m, 4);
            e.close();
        }
    }
    if (e.empty()) rocket(h, e);
}

__attribute__((always_inline)) inline void singles(int v, const ValueSets& h, Emit& e) {
    int count = 0;
    for (uint64_t m = h.exactly1() & from(above(v)); m != 0; m &= m - 1, ++count)
        e.push(lowest(h.set(valueAt(m))));
    e.closeEach(count, 1);
    if (e.empty() && h.size() >= 2) {
        count = 0;
        for (uint64_t m = h.atLeast1() & from(above(v)); m != 0; m &= m - 1) {
            for (uint32_t cards = h.set(valueAt(m)); cards != 0; cards &= cards - 1, ++count)
                e.push(lowest(cards));
        }
        e.closeEach(count, 1);
    }
    endRule(h, e);
}

// Every value above v held at least `take` times (a nibble mask), `take` cards of each.
__attribute__((always_inline)) inline void sets(int v, int take, uint64_t held, const ValueSets& h, Emit& e) {
    int count = 0;
    for (uint64_t m = held & from(above(v)); m != 0; m &= m - 1, ++count) e.first(h.set(valueAt(m)), take);
    e.closeEach(count, take);
    endRule(h, e);
}

__attribute__((always_inline)) inline void straights(int v, int k, int take, uint64_t held,
                                                     const ValueSets& h, Emit& e) {
    const uint64_t starts = runStarts(runRange(held, v - k + 1), k);
    if (starts != 0) {
        const int each = k * take;
        // At most one run per value below a two.
        constexpr int kValues = kTwo - kMinValue;
        e.reserve(static_cast<size_t>(kValues * each + 4));
        int count = 0;
        for (uint64_t m = starts; m != 0; m &= m - 1, ++count) {
            const int start = valueAt(m);
            for (int x = start; x < start + k; ++x) e.first(h.set(x), take);
        }
        e.closeEach(count, each);
    }
    endRule(h, e);
}

void threeAndOne(int v, const ValueSets& h, Emit& e) {
    const uint64_t triples = h.atLeast3() & from(above(v));
    if (triples == 0) bombs(0, h, e);
    int kickers[20];
    const int nSingles = triples == 0 ? 0 : isolatedSingles(h, kickers);
    for (uint64_t t = triples; t != 0; t &= t - 1) {
        const int x = valueAt(t);
        // One kicker from each position at most.
        e.reserve(4 * Emit::kRoom);
        uint32_t triple = h.set(x);
        const int t0 = lowest(triple);
        triple &= triple - 1;
        const int t1 = lowest(triple);
        triple &= triple - 1;
        const int t2 = lowest(triple);
        const uint32_t taken = (uint32_t{1} << t0) | (uint32_t{1} << t1) | (uint32_t{1} << t2);
        auto with = [&](int kicker) {
            e.push(t0);
            e.push(t1);
            e.push(t2);
            e.push(kicker);
        };
        int count = 0;
        if (nSingles > 0) {
            for (; count < nSingles; ++count) with(kickers[count]);
        } else {
            for (int y = kMinValue; y <= kMaxValue; ++y) {
                for (uint32_t m = h.set(y) & ~taken; m != 0; m &= m - 1, ++count) with(lowest(m));
            }
        }
        e.closeEach(count, 4);
    }
    endRule(h, e);
}

void threeAndPair(int v, const ValueSets& h, Emit& e) {
    bool base = false;
    for (int x = above(v); x <= kMaxValue; ++x) {
        if (h.count(x) < 3) continue;
        base = true;
        for (int y = kMinValue; y <= kMaxValue; ++y) {
            if (y == x || h.count(y) < 2) continue;
            e.first(h.set(x), 3);
            e.first(h.set(y), 2);
            e.close();
        }
    }
    if (!base) bombs(0, h, e);
    endRule(h, e);
}

void planeAndOne(int v, int k, const ValueSets& h, Emit& e) {
    const uint64_t triples = runRange(h.exactly3(), v - k + 1);
    const uint64_t starts = runStarts(triples, k);
    for (uint64_t m = starts; m != 0; m &= m - 1) {
        const int start = valueAt(m);
        uint32_t base[CardRules::kValueSlots] = {};
        for (int x = start; x < start + k; ++x) {
            base[x] = h.set(x);
            e.first(h.set(x), 3);
        }
        if (pushKickers(h, base, 3 * k, k, e)) {
            e.close();
        } else {
            e.discard();
        }
    }
    if (starts == 0 && atLeastValues(triples, k)) bombs(0, h, e);
    endRule(h, e);
}

void planeAndPair(int v, int k, const ValueSets& h, Emit& e) {
    const uint64_t triples = runRange(h.exactly3(), v - k + 1);
    const uint64_t starts = runStarts(triples, k);
    for (uint64_t m = starts; m != 0; m &= m - 1) {
        const int start = valueAt(m);
        uint32_t valueInBase = 0;
        for (int x = start; x < start + k; ++x) {
            valueInBase |= uint32_t{1} << x;
            e.first(h.set(x), 3);
        }
        if (pushPairs(h, valueInBase, k, e)) {
            e.close();
        } else {
            e.discard();
        }
    }
    if (starts == 0 && atLeastValues(triples, k)) bombs(0, h, e);
    endRule(h, e);
}

void fourAndOne(int v, const ValueSets& h, Emit& e) {
    bool base = false;
    for (int x = above(v); x <= kMaxValue; ++x) {
        if (h.count(x) < 4) continue;
        base = true;
        uint32_t four[CardRules::kValueSlots] = {};
        four[x] = firstOf(h.set(x), 4);
        e.first(h.set(x), 4);
        if (pushKickers(h, four, 4, 2, e)) {
            e.close();
        } else {
            e.discard();
        }
    }
    if (!base) bombs(0, h, e);
    endRule(h, e);
}

void fourAndPair(int v, const ValueSets& h, Emit& e) {
    bool base = false;
    for (int x = above(v); x <= kMaxValue; ++x) {
        if (h.count(x) < 4) continue;
        base = true;
        e.first(h.set(x), 4);
        if (pushPairs(h, uint32_t{1} << x, 2, e)) {
            e.close();
        } else {
            e.discard();
        }
    }
    if (!base) bombs(0, h, e);
    endRule(h, e);
}

__attribute__((always_inline)) inline void search(const SPaiType& previous, const ValueSets& h, Emit& e) {
    const int v = previous.value;
    const int k = previous.count;
    switch (previous.type) {
        case kPaiNone:
            // A play that is no hand: bombs, then the rocket.
            bombs(0, h, e);
            break;
        case kPaiSingle:
            singles(v, h, e);
            break;
        case kPaiPair:
            sets(v, 2, h.atLeast2(), h, e);
            break;
        case kPaiStraight:
            straights(v, k, 1, h.atLeast1(), h, e);
            break;
        case kPaiPairStraight:
            straights(v, k, 2, h.atLeast2(), h, e);
            break;
        case kPaiTriple:
            sets(v, 3, h.atLeast3(), h, e);
            break;
        case kPaiTripleSingle:
            threeAndOne(v, h, e);
            break;
        case kPaiTriplePair:
            threeAndPair(v, h, e);
            break;
        case kPaiPlane:
            straights(v, k, 3, h.exactly3(), h, e);
            break;
        case kPaiPlaneWings:
            if (previous.extra == 2) {
                planeAndPair(v, k, h, e);
            } else {
                planeAndOne(v, k, h, e);
            }
            break;
        case kPaiFourSingles:
            fourAndOne(v, h, e);
            break;
        case kPaiFourPairs:
            fourAndPair(v, h, e);
            break;
        case kPaiSoftBomb:
            bombs(0, h, e);
            break;
        case kPaiBomb:
            bombs(v, h, e);
            break;
        case kPaiFourWild:
            rocket(h, e);
            break;
        default:
            break;
    }
}

// Runs one search over a working list.
template <typename Search>
void overList(const std::vector<SCard>& sorted, CardCandidates& answers, Search run) {
    const ValueSets h = ValueSets::ofList(sorted);
    Emit e{sorted.data(), answers};
    run(h, e);
}

bool handHasCard(const int* hand) {
    if (hand == nullptr) return false;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        if (CardUtils::isValidCode(hand[s])) return true;
    }
    return false;
}

// The list of the last hint-cycle call; kept so a press allocates nothing once warm.
CardCandidates& cycleList() {
    static CardCandidates list;
    return list;
}

// Moves the cycle and builds the list of answers; false when there is nothing to answer.
bool buildAndCycle(const int* hand, const std::vector<int>& previous, CardCandidates& list) {
    list.clear();
    if (previous.empty() || !handHasCard(hand)) return false;
    CardPhase::counted = previous == CardPhase::lastothervaluecards ? CardPhase::counted + 1 : 0;
    CardPhase::answers(hand, previous, list);
    return true;
}

std::vector<int> selectedSlots(const int* hand, const std::vector<int>& selected) {
    std::vector<int> slots;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        if (CardUtils::isValidCode(hand[s]) && CardUtils::contain(selected, hand[s])) slots.push_back(s);
    }
    return slots;
}

bool containsAll(const int* first, const int* last, const std::vector<int>& wanted) {
    for (int w : wanted) {
        if (std::find(first, last, w) == last) return false;
    }
    return true;
}

void stableSortByValue(std::vector<SCard>& cards) {
    // Insertion sort: stable, and fastest for a hand.
    for (size_t i = 1; i < cards.size(); ++i) {
        SCard c = cards[i];
        size_t j = i;
        while (j > 0 && CardRules::comparisonxiaoyu(c, cards[j - 1])) {
            cards[j] = cards[j - 1];
            --j;
        }
        cards[j] = c;
    }
}

bool consecutive(const std::vector<int>& values) {
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] != values[i - 1] + 1) return false;
    }
    return true;
}

}  // namespace

void CardCandidates::closeJudged() {
    const size_t start = nEnds_ == 0 ? 0 : ends_[nEnds_ - 1];
    if (nEnds_ == endRoom_) growEnds(1);
    ends_[nEnds_++] = static_cast<uint32_t>(nSlots_);
    if (!empty()) {
        verdicts_.push_back(-1);
        return;
    }
    const bool beats = judge_(context_, slots_.data() + start, nSlots_ - start);
    verdicts_.push_back(beats ? 1 : 0);
    if (beats) ++beating_;
}

void CardCandidates::append(const CardCandidates& other) {
    const uint32_t base = static_cast<uint32_t>(nSlots_);
    // Keep one verdict per candidate once any list with verdicts joins.
    verdicts_.resize(nEnds_, 1);
    std::copy(other.slots_.data(), other.slots_.data() + other.nSlots_, open(other.nSlots_));
    nSlots_ += other.nSlots_;
    if (nEnds_ + other.nEnds_ > endRoom_) growEnds(other.nEnds_);
    for (size_t i = 0; i < other.nEnds_; ++i) {
        ends_[nEnds_++] = base + other.ends_[i];
        verdicts_.push_back(static_cast<int8_t>(other.verdict(i)));
    }
    beating_ += other.beating_;
}

void CardCandidates::appendTo(std::vector<std::vector<int>>& out) const {
    out.reserve(out.size() + size());
    for (size_t i = 0; i < size(); ++i) out.emplace_back(begin(i), end(i));
}

void CardCandidates::keepBeating() {
    size_t kept = 0;
    uint32_t write = 0;
    uint32_t read = 0;
    for (size_t i = 0; i < nEnds_; ++i) {
        const uint32_t end = ends_[i];
        int verdict = i < verdicts_.size() ? verdicts_[i] : 1;
        if (verdict < 0) verdict = judge_(context_, slots_.data() + read, end - read) ? 1 : 0;
        if (verdict > 0) {
            std::copy(slots_.begin() + read, slots_.begin() + end, slots_.begin() + write);
            write += end - read;
            ends_[kept++] = write;
        }
        read = end;
    }
    nSlots_ = write;
    nEnds_ = kept;
    verdicts_.clear();
    beating_ = kept;
    judge_ = nullptr;
    context_ = nullptr;
}

void CardPhase::buildSorted(const int* hand, std::vector<SCard>& sorted) {
    sorted.clear();
    if (hand == nullptr) return;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        const int v = valueOf(hand[s]);
        if (v == 0) continue;
        SCard c;
        c.value = v;
        c.slot = s;
        c.code = hand[s];
        sorted.push_back(c);
    }
    stableSortByValue(sorted);
}

void CardPhase::getSingle(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [v](const ValueSets& h, Emit& e) { singles(v, h, e); });
}

void CardPhase::getOnePair(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [v](const ValueSets& h, Emit& e) { sets(v, 2, h.atLeast2(), h, e); });
}

void CardPhase::getThreeRepeated(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [v](const ValueSets& h, Emit& e) { sets(v, 3, h.atLeast3(), h, e); });
}

void CardPhase::getFlower(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers,
             [v, k](const ValueSets& h, Emit& e) { straights(v, k, 1, h.atLeast1(), h, e); });
}

void CardPhase::getFlowerPair(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers,
             [v, k](const ValueSets& h, Emit& e) { straights(v, k, 2, h.atLeast2(), h, e); });
}

void CardPhase::getThreeFlower(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers,
             [v, k](const ValueSets& h, Emit& e) { straights(v, k, 3, h.exactly3(), h, e); });
}

void CardPhase::getThreeAndOne(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [v](const ValueSets& h, Emit& e) { threeAndOne(v, h, e); });
}

void CardPhase::getThreeAndPair(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [v](const ValueSets& h, Emit& e) { threeAndPair(v, h, e); });
}

void CardPhase::getPlaneAndOne(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [v, k](const ValueSets& h, Emit& e) { planeAndOne(v, k, h, e); });
}

void CardPhase::getPlaneAndPair(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [v, k](const ValueSets& h, Emit& e) { planeAndPair(v, k, h, e); });
}

void CardPhase::getFourAndOne(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [v](const ValueSets& h, Emit& e) { fourAndOne(v, h, e); });
}

void CardPhase::getFourAndPair(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [v](const ValueSets& h, Emit& e) { fourAndPair(v, h, e); });
}

void CardPhase::getBomb(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [v](const ValueSets& h, Emit& e) { bombs(v, h, e); });
}

void CardPhase::getRocket(const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [](const ValueSets& h, Emit& e) { rocket(h, e); });
}

void CardPhase::search(const SPaiType& previous, const std::vector<SCard>& sorted, CardCandidates& answers) {
    overList(sorted, answers, [&previous](const ValueSets& h, Emit& e) { ::search(previous, h, e); });
}

namespace {

// Whether a candidate of hand slots beats the play.
struct ClassicJudge {
    const int* hand;
    SPaiType target;

    static bool judge(const void* context, const int* first, size_t n) {
        const ClassicJudge* j = static_cast<const ClassicJudge*>(context);
        uint64_t packed = 0;
        for (size_t i = 0; i < n; ++i) packed += CardRules::packedUnitOfCode(j->hand[first[i]]);
        return CardRules::isBigType(j->target, CardRules::checkPacked(packed, static_cast<int>(n)));
    }
};

// The classification of the play to beat; the table asks about one play many times over.
SPaiType classify(const std::vector<int>& previous) {
    struct Last {
        int codes[20];
        size_t n = 0;
        SPaiType type;
    };
    thread_local Last lastPlay;
    Last& last = lastPlay;
    const size_t n = previous.size();
    if (n != 0 && n == last.n) {
        int differ = 0;
        for (size_t i = 0; i < n; ++i) differ |= previous[i] ^ last.codes[i];
        if (differ == 0) return last.type;
    }
    last.type = CardRules::getType(previous);
    last.n = n <= 20 ? n : 0;
    std::copy(previous.begin(), previous.begin() + last.n, last.codes);
    return last.type;
}

}  // namespace

void CardPhase::answers(const int* hand, const std::vector<int>& previous, CardCandidates& out) {
    out.clear();
    out.setPreceded(false);
    out.setJudge(nullptr, nullptr);
    if (previous.empty() || hand == nullptr) return;
    const SPaiType target = classify(previous);
    // Bombs and the rocket need the positions only when the hand holds them.
    const bool bombsOnly = target.type == kPaiNone || target.type >= kPaiSoftBomb;
    ValueSets h;
    if (bombsOnly) {
        h = ValueSets::countsOfHand(hand);
        if (!h.bombOrRocket()) return;
        h.place(hand);
    } else {
        h = ValueSets::ofHand(hand);
        if (h.packed == 0) return;
    }
    const ClassicJudge judge{hand, target};
    Emit e{nullptr, out};
    // Every candidate of the searches beats the play, except that a plane's single kickers can
    // extend or reshape it: those are judged, and only the ones that beat are kept.
    if (judge.target.type != kPaiPlaneWings || judge.target.extra == 2) {
        ::search(judge.target, h, e);
        return;
    }
    out.setJudge(&ClassicJudge::judge, &judge);
    ::search(judge.target, h, e);
    out.keepBeating();
}

void CardPhase::getAllOverCards(const int* hand, const std::vector<int>& previous,
                                std::vector<std::vector<int>>& out) {
    out.clear();
    CardCandidates& list = cycleList();
    if (!buildAndCycle(hand, previous, list)) return;
    list.appendTo(out);
}

void CardPhase::getAllOverCards(const int* hand, const SPaiType& previous,
                                std::vector<std::vector<int>>& out) {
    if (!handHasCard(hand)) return;
    const ValueSets h = ValueSets::ofHand(hand);
    CardCandidates list;
    list.setPreceded(!out.empty());
    Emit e{nullptr, list};
    ::search(previous, h, e);
    list.appendTo(out);
}

void CardPhase::getOverCards(const int* hand, const std::vector<int>& previous, std::vector<int>& out) {
    CardCandidates& list = cycleList();
    if (!buildAndCycle(hand, previous, list) || list.size() == 0) return;
    if (counted < 0 || static_cast<size_t>(counted) >= list.size()) counted = 0;
    out = list.at(counted);
    lastothervaluecards = previous;
}

bool CardPhase::getTipOverCards(const int* hand, const std::vector<int>& previous,
                                const std::vector<int>& selected, std::vector<int>& out, bool& canBeat) {
    if (previous.empty()) {
        canBeat = true;
        return false;
    }
    CardCandidates& list = cycleList();
    buildAndCycle(hand, previous, list);
    if (list.size() == 0) {
        canBeat = false;
        return false;
    }
    canBeat = true;
    if (selected.empty()) return false;
    const std::vector<int> wanted = selectedSlots(hand, selected);
    for (size_t i = 0; i < list.size(); ++i) {
        if (containsAll(list.begin(i), list.end(i), wanted)) {
            out = list.at(i);
            break;
        }
    }
    return !out.empty();
}

bool CardPhase::getFirstTipCards(const int* hand, const std::vector<int>& selected, std::vector<int>& out) {
    if (hand == nullptr) return false;
    std::vector<SCard> sel;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        if (!CardUtils::isValidCode(hand[s]) || !CardUtils::contain(selected, hand[s])) continue;
        SCard c;
        c.value = valueOf(hand[s]);
        c.slot = s;
        c.code = hand[s];
        sel.push_back(c);
    }
    stableSortByValue(sel);
    const ValueSets h = ValueSets::ofList(sel);
    // Takes `take` cards of every value below a two held at least `need` times (the last ones
    // when fromEnd); fills out when at least `least` values are found and they run on.
    auto tryRun = [&](int need, int take, bool fromEnd, int least) {
        std::vector<int> values;
        std::vector<int> slots;
        for (int x = kMinValue; x < kTwo; ++x) {
            const int n = h.count(x);
            if (n < need) continue;
            values.push_back(x);
            uint32_t m = h.set(x);
            for (int skip = fromEnd ? n - take : 0; skip > 0; --skip) m &= m - 1;
            for (int j = 0; j < take; ++j, m &= m - 1) slots.push_back(sel[lowest(m)].slot);
        }
        if (static_cast<int>(values.size()) < least || !consecutive(values)) return false;
        out = slots;
        return true;
    };
    if (sel.size() >= 6) {
        if (tryRun(3, 3, true, 2)) return true;
        if (tryRun(2, 2, true, 3)) return true;
    }
    return tryRun(1, 1, false, 5);
}

void CardPhase::getAbsSingle(const std::vector<SCard>& sorted, std::vector<SCard>& out) {
    const ValueSets h = ValueSets::ofList(sorted);
    for (int x = kMinValue; x <= kMaxValue; ++x) {
        if (h.count(x) == 1) out.push_back(sorted[lowest(h.set(x))]);
    }
}

void CardPhase::getAbsPair(const std::vector<SCard>& sorted, std::vector<SCard>& out) {
    const ValueSets h = ValueSets::ofList(sorted);
    for (int x = kMinValue; x <= kMaxValue; ++x) {
        if (h.count(x) < 2) continue;
        uint32_t m = h.set(x);
        out.push_back(sorted[lowest(m)]);
        m &= m - 1;
        out.push_back(sorted[lowest(m)]);
    }
}

bool CardPhase::getAbsPair(const std::vector<SCard>& sorted, int wanted, std::vector<SCard>& out) {
    std::vector<SCard> all;
    getAbsPair(sorted, all);
    if (wanted < 0 || all.size() < static_cast<size_t>(wanted) * 2) return false;
    out.insert(out.end(), all.begin(), all.begin() + wanted * 2);
    return true;
}

void CardPhase::getAbsThree(const std::vector<SCard>& sorted, std::vector<SCard>& out) {
    const ValueSets h = ValueSets::ofList(sorted);
    for (int x = kMinValue; x <= kMaxValue; ++x) {
        if (h.count(x) != 3) continue;
        for (uint32_t m = h.set(x); m != 0; m &= m - 1) out.push_back(sorted[lowest(m)]);
    }
}

bool CardPhase::isIncludeVector(const std::vector<int>& a, const std::vector<int>& b) {
    return containsAll(a.data(), a.data() + a.size(), b);
}

int CardPhase::posAtCards(const std::vector<SCard>& sorted, int code) {
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i].code == code) return static_cast<int>(i);
    }
    return -1;
}

/*
 * Lists the plays a hand can make over a previous play, and serves them to the hint and
 * raised-card calls. A hand becomes a value-sorted list whose cards remember their slots; search
 * picks the routine for the classified play, which uses a count-and-position index to push slots
 * into a candidate list and then closes or discards each candidate. A routine that finds nothing
 * can fall back to bombs and then the rocket. The forms taking the previous play as card codes
 * also judge the candidates and move a static counter, so the order of those calls decides which
 * hint comes next.
 */
#include "tests/modules/ddz_classes/ReferenceCardPhase.h"

#include <algorithm>

namespace ddztest {

// Index into the answer list of the play being answered. It is one static counter, so calls for
// different hands share it.
int ReferenceCardPhase::counted = 0;
// The play getOverCards last answered. The member functions store it only there and only once an
// answer was found. It is compared element by element, so the same cards in another order count as
// a new play.
std::vector<int> ReferenceCardPhase::lastothervaluecards;

namespace {

// Values run from 3 to 17, with 16 and 17 forming the rocket. Straights, pair runs and planes stop
// below kTwo, so they use 3 to 14.
constexpr int kMinValue = 3;
constexpr int kMaxValue = 17;
constexpr int kTwo = 15;

// Where each value sits in a sorted working list.
struct HandIndex {
    // Equal values are adjacent in a sorted list, so the cards of v fill positions first[v] to
    // first[v] + count[v] - 1. For 3 3 5, first[3] is 0 and first[5] is 2. Where count is 0, first
    // means nothing.
    uint8_t count[CardRules::kValueSlots] = {};
    uint8_t first[CardRules::kValueSlots] = {};

    explicit HandIndex(const std::vector<SCard>& sorted) {
        for (size_t i = 0; i < sorted.size(); ++i) {
            int v = sorted[i].value;
            // Keeps the array writes in range. A skipped card still uses up its position, so the
            // positions of later cards stay right.
            if (v < kMinValue || v > kMaxValue) continue;
            if (count[v] == 0) first[v] = static_cast<uint8_t>(i);
            ++count[v];
        }
    }
};

// The lowest value that beats v, never below the first real one: above(7) is 8, and above(0), used
// to ask for every bomb, is 3.
int above(int v) {
    return std::max(v + 1, kMinValue);
}

// Leaves the candidate open so that callers can add kickers before closing it. The caller must
// have checked that n cards exist from position first.
void pushRun(const std::vector<SCard>& sorted, int first, int n, CardCandidates& answers) {
    for (int i = 0; i < n; ++i) answers.push(sorted[first + i].slot);
}

// Positions of the isolated singles, ascending.
int isolatedSingles(const HandIndex& ix, int* positions) {
    int n = 0;
    for (int x = kMinValue; x <= kMaxValue; ++x) {
        if (ix.count[x] == 1) positions[n++] = ix.first[x];
    }
    return n;
}

// When nothing answers yet: every bomb, then the rocket.
void endRule(const std::vector<SCard>& sorted, CardCandidates& answers) {
    if (answers.empty()) ReferenceCardPhase::getBomb(0, sorted, answers);
}

// Lowest values of the windows of k consecutive values among those below a two, above lo and
// held as the filter asks. Returns the number of such values.
template <typename Held>
int windows(const HandIndex& ix, int lo, int k, Held held, int* starts, int* nStarts) {
    int values[16];
    int n = 0;
    // Run searches pass lo = v - k + 1. For v = 7 and k = 5 that is 3, so the lowest window starts
    // at 4 and ends at 8, one above v.
    for (int x = std::max(lo + 1, kMinValue); x < kTwo; ++x) {
        if (held(ix.count[x])) values[n++] = x;
    }
    *nStarts = 0;
    // Without this, a k of 0 would read values[i - 1] below.
    if (k <= 0) return n;
    // The values are distinct and ascending, so k of them are consecutive exactly when last minus
    // first is k - 1. With 3 4 5 6 7 9 and k = 5, 7 - 3 = 4 gives a start at 3, while 9 - 4 = 5
    // rejects the window from 4.
    for (int i = 0; i + k <= n; ++i) {
        if (values[i + k - 1] - values[i] == k - 1) starts[(*nStarts)++] = values[i];
    }
    return n;
}

// Planes want exactly three. A value held four times is left out and breaks the run: 555 6666 777
// leaves 5 and 7, which give no window of two.
bool exactTriple(int c) {
    return c == 3;
}

// Pushes the n lowest isolated singles, or failing those the n lowest cards outside the base
// (a mask of list positions). Returns false (nothing pushed) when there are fewer.
bool pushKickers(const std::vector<SCard>& sorted, const HandIndex& ix, uint64_t base, int n,
                 CardCandidates& answers) {
    // The p < 64 test keeps the shift defined, since shifting a 64-bit value by 64 or more is
    // undefined.
    auto inBase = [base](size_t p) { return p < 64 && ((base >> p) & 1u) != 0; };
    int singles[20];
    int nSingles = isolatedSingles(ix, singles);
    // No mask test is needed here: an isolated single has a count of 1, so it cannot belong to a
    // base built from three or four equal cards.
    if (nSingles >= n) {
        for (int i = 0; i < n; ++i) answers.push(sorted[singles[i]].slot);
        return true;
    }
    // Counting comes before pushing so that a failure adds no partial kickers to the open
    // candidate.
    int others = 0;
    for (size_t p = 0; p < sorted.size(); ++p) {
        if (!inBase(p)) ++others;
    }
    if (others < n) return false;
    // The fall-back goes by position and gives singles no preference. With 333 444 55 6 and n = 2,
    // the lone 6 is not enough, so both 5s are taken and the 6 stays.
    int taken = 0;
    for (size_t p = 0; p < sorted.size() && taken < n; ++p) {
        if (inBase(p)) continue;
        answers.push(sorted[p].slot);
        ++taken;
    }
    return true;
}

// The pairs of the n lowest values outside the base with at least two cards.
bool pushPairs(const std::vector<SCard>& sorted, const HandIndex& ix, const bool* valueInBase, int n,
               CardCandidates& answers) {
    // One pair per value, so four equal cards supply a single pair. Triples and fours outside the
    // base may be split.
    int firsts[16];
    int found = 0;
    for (int y = kMinValue; y <= kMaxValue && found < n; ++y) {
        if (!valueInBase[y] && ix.count[y] >= 2) firsts[found++] = ix.first[y];
    }
    if (found < n) return false;
    for (int i = 0; i < n; ++i) pushRun(sorted, firsts[i], 2, answers);
    return true;
}

// Lists of zero or one value pass, so a caller that needs a minimum length must test it
// separately.
bool consecutive(const std::vector<int>& values) {
    for (size_t i = 1; i < values.size(); ++i) {
        if (values[i] != values[i - 1] + 1) return false;
    }
    return true;
}

void stableSortByValue(std::vector<SCard>& cards) {
    // Insertion sort: stable, and fastest for a hand.
    for (size_t i = 1; i < cards.size(); ++i) {
        SCard c = cards[i];
        size_t j = i;
        // Only a card that compares as smaller moves left. Letting equal cards pass each other
        // would lose the slot order that the searches rely on for repeatable answers.
        while (j > 0 && CardRules::comparisonxiaoyu(c, cards[j - 1])) {
            cards[j] = cards[j - 1];
            --j;
        }
        cards[j] = c;
    }
}

bool handHasCard(const int* hand) {
    if (hand == nullptr) return false;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        if (CardUtils::isValidCode(hand[s])) return true;
    }
    return false;
}

// Moves the cycle and builds the list of answers; false when there is nothing to answer.
bool buildAndCycle(const int* hand, const std::vector<int>& previous, CardCandidates& list) {
    // Clearing before the early return matters: getTipOverCards ignores the result and looks only
    // at the list size.
    list.clear();
    if (previous.empty() || !handHasCard(hand)) return false;
    // The counter moves before the list is built, so it can run past the end; getOverCards wraps
    // it. The early return above leaves it unchanged.
    ReferenceCardPhase::counted =
        previous == ReferenceCardPhase::lastothervaluecards ? ReferenceCardPhase::counted + 1 : 0;
    ReferenceCardPhase::answers(hand, previous, list);
    return true;
}

std::vector<int> selectedSlots(const int* hand, const std::vector<int>& selected) {
    std::vector<int> slots;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        // Goes by hand slot, so selected codes that the hand does not hold drop out silently.
        if (CardUtils::isValidCode(hand[s]) && CardUtils::contain(selected, hand[s])) slots.push_back(s);
    }
    return slots;
}

// Tests presence, not multiplicity: one occurrence satisfies repeated wanted elements, and an
// empty wanted list passes.
bool containsAll(const int* first, const int* last, const std::vector<int>& wanted) {
    for (int w : wanted) {
        if (std::find(first, last, w) == last) return false;
    }
    return true;
}

}  // namespace

void ReferenceCardPhase::buildSorted(const int* hand, std::vector<SCard>& sorted) {
    sorted.clear();
    if (hand == nullptr) return;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        if (!CardUtils::isValidCode(hand[s])) continue;
        SCard c;
        c.value = CardUtils::getCardCaclPoint(hand[s]);
        // Sorting changes positions, so each card carries the slot that answers report back.
        c.slot = s;
        c.code = hand[s];
        sorted.push_back(c);
    }
    stableSortByValue(sorted);
}

void ReferenceCardPhase::getSingle(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    HandIndex ix(sorted);
    // First choice is cards whose value occurs once, which breaks up no pair, triple or bomb.
    for (int x = above(v); x <= kMaxValue; ++x) {
        if (ix.count[x] != 1) continue;
        answers.push(sorted[ix.first[x]].slot);
        answers.close();
    }
    // With no isolated single to offer, each higher card becomes its own answer, so a pair of 9s
    // gives two. A one-card hand needs no second pass, since its card was already tried as
    // isolated.
    if (answers.empty() && sorted.size() >= 2) {
        for (const SCard& c : sorted) {
            if (c.value <= v) continue;
            answers.push(c.slot);
            answers.close();
        }
    }
    endRule(sorted, answers);
}

void ReferenceCardPhase::getOnePair(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    HandIndex ix(sorted);
    for (int x = above(v); x <= kMaxValue; ++x) {
        // Triples and fours also count as pairs here; the first two cards in slot order are used.
        if (ix.count[x] < 2) continue;
        pushRun(sorted, ix.first[x], 2, answers);
        answers.close();
    }
    endRule(sorted, answers);
}

void ReferenceCardPhase::getThreeRepeated(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    HandIndex ix(sorted);
    for (int x = above(v); x <= kMaxValue; ++x) {
        if (ix.count[x] < 3) continue;
        pushRun(sorted, ix.first[x], 3, answers);
        answers.close();
    }
    endRule(sorted, answers);
}

void ReferenceCardPhase::getFlower(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers) {
    HandIndex ix(sorted);
    int starts[16];
    int nStarts = 0;
    windows(
        ix, v - k + 1, k, [](int c) { return c >= 1; }, starts, &nStarts);
    for (int i = 0; i < nStarts; ++i) {
        // One card per value, the first in slot order, so duplicates do not multiply the
        // straights.
        for (int x = starts[i]; x < starts[i] + k; ++x) pushRun(sorted, ix.first[x], 1, answers);
        answers.close();
    }
    endRule(sorted, answers);
}

void ReferenceCardPhase::getFlowerPair(int v, int k, const std::vector<SCard>& sorted,
                                       CardCandidates& answers) {
    HandIndex ix(sorted);
    int starts[16];
    int nStarts = 0;
    windows(
        ix, v - k + 1, k, [](int c) { return c >= 2; }, starts, &nStarts);
    for (int i = 0; i < nStarts; ++i) {
        for (int x = starts[i]; x < starts[i] + k; ++x) pushRun(sorted, ix.first[x], 2, answers);
        answers.close();
    }
    endRule(sorted, answers);
}

void ReferenceCardPhase::getThreeFlower(int v, int k, const std::vector<SCard>& sorted,
                                        CardCandidates& answers) {
    HandIndex ix(sorted);
    int starts[16];
    int nStarts = 0;
    windows(ix, v - k + 1, k, exactTriple, starts, &nStarts);
    for (int i = 0; i < nStarts; ++i) {
        for (int x = starts[i]; x < starts[i] + k; ++x) pushRun(sorted, ix.first[x], 3, answers);
        answers.close();
    }
    endRule(sorted, answers);
}

void ReferenceCardPhase::getThreeAndOne(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    HandIndex ix(sorted);
    int singles[20];
    const int nSingles = isolatedSingles(ix, singles);
    bool base = false;
    for (int x = above(v); x <= kMaxValue; ++x) {
        if (ix.count[x] < 3) continue;
        base = true;
        const int first = ix.first[x];
        // Every triple is combined with every isolated single: two triples and three singles give
        // six answers.
        if (nSingles > 0) {
            for (int i = 0; i < nSingles; ++i) {
                pushRun(sorted, first, 3, answers);
                answers.push(sorted[singles[i]].slot);
                answers.close();
            }
        } else {
            // With no isolated single, any card outside the three may be the kicker, even a fourth
            // card of the same value.
            for (int p = 0; p < static_cast<int>(sorted.size()); ++p) {
                if (p >= first && p < first + 3) continue;
                pushRun(sorted, first, 3, answers);
                answers.push(sorted[p].slot);
                answers.close();
            }
        }
    }
    // Unlike endRule, this call does not test whether answers is empty first. A triple above v
    // sets base and leaves bombs to endRule alone.
    if (!base) getBomb(0, sorted, answers);
    endRule(sorted, answers);
}

void ReferenceCardPhase::getThreeAndPair(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    HandIndex ix(sorted);
    bool base = false;
    for (int x = above(v); x <= kMaxValue; ++x) {
        if (ix.count[x] < 3) continue;
        base = true;
        for (int y = kMinValue; y <= kMaxValue; ++y) {
            // The pair can be split from another triple or four. If no pair exists, base is still
            // true and only endRule can bring in bombs.
            if (y == x || ix.count[y] < 2) continue;
            pushRun(sorted, ix.first[x], 3, answers);
            pushRun(sorted, ix.first[y], 2, answers);
            answers.close();
        }
    }
    if (!base) getBomb(0, sorted, answers);
    endRule(sorted, answers);
}

void ReferenceCardPhase::getPlaneAndOne(int v, int k, const std::vector<SCard>& sorted,
                                        CardCandidates& answers) {
    HandIndex ix(sorted);
    int starts[16];
    int nStarts = 0;
    const int triples = windows(ix, v - k + 1, k, exactTriple, starts, &nStarts);
    for (int i = 0; i < nStarts; ++i) {
        uint64_t base = 0;
        for (int x = starts[i]; x < starts[i] + k; ++x) {
            pushRun(sorted, ix.first[x], 3, answers);
            // Three bits mark the triple's list positions: a triple starting at position 4 sets
            // bits 4, 5 and 6.
            base |= uint64_t{7} << ix.first[x];
        }
        if (pushKickers(sorted, ix, base, k, answers)) {
            answers.close();
        } else {
            // The triples are already in the open candidate, so they must be dropped or they would
            // run into the next one.
            answers.discard();
        }
    }
    // Enough triples but no run of them, such as 555 and 777 for k = 2, brings in bombs directly.
    // With fewer than k triples, only endRule can.
    if (triples >= k && nStarts == 0) getBomb(0, sorted, answers);
    endRule(sorted, answers);
}

void ReferenceCardPhase::getPlaneAndPair(int v, int k, const std::vector<SCard>& sorted,
                                         CardCandidates& answers) {
    HandIndex ix(sorted);
    int starts[16];
    int nStarts = 0;
    const int triples = windows(ix, v - k + 1, k, exactTriple, starts, &nStarts);
    for (int i = 0; i < nStarts; ++i) {
        // Marks values rather than positions, because pushPairs chooses whole values.
        bool valueInBase[CardRules::kValueSlots] = {};
        for (int x = starts[i]; x < starts[i] + k; ++x) valueInBase[x] = true;
        for (int x = starts[i]; x < starts[i] + k; ++x) pushRun(sorted, ix.first[x], 3, answers);
        if (pushPairs(sorted, ix, valueInBase, k, answers)) {
            answers.close();
        } else {
            answers.discard();
        }
    }
    if (triples >= k && nStarts == 0) getBomb(0, sorted, answers);
    endRule(sorted, answers);
}

void ReferenceCardPhase::getFourAndOne(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    HandIndex ix(sorted);
    bool base = false;
    for (int x = above(v); x <= kMaxValue; ++x) {
        if (ix.count[x] < 4) continue;
        // Set before the kickers are known, so a four without two kickers still counts as a base,
        // and bombs then come only through endRule.
        base = true;
        pushRun(sorted, ix.first[x], 4, answers);
        // The value 15 sets four bits, covering the positions of the four equal cards so the
        // fall-back cannot reuse them as kickers.
        if (pushKickers(sorted, ix, uint64_t{15} << ix.first[x], 2, answers)) {
            answers.close();
        } else {
            answers.discard();
        }
    }
    if (!base) getBomb(0, sorted, answers);
    endRule(sorted, answers);
}

void ReferenceCardPhase::getFourAndPair(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    HandIndex ix(sorted);
    bool base = false;
    for (int x = above(v); x <= kMaxValue; ++x) {
        if (ix.count[x] < 4) continue;
        base = true;
        bool valueInBase[CardRules::kValueSlots] = {};
        valueInBase[x] = true;
        pushRun(sorted, ix.first[x], 4, answers);
        // The two pairs come from two different values, both other than x.
        if (pushPairs(sorted, ix, valueInBase, 2, answers)) {
            answers.close();
        } else {
            answers.discard();
        }
    }
    if (!base) getBomb(0, sorted, answers);
    endRule(sorted, answers);
}

void ReferenceCardPhase::getBomb(int v, const std::vector<SCard>& sorted, CardCandidates& answers) {
    HandIndex ix(sorted);
    for (int x = above(v); x <= kMaxValue; ++x) {
        // Slides a window of four over the value's cards: four cards give one bomb, five would
        // give two.
        for (int j = 0; j + 4 <= ix.count[x]; ++j) {
            pushRun(sorted, ix.first[x] + j, 4, answers);
            answers.close();
        }
    }
    // The rocket is only a last resort: a hand with both a bomb and the rocket lists the bomb
    // alone.
    if (answers.empty()) getRocket(sorted, answers);
}

void ReferenceCardPhase::getRocket(const std::vector<SCard>& sorted, CardCandidates& answers) {
    HandIndex ix(sorted);
    if (ix.count[16] == 0 || ix.count[17] == 0) return;
    answers.push(sorted[ix.first[16]].slot);
    answers.push(sorted[ix.first[17]].slot);
    answers.close();
}

// Appends without clearing, and judges nothing itself; any judge must already be set on answers.
void ReferenceCardPhase::search(const SPaiType& previous, const std::vector<SCard>& sorted,
                                CardCandidates& answers) {
    const int v = previous.value;
    const int k = previous.count;
    switch (previous.type) {
        case kPaiNone:
            // A play that is no hand: bombs, then the rocket.
            getBomb(0, sorted, answers);
            break;
        case kPaiSingle:
            getSingle(v, sorted, answers);
            break;
        case kPaiPair:
            getOnePair(v, sorted, answers);
            break;
        case kPaiStraight:
            getFlower(v, k, sorted, answers);
            break;
        case kPaiPairStraight:
            getFlowerPair(v, k, sorted, answers);
            break;
        case kPaiTriple:
            getThreeRepeated(v, sorted, answers);
            break;
        case kPaiTripleSingle:
            getThreeAndOne(v, sorted, answers);
            break;
        case kPaiTriplePair:
            getThreeAndPair(v, sorted, answers);
            break;
        case kPaiPlane:
            getThreeFlower(v, k, sorted, answers);
            break;
        case kPaiPlaneWings:
            // An extra of 2 means the wings are pairs; any other value is searched as single
            // wings.
            if (previous.extra == 2) {
                getPlaneAndPair(v, k, sorted, answers);
            } else {
                getPlaneAndOne(v, k, sorted, answers);
            }
            break;
        case kPaiFourSingles:
            getFourAndOne(v, sorted, answers);
            break;
        case kPaiFourPairs:
            getFourAndPair(v, sorted, answers);
            break;
        // Value 0 lets any four of a kind answer, while the plain bomb below needs a higher value.
        case kPaiSoftBomb:
            getBomb(0, sorted, answers);
            break;
        case kPaiBomb:
            getBomb(v, sorted, answers);
            break;
        case kPaiFourWild:
            getRocket(sorted, answers);
            break;
        default:
            break;
    }
}

namespace {

// Holds a pointer to the hand rather than a copy, so both the hand and this object must outlive
// any list that uses it as judge.
struct ClassicJudge {
    const int* hand;
    SPaiType target;

    // Classifies the candidate afresh from its value counts, whatever the search meant it to be.
    // The elements are hand slots, not positions in the sorted list.
    static bool judge(const void* context, const int* first, size_t n) {
        const ClassicJudge* j = static_cast<const ClassicJudge*>(context);
        uint8_t counts[CardRules::kValueSlots] = {};
        for (size_t i = 0; i < n; ++i) ++counts[CardUtils::getCardCaclPoint(j->hand[first[i]])];
        return CardRules::isBigType(j->target, CardRules::checkCounts(counts, static_cast<int>(n)));
    }
};

}  // namespace

void ReferenceCardPhase::answers(const int* hand, const std::vector<int>& previous, CardCandidates& out) {
    out.clear();
    out.setPreceded(false);
    // Leaves out without a judge, so it never points at the local one below after this function
    // returns.
    out.setJudge(nullptr, nullptr);
    if (previous.empty() || !handHasCard(hand)) return;
    std::vector<SCard> sorted;
    sorted.reserve(CardUtils::kHandSlots);
    buildSorted(hand, sorted);
    // Only answers that beat count and are kept: a plane's kickers can extend or reshape it.
    const ClassicJudge judge{hand, CardRules::getType(previous)};
    // Gathers in a separate list so that rejected candidates can be filtered out before anything
    // reaches out.
    CardCandidates found;
    found.setJudge(&ClassicJudge::judge, &judge);
    search(judge.target, sorted, found);
    for (size_t i = 0; i < found.size(); ++i) {
        // A negative verdict is settled here by calling the judge directly; only a positive one is
        // copied.
        int verdict = found.verdict(i);
        if (verdict < 0) verdict = ClassicJudge::judge(&judge, found.begin(i), found.length(i));
        if (verdict > 0) out.add(found.begin(i), found.length(i));
    }
}

void ReferenceCardPhase::getAllOverCards(const int* hand, const std::vector<int>& previous,
                                         std::vector<std::vector<int>>& out) {
    out.clear();
    CardCandidates list;
    if (!buildAndCycle(hand, previous, list)) return;
    list.appendTo(out);
}

void ReferenceCardPhase::getAllOverCards(const int* hand, const SPaiType& previous,
                                         std::vector<std::vector<int>>& out) {
    if (!handHasCard(hand)) return;
    std::vector<SCard> sorted;
    buildSorted(hand, sorted);
    CardCandidates list;
    // Tells the list that out already holds answers from an earlier call, because its own contents
    // start empty.
    list.setPreceded(!out.empty());
    search(previous, sorted, list);
    list.appendTo(out);
}

void ReferenceCardPhase::getOverCards(const int* hand, const std::vector<int>& previous,
                                      std::vector<int>& out) {
    CardCandidates list;
    if (!buildAndCycle(hand, previous, list) || list.size() == 0) return;
    // Wraps the hint cycle: with three answers, repeated calls for the same play give indices 0,
    // 1, 2, then 0 again. It also covers a list that has shrunk since the last call.
    if (counted < 0 || static_cast<size_t>(counted) >= list.size()) counted = 0;
    out = list.at(counted);
    // Stored only after success, which is what makes the next call with the same play advance
    // instead of restart.
    lastothervaluecards = previous;
}

bool ReferenceCardPhase::getTipOverCards(const int* hand, const std::vector<int>& previous,
                                         const std::vector<int>& selected, std::vector<int>& out,
                                         bool& canBeat) {
    // Leading means there is nothing to beat, so canBeat is true, yet no cards are suggested.
    if (previous.empty()) {
        canBeat = true;
        return false;
    }
    CardCandidates list;
    // This moves the hint counter too, so a call between two hints for the same play makes the
    // next hint skip ahead.
    buildAndCycle(hand, previous, list);
    if (list.size() == 0) {
        canBeat = false;
        return false;
    }
    canBeat = true;
    if (selected.empty()) return false;
    const std::vector<int> wanted = selectedSlots(hand, selected);
    for (size_t i = 0; i < list.size(); ++i) {
        // If none of the selected codes is in the hand, wanted is empty and the first answer
        // matches.
        if (containsAll(list.begin(i), list.end(i), wanted)) {
            out = list.at(i);
            break;
        }
    }
    return !out.empty();
}

// Only cards already selected can end up in out; the result is a subset of the selection, never an
// addition from the rest of the hand.
bool ReferenceCardPhase::getFirstTipCards(const int* hand, const std::vector<int>& selected,
                                          std::vector<int>& out) {
    if (hand == nullptr) return false;
    std::vector<SCard> sel;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        if (!CardUtils::isValidCode(hand[s]) || !CardUtils::contain(selected, hand[s])) continue;
        SCard c;
        c.value = CardUtils::getCardCaclPoint(hand[s]);
        c.slot = s;
        c.code = hand[s];
        sel.push_back(c);
    }
    stableSortByValue(sel);
    HandIndex ix(sel);
    // Takes `take` cards of every value below a two held at least `need` times (the last ones
    // when fromEnd); fills out when at least `least` values are found and they run on.
    auto tryRun = [&](int need, int take, bool fromEnd, int least) {
        std::vector<int> values;
        std::vector<int> slots;
        for (int x = kMinValue; x < kTwo; ++x) {
            if (ix.count[x] < need) continue;
            values.push_back(x);
            // With fromEnd, the last cards of the value are used: for a first of 2, a count of 4
            // and a take of 3, it starts at position 3 and skips the first card.
            int first = fromEnd ? ix.first[x] + ix.count[x] - take : ix.first[x];
            for (int j = 0; j < take; ++j) slots.push_back(sel[first + j].slot);
        }
        // All values that qualify must form one run. Singles 3 4 5 6 7 9 fail as a whole; the 9 is
        // not trimmed off.
        if (static_cast<int>(values.size()) < least || !consecutive(values)) return false;
        out = slots;
        return true;
    };
    // Two triples or three pairs both need six cards, so smaller selections go straight to the
    // straight test.
    if (sel.size() >= 6) {
        // Triples come before pairs because each triple also passes the pair test: 333 444 555
        // would otherwise shrink to three pairs.
        if (tryRun(3, 3, true, 2)) return true;
        if (tryRun(2, 2, true, 3)) return true;
    }
    return tryRun(1, 1, false, 5);
}

void ReferenceCardPhase::getAbsSingle(const std::vector<SCard>& sorted, std::vector<SCard>& out) {
    HandIndex ix(sorted);
    for (int x = kMinValue; x <= kMaxValue; ++x) {
        if (ix.count[x] == 1) out.push_back(sorted[ix.first[x]]);
    }
}

void ReferenceCardPhase::getAbsPair(const std::vector<SCard>& sorted, std::vector<SCard>& out) {
    HandIndex ix(sorted);
    for (int x = kMinValue; x <= kMaxValue; ++x) {
        if (ix.count[x] < 2) continue;
        out.push_back(sorted[ix.first[x]]);
        out.push_back(sorted[ix.first[x] + 1]);
    }
}

bool ReferenceCardPhase::getAbsPair(const std::vector<SCard>& sorted, int wanted, std::vector<SCard>& out) {
    std::vector<SCard> all;
    getAbsPair(sorted, all);
    // The full list holds two cards per value, hence the doubling. A wanted of 0 succeeds and adds
    // nothing.
    if (wanted < 0 || all.size() < static_cast<size_t>(wanted) * 2) return false;
    out.insert(out.end(), all.begin(), all.begin() + wanted * 2);
    return true;
}

void ReferenceCardPhase::getAbsThree(const std::vector<SCard>& sorted, std::vector<SCard>& out) {
    HandIndex ix(sorted);
    for (int x = kMinValue; x <= kMaxValue; ++x) {
        // Exactly three, so a four is skipped here although getAbsPair would take two cards from
        // it.
        if (ix.count[x] != 3) continue;
        for (int j = 0; j < 3; ++j) out.push_back(sorted[ix.first[x] + j]);
    }
}

// Repeats in b are not counted: {5, 5} is included in {5, 6}.
bool ReferenceCardPhase::isIncludeVector(const std::vector<int>& a, const std::vector<int>& b) {
    return containsAll(a.data(), a.data() + a.size(), b);
}

// Returns a position in the sorted list, not a hand slot; if the code occurs twice, the first one
// wins.
int ReferenceCardPhase::posAtCards(const std::vector<SCard>& sorted, int code) {
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i].code == code) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace ddztest

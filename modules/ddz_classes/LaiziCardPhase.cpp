/*
 * Finds the plays in a hand that beat the previous play when some cards are wild, and steps a hint
 * through them. The calls that take a previous play share one kept LaiziAnswers, brought up to
 * date by buildAndCycle. Its build either searches the hand as it is or lets buildSegments search
 * once per multiset of substitutes, after which candidate turns a stored result back into hand
 * slots. offered judges a candidate by the readings of its cards and remembers the verdict.
 */
#include "modules/ddz_classes/LaiziCardPhase.h"

#include <algorithm>
#include <cstring>

int LaiziCardPhase::counted = 0;
std::vector<int> LaiziCardPhase::lastothervaluecards;

namespace {

constexpr int kRanks = 13;

// Turns a substitute rank code into its playing value: ace and two stand above the king, so 1
// becomes 14 and 2 becomes 15, while 3 to 13 stay.
constexpr int subValue(int rank) {
    return rank == 1 ? 14 : rank == 2 ? 15 : rank;
}

// Sorts the first n (at most four) values ascending; ties keep their order.
template <typename T, typename Less>
void sortFew(T* v, int n, Less less) {
    n = std::min(n, LaiziCardRules::kMaxWild);
    for (int i = 1; i < n; ++i) {
        T x = v[i];
        int j = i;
        while (j > 0 && less(x, v[j - 1])) {
            v[j] = v[j - 1];
            --j;
        }
        v[j] = x;
    }
}

// Every assignment of substitutes to w wild cards (base-13 digits, first wild card most
// significant) and the multiset (sorted ranks) it belongs to.
struct MultisetTable {
    std::vector<uint16_t> idOf;
    std::vector<std::array<uint8_t, LaiziCardRules::kMaxWild>> ranks;
};

// Walks all 13^w assignments and gives a multiset the next id when it first turns up. With two
// wild cards, assignment 1 has the digits 0,1 and assignment 13 the digits 1,0; both sort to ranks
// 1,2 and so share id 1.
MultisetTable makeTable(int w) {
    MultisetTable t;
    int total = 1;
    for (int i = 0; i < w; ++i) total *= kRanks;
    t.idOf.resize(total);
    std::vector<int> idOfKey(total, -1);
    for (int a = 0; a < total; ++a) {
        std::array<uint8_t, LaiziCardRules::kMaxWild> r = {};
        int rest = a;
        for (int i = w - 1; i >= 0; --i) {
            r[i] = static_cast<uint8_t>(rest % kRanks + 1);
            rest /= kRanks;
        }
        sortFew(r.data(), w, [](uint8_t a, uint8_t b) { return a < b; });
        int key = 0;
        for (int i = 0; i < w; ++i) key = key * kRanks + (r[i] - 1);
        if (idOfKey[key] < 0) {
            idOfKey[key] = static_cast<int>(t.ranks.size());
            t.ranks.push_back(r);
        }
        t.idOf[a] = static_cast<uint16_t>(idOfKey[key]);
    }
    return t;
}

const MultisetTable& multisets(int w) {
    // The tables are built once, on the first call. Entry 0 stays empty, so w has to be 1 to
    // kMaxWild.
    static const std::array<MultisetTable, LaiziCardRules::kMaxWild + 1> tables = [] {
        std::array<MultisetTable, LaiziCardRules::kMaxWild + 1> all;
        for (int w = 1; w <= LaiziCardRules::kMaxWild; ++w) all[w] = makeTable(w);
        return all;
    }();
    return tables[w];
}

// For readings that contain a substituted wild card: a bomb made that way counts as a soft one,
// and other types pass unchanged.
SPaiType softened(SPaiType t) {
    if (t.type == kPaiBomb) t.type = kPaiSoftBomb;
    return t;
}

bool handHasCard(const int* hand) {
    if (hand == nullptr) return false;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        if (CardUtils::isValidCode(hand[s])) return true;
    }
    return false;
}

// The list of the last call, kept for the next one (a hint press after the turn's test).
LaiziAnswers& keptAnswers() {
    static LaiziAnswers* list = new LaiziAnswers();
    return *list;
}

// Returns false, with list emptied, when there is no play to beat or no card in the hand.
// Otherwise the hint index goes up by one if the play is the one getOverCards last stored, and
// back to 0 if not. It may run past the end of the list here; getOverCards brings it back.
bool buildAndCycle(const int* hand, const std::vector<int>& previous, int wildCode, LaiziAnswers& list) {
    if (previous.empty() || !handHasCard(hand)) {
        list.build(nullptr, previous, wildCode);
        return false;
    }
    LaiziCardPhase::counted =
        previous == LaiziCardPhase::lastothervaluecards ? LaiziCardPhase::counted + 1 : 0;
    list.build(hand, previous, wildCode);
    return true;
}

}  // namespace

void LaiziAnswers::reset() {
    built_ = false;
    std::memset(hand_, 0, sizeof(hand_));
    previous_.clear();
    wildCode_ = 0;
    wildValue_ = 0;
    target_ = SPaiType();
    naturals_.clear();
    wilds_ = 0;
    segmented_ = false;
    total_ = 0;
    beating_ = false;
    direct_.clear();
    direct_.setJudge(&LaiziAnswers::slotJudge, this);
    entries_.clear();
    store_.clear();
    kind_.clear();
    value_.clear();
    segments_.clear();
    judged_.clear();
}

// hand must point to kHandSlots codes, or be null to empty the list. A repeated request returns at
// once and keeps the verdicts already found; otherwise everything is reset before the new search.
void LaiziAnswers::build(const int* hand, const std::vector<int>& previous, int wildCode) {
    if (built_ && hand != nullptr && wildCode == wildCode_ && previous == previous_ &&
        std::memcmp(hand, hand_, sizeof(hand_)) == 0) {
        return;
    }
    reset();
    if (previous.empty() || !handHasCard(hand)) return;
    built_ = true;
    std::memcpy(hand_, hand, sizeof(hand_));
    previous_ = previous;
    wildCode_ = wildCode;
    wildValue_ = LaiziCardRules::wildValue(wildCode);
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        const int code = hand_[s];
        if (!CardUtils::isValidCode(code)) continue;
        if (LaiziCardRules::isWild(code, wildValue_)) {
            // Only the first kMaxWild slots are stored, but the count goes on, so that a hand with
            // too many wild cards is recognised below.
            if (wilds_ < LaiziCardRules::kMaxWild) wildSlots_[wilds_] = s;
            ++wilds_;
            continue;
        }
        SCard c;
        c.value = CardUtils::getCardCaclPoint(code);
        c.slot = s;
        c.code = code;
        naturals_.push_back(c);
    }
    // makeEntry merges these with sorted substitutes, which needs ascending values; cards that
    // compare equal keep their slot order.
    std::stable_sort(naturals_.begin(), naturals_.end(), CardRules::comparisonxiaoyu);
    std::vector<int> trueCards;
    LaiziCardRules::getType(previous, wildCode, target_, trueCards, -1);

    if (target_.type == kPaiBomb) {
        // Soft bombs never beat a bomb: the four wild cards, then the unchanged hand's fours.
        if (wilds_ == LaiziCardRules::kMaxWild) direct_.add(wildSlots_, LaiziCardRules::kMaxWild);
        std::vector<SCard> sorted;
        CardPhase::buildSorted(hand_, sorted);
        CardPhase::search(target_, sorted, direct_);
    } else if (!naturals_.empty() && wilds_ >= 1 && wilds_ <= LaiziCardRules::kMaxWild) {
        // This path needs a natural card, since wild cards alone stand for themselves and leave
        // nothing to substitute.
        segmented_ = true;
        buildSegments();
    } else {
        // No wild card, only wild cards (standing for themselves), or more than a deck holds.
        std::vector<SCard> sorted;
        CardPhase::buildSorted(hand_, sorted);
        CardPhase::search(target_, sorted, direct_);
    }
    if (!segmented_) {
        total_ = direct_.size();
        beating_ = direct_.beating() > 0;
    }
}

// Lists the candidates of every assignment in lexicographic order, yet searches a multiset at most
// twice: once for the time before any candidate beats the play and once for the time after,
// because the fall-backs of the search differ between them. Assignments with the same multiset and
// state share the entry and differ only in their segment.
void LaiziAnswers::buildSegments() {
    const MultisetTable& table = multisets(wilds_);
    std::vector<int32_t> entryOf(table.ranks.size() * 2, -1);
    total_ = 0;
    segments_.reserve(table.idOf.size());
    kind_.reserve(table.ranks.size() * (naturals_.size() + wilds_));
    value_.reserve(kind_.capacity());
    for (size_t a = 0; a < table.idOf.size(); ++a) {
        // Until a candidate beats, the searches see an empty list.
        const bool preceded = beating_;
        int32_t& e = entryOf[table.idOf[a] * 2 + (preceded ? 1 : 0)];
        if (e < 0) e = makeEntry(table.ranks[table.idOf[a]].data(), preceded);
        if (entries_[e].beating) beating_ = true;
        const size_t n = entries_[e].count;
        // Empty results get no segment, which keeps the starts strictly rising for segmentOf.
        // Counts of 3, 0 and 2 give starts 0 and 3 and a total of 5.
        if (n == 0) continue;
        segments_.push_back(Segment{static_cast<uint32_t>(total_), e, static_cast<uint32_t>(a)});
        total_ += n;
    }
}

// Builds the substituted hand for one multiset, searches it and returns the index of the stored
// entry. Naturals 5 and 7 with substitutes 5 and 14 merge to 5, 5, 7, 14, and kind_ records 0, -1,
// 1, -2 for them.
int32_t LaiziAnswers::makeEntry(const uint8_t* ranks, bool preceded) {
    int values[LaiziCardRules::kMaxWild] = {};
    for (int i = 0; i < wilds_ && i < LaiziCardRules::kMaxWild; ++i) values[i] = subValue(ranks[i]);
    // Rank order is not value order: ranks 1 and 5 become values 14 and 5 and have to be sorted
    // again.
    sortFew(values, wilds_, [](int a, int b) { return a < b; });
    Entry e;
    e.positions = static_cast<uint32_t>(kind_.size());
    work_.clear();
    size_t i = 0;
    int j = 0;
    while (i < naturals_.size() || j < wilds_) {
        SCard c;
        if (i < naturals_.size() && (j >= wilds_ || naturals_[i].value <= values[j])) {
            c.value = naturals_[i].value;
            c.code = naturals_[i].code;
            kind_.push_back(static_cast<int8_t>(i));
            ++i;
        } else {
            c.value = values[j];
            c.code = 0;
            kind_.push_back(static_cast<int8_t>(-1 - j));
            ++j;
        }
        // With positions in place of hand slots, the result does not depend on which wild card
        // took which substitute.
        c.slot = static_cast<int>(work_.size());
        value_.push_back(static_cast<int8_t>(c.value));
        work_.push_back(c);
    }
    // entryJudge reads this pair through a plain pointer during the search, so it must live until
    // the search is done.
    const std::pair<LaiziAnswers*, uint32_t> context(this, e.positions);
    scratch_.clear();
    scratch_.setPreceded(preceded);
    scratch_.setJudge(&LaiziAnswers::entryJudge, &context);
    CardPhase::search(target_, work_, scratch_);
    e.first = static_cast<uint32_t>(store_.size());
    e.count = static_cast<uint32_t>(scratch_.size());
    e.beating = scratch_.beating() > 0;
    store_.append(scratch_);
    entries_.push_back(e);
    return static_cast<int32_t>(entries_.size() - 1);
}

// Needs i below total_. The first segment starts at 0, so there is one at or before i; with starts
// 0 and 3, candidate 4 falls in the second.
size_t LaiziAnswers::segmentOf(size_t i) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), i,
                               [](size_t x, const Segment& s) { return x < s.start; });
    return static_cast<size_t>(it - segments_.begin()) - 1;
}

// Finds which wild card plays each substitute once these are sorted by value. For two wild cards,
// assignment 13 has digits 1,0, hence ranks 2 and 1 and values 15 and 14; wildOfRank becomes 1,0,
// so the lowest substitute belongs to the second wild card.
void LaiziAnswers::permutation(uint32_t assignment, int* wildOfRank) const {
    int values[LaiziCardRules::kMaxWild] = {};
    const int w = std::min(wilds_, LaiziCardRules::kMaxWild);
    for (int i = w - 1; i >= 0; --i) {
        values[i] = subValue(static_cast<int>(assignment % kRanks) + 1);
        assignment /= kRanks;
        wildOfRank[i] = i;
    }
    // Wild cards in the order of the substituted list: by value, then in slot order.
    sortFew(wildOfRank, w, [&](int a, int b) { return values[a] < values[b]; });
}

void LaiziAnswers::candidate(size_t i, std::vector<int>& slots) const {
    slots.clear();
    if (i >= total_) return;
    if (!segmented_) {
        slots.assign(direct_.begin(i), direct_.end(i));
        return;
    }
    const Segment& seg = segments_[segmentOf(i)];
    const Entry& e = entries_[seg.entry];
    int wildOfRank[LaiziCardRules::kMaxWild];
    permutation(seg.assignment, wildOfRank);
    // The offset inside the segment is also the offset inside its entry, whose candidates lie
    // together in store_.
    const size_t c = e.first + (i - seg.start);
    const int8_t* kind = kind_.data() + e.positions;
    for (const int* p = store_.begin(c); p != store_.end(c); ++p) {
        const int k = kind[*p];
        slots.push_back(k >= 0 ? naturals_[k].slot : wildSlots_[wildOfRank[-1 - k]]);
    }
}

// Adds to out without clearing it. The slots equal those from candidate, but the permutation is
// worked out once per segment.
void LaiziAnswers::appendTo(std::vector<std::vector<int>>& out) const {
    if (!segmented_) {
        direct_.appendTo(out);
        return;
    }
    out.reserve(out.size() + total_);
    for (const Segment& seg : segments_) {
        const Entry& e = entries_[seg.entry];
        int wildOfRank[LaiziCardRules::kMaxWild];
        permutation(seg.assignment, wildOfRank);
        const int8_t* kind = kind_.data() + e.positions;
        for (size_t c = e.first; c < e.first + e.count; ++c) {
            std::vector<int> slots;
            slots.reserve(store_.length(c));
            for (const int* p = store_.begin(c); p != store_.end(c); ++p) {
                const int k = kind[*p];
                slots.push_back(k >= 0 ? naturals_[k].slot : wildSlots_[wildOfRank[-1 - k]]);
            }
            out.push_back(std::move(slots));
        }
    }
}

// Decides whether the cards beat target_ in some reading. The counts are indexed by card value;
// nativeCounts also includes the wild cards, at the values they had in the search, which makes a
// cheap first test.
bool LaiziAnswers::judge(const uint8_t* naturalCounts, int naturals, int wilds, const uint8_t* nativeCounts) {
    if (wilds == 0) return CardRules::isBigType(target_, CardRules::checkCounts(naturalCounts, naturals));
    if (naturals == 0)
        return CardRules::isBigType(target_, LaiziCardRules::wildOnlyReading(wilds, wildValue_));
    // The substitution the search used is one reading; the others only when it fails.
    if (CardRules::isBigType(target_, softened(CardRules::checkCounts(nativeCounts, naturals + wilds))))
        return true;
    // What is left depends only on the natural counts and the number of wild cards while target_
    // and wildValue_ stand, so candidates with different substitutes share the verdict. reset
    // empties the map before these two change.
    std::array<uint8_t, CardRules::kValueSlots + 1> key;
    std::memcpy(key.data(), naturalCounts, CardRules::kValueSlots);
    key[CardRules::kValueSlots] = static_cast<uint8_t>(wilds);
    auto it = judged_.find(key);
    if (it != judged_.end()) return it->second;
    bool beats = LaiziCardRules::anyReadingBeats(target_, naturalCounts, naturals, wilds, wildValue_);
    judged_.emplace(key, beats);
    return beats;
}

bool LaiziAnswers::entryJudge(const void* context, const int* first, size_t n) {
    auto* c = static_cast<const std::pair<LaiziAnswers*, uint32_t>*>(context);
    return c->first->judgePositions(c->second, first, n);
}

bool LaiziAnswers::slotJudge(const void* context, const int* first, size_t n) {
    return static_cast<LaiziAnswers*>(const_cast<void*>(context))->judgeSlots(first, n);
}

bool LaiziAnswers::judgePositions(uint32_t positions, const int* first, size_t n) {
    uint8_t naturalCounts[CardRules::kValueSlots] = {};
    uint8_t nativeCounts[CardRules::kValueSlots] = {};
    int naturals = 0;
    int wilds = 0;
    const int8_t* kind = kind_.data() + positions;
    const int8_t* value = value_.data() + positions;
    for (size_t i = 0; i < n; ++i) {
        const int p = first[i];
        const int v = value[p];
        ++nativeCounts[v];
        if (kind[p] >= 0) {
            ++naturalCounts[v];
            ++naturals;
        } else {
            ++wilds;
        }
    }
    return judge(naturalCounts, naturals, wilds, nativeCounts);
}

bool LaiziAnswers::judgeSlots(const int* first, size_t n) {
    uint8_t naturalCounts[CardRules::kValueSlots] = {};
    uint8_t nativeCounts[CardRules::kValueSlots] = {};
    int naturals = 0;
    int wilds = 0;
    for (size_t i = 0; i < n; ++i) {
        const int code = hand_[first[i]];
        const int v = CardUtils::getCardCaclPoint(code);
        // Here a wild card counts at its own value, as the unchanged hand was searched.
        ++nativeCounts[v];
        if (LaiziCardRules::isWild(code, wildValue_)) {
            ++wilds;
        } else {
            ++naturalCounts[v];
            ++naturals;
        }
    }
    return judge(naturalCounts, naturals, wilds, nativeCounts);
}

bool LaiziAnswers::offered(size_t i) {
    if (i >= total_) return false;
    if (!segmented_) {
        int verdict = direct_.verdict(i);
        if (verdict < 0) {
            verdict = judgeSlots(direct_.begin(i), direct_.length(i));
            direct_.setVerdict(i, verdict > 0);
        }
        return verdict > 0;
    }
    const Segment& seg = segments_[segmentOf(i)];
    const Entry& e = entries_[seg.entry];
    const size_t c = e.first + (i - seg.start);
    // The verdict sits with the entry's candidate, so one judgement serves every assignment
    // sharing it; which wild card fills which place does not change the outcome.
    int verdict = store_.verdict(c);
    if (verdict < 0) {
        verdict = judgePositions(e.positions, store_.begin(c), store_.length(c));
        store_.setVerdict(c, verdict > 0);
    }
    return verdict > 0;
}

bool LaiziAnswers::anyOffered() {
    // Candidates are judged while none beats, so one beating candidate is known as soon as it exists.
    return beating_;
}

void LaiziCardPhase::getAllOverCards(const int* hand, const std::vector<int>& previous,
                                     std::vector<std::vector<int>>& answers, int wildCode) {
    answers.clear();
    LaiziAnswers& list = keptAnswers();
    if (!buildAndCycle(hand, previous, wildCode, list)) return;
    // only the candidates that beat the play are offered
    std::vector<int> slots;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list.offered(i)) continue;
        list.candidate(i, slots);
        answers.push_back(slots);
    }
}

// Starts at the index set by buildAndCycle and goes round once: with five candidates and counted
// at 3 it tries 3, 4, 0, 1, 2.
void LaiziCardPhase::getOverCards(const int* hand, const std::vector<int>& previous, std::vector<int>& out,
                                  int wildCode) {
    LaiziAnswers& list = keptAnswers();
    if (!buildAndCycle(hand, previous, wildCode, list) || list.size() == 0) return;
    const size_t size = list.size();
    if (counted < 0 || static_cast<size_t>(counted) >= size) counted = 0;
    // Storing the play lets the next press on it start one further.
    lastothervaluecards = previous;
    // Walk from the current index to the end, then once from the top, skipping answers that
    // do not beat.
    const size_t start = static_cast<size_t>(counted);
    for (size_t n = 0; n < size; ++n) {
        const size_t i = (start + n) % size;
        if (list.offered(i)) {
            // This is the index found, not the one started from, so the next press does not repeat
            // the skipped candidates.
            counted = static_cast<int>(i);
            list.candidate(i, out);
            return;
        }
    }
    out.clear();
}

bool LaiziCardPhase::getTipOverCards(const int* hand, const std::vector<int>& previous,
                                     const std::vector<int>& selected, std::vector<int>& out, bool& canBeat,
                                     int wildCode) {
    if (previous.empty()) {
        canBeat = true;
        return false;
    }
    LaiziAnswers& list = keptAnswers();
    // The result can be ignored: a failed build leaves an empty list, so the test below returns,
    // and beyond it hand is known not to be null.
    buildAndCycle(hand, previous, wildCode, list);
    if (!list.anyOffered()) {
        canBeat = false;
        return false;
    }
    canBeat = true;
    if (selected.empty()) return false;
    std::vector<int> wanted;
    for (int s = 0; s < CardUtils::kHandSlots; ++s) {
        if (CardUtils::isValidCode(hand[s]) && CardUtils::contain(selected, hand[s])) wanted.push_back(s);
    }
    std::vector<int> slots;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list.offered(i)) continue;
        list.candidate(i, slots);
        if (CardPhase::isIncludeVector(slots, wanted)) {
            out = slots;
            break;
        }
    }
    return !out.empty();
}

bool LaiziCardPhase::getFirstTipCards(const int* hand, const std::vector<int>& selected,
                                      std::vector<int>& out, int wildCode) {
    return CardPhase::getFirstTipCards(hand, selected, out);
}

// Classic Doudizhu hint engine: every answer of a hand to a play, and the hint cycle.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "modules/ddz_classes/CardRules.h"

// A flat answer list: candidates of card indexes (hand slots, or positions of a working list)
// stored end to end. With a judge, every candidate closed while none beats yet is judged, and
// the searches' fall-backs count only candidates that beat.
class CardCandidates {
  public:
    using Judge = bool (*)(const void* context, const int* first, size_t n);

    size_t size() const { return nEnds_; }
    // Whether the list counts as empty for the fall-backs: no beating candidate of its own and
    // none from earlier searches writing into the same list.
    bool empty() const { return !preceded_ && beating_ == 0; }
    // Marks the list as following beating candidates of earlier searches.
    void setPreceded(bool preceded) { preceded_ = preceded; }
    void setJudge(Judge judge, const void* context) {
        judge_ = judge;
        context_ = context;
    }
    // Candidates known to beat (every one without a judge).
    size_t beating() const { return beating_; }
    // 1 beats, 0 does not, -1 not judged (closed after a beating one).
    int verdict(size_t i) const { return i < verdicts_.size() ? verdicts_[i] : 1; }
    void setVerdict(size_t i, bool beats) { verdicts_[i] = beats ? 1 : 0; }
    void clear() {
        nSlots_ = 0;
        nEnds_ = 0;
        verdicts_.clear();
        beating_ = 0;
    }

    const int* begin(size_t i) const { return slots_.data() + (i == 0 ? 0 : ends_[i - 1]); }
    const int* end(size_t i) const { return slots_.data() + ends_[i]; }
    size_t length(size_t i) const { return end(i) - begin(i); }
    std::vector<int> at(size_t i) const { return std::vector<int>(begin(i), end(i)); }

    // Builds a candidate one index at a time.
    void push(int slot) {
        if (nSlots_ == slotRoom_) grow(1);
        slots_[nSlots_++] = slot;
    }
    void close() {
        if (judge_ != nullptr) return closeJudged();
        if (nEnds_ == endRoom_) growEnds(1);
        ends_[nEnds_++] = static_cast<uint32_t>(nSlots_);
        ++beating_;
    }
    // Drops the indexes pushed since the last closed candidate.
    void discard() { nSlots_ = nEnds_ == 0 ? 0 : ends_[nEnds_ - 1]; }
    void add(const int* first, size_t n) {
        std::copy(first, first + n, open(n));
        nSlots_ += n;
        close();
    }
    // Writing in place: room for n more indexes after those pushed, written from the returned
    // position; closeAt then closes the candidate ending at end.
    int* open(size_t n) {
        if (nSlots_ + n > slotRoom_) grow(n);
        return slots_.data() + nSlots_;
    }
    void closeAt(const int* end) {
        nSlots_ = static_cast<size_t>(end - slots_.data());
        close();
    }
    // Closes the count candidates of `each` indexes written in place after those pushed.
    void closeEach(size_t count, size_t each) {
        if (judge_ != nullptr) {
            for (size_t i = 0; i < count; ++i) {
                nSlots_ += each;
                closeJudged();
            }
            return;
        }
        if (nEnds_ + count + kEndBlock > endRoom_) growEnds(count + kEndBlock);
        // Whole blocks of ends, written past the last one when count is no multiple of a block.
        uint32_t* ends = ends_.data() + nEnds_;
        const uint32_t step = static_cast<uint32_t>(each);
        uint32_t end = static_cast<uint32_t>(nSlots_);
        for (size_t i = 0; i < count; i += kEndBlock) {
            for (size_t j = 0; j < kEndBlock; ++j) ends[i + j] = end += step;
        }
        nEnds_ += count;
        nSlots_ += count * each;
        beating_ += count;
    }
    void appendTo(std::vector<std::vector<int>>& out) const;
    // Judges what is not judged yet and keeps only the candidates that beat; drops the judge.
    void keepBeating();
    // Appends every candidate of other with its verdict.
    void append(const CardCandidates& other);

  private:
    static constexpr size_t kEndBlock = 8;

    void closeJudged();
    void grow(size_t n) {
        slots_.resize(2 * (nSlots_ + n) + 64);
        slotRoom_ = slots_.size();
    }
    void growEnds(size_t n) {
        ends_.resize(2 * (nEnds_ + n) + 16);
        endRoom_ = ends_.size();
    }

    // Storage; the first nSlots_ indexes and nEnds_ ends are in use.
    std::vector<int> slots_;
    std::vector<uint32_t> ends_;
    size_t nSlots_ = 0;
    size_t nEnds_ = 0;
    // The sizes of slots_ and ends_.
    size_t slotRoom_ = 0;
    size_t endRoom_ = 0;
    std::vector<int8_t> verdicts_;
    size_t beating_ = 0;
    bool preceded_ = false;
    Judge judge_ = nullptr;
    const void* context_ = nullptr;
};

class CardPhase {
  public:
    // The hint button: hands out the next answer to previous (card codes) as slots.
    static void getOverCards(const int* hand, const std::vector<int>& previous, std::vector<int>& out);
    // Whether anything beats previous; with raised cards, the first answer holding all of them.
    static bool getTipOverCards(const int* hand, const std::vector<int>& previous,
                                const std::vector<int>& selected, std::vector<int>& out, bool& canBeat);
    // The answer list to a play given as codes (replaces out); moves the hint cycle.
    static void getAllOverCards(const int* hand, const std::vector<int>& previous,
                                std::vector<std::vector<int>>& out);
    // The search for a classified play; appends to out and leaves the cycle alone.
    static void getAllOverCards(const int* hand, const SPaiType& previous,
                                std::vector<std::vector<int>>& out);
    // Completes a raised selection when leading.
    static bool getFirstTipCards(const int* hand, const std::vector<int>& selected, std::vector<int>& out);

    // The working list of a hand: one card per filled slot, ascending by value, equal values in
    // slot order.
    static void buildSorted(const int* hand, std::vector<SCard>& sorted);
    // The search for a classified play over a working list; candidates hold the cards' slot
    // fields. Appends to answers.
    static void search(const SPaiType& previous, const std::vector<SCard>& sorted, CardCandidates& answers);
    // The answer list of the codes form: the search, keeping only the answers that beat (the
    // fall-backs count only those).
    static void answers(const int* hand, const std::vector<int>& previous, CardCandidates& out);

    // Per-type searches over a working list of at most 20 cards (values above v answer; k is the
    // play's count).
    static void getSingle(int v, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getOnePair(int v, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getFlower(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getFlowerPair(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getThreeRepeated(int v, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getThreeAndOne(int v, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getThreeAndPair(int v, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getThreeFlower(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getPlaneAndOne(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getPlaneAndPair(int v, int k, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getFourAndOne(int v, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getFourAndPair(int v, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getBomb(int v, const std::vector<SCard>& sorted, CardCandidates& answers);
    static void getRocket(const std::vector<SCard>& sorted, CardCandidates& answers);

    // Cards whose value occurs once in the list.
    static void getAbsSingle(const std::vector<SCard>& sorted, std::vector<SCard>& out);
    // The pair (first two cards) of every value held at least twice.
    static void getAbsPair(const std::vector<SCard>& sorted, std::vector<SCard>& out);
    // The same for the wanted lowest such values; false (out untouched) when there are fewer.
    static bool getAbsPair(const std::vector<SCard>& sorted, int wanted, std::vector<SCard>& out);
    // The three cards of every value held exactly three times.
    static void getAbsThree(const std::vector<SCard>& sorted, std::vector<SCard>& out);
    // Every element of b occurs in a.
    static bool isIncludeVector(const std::vector<int>& a, const std::vector<int>& b);
    // Index of the card with that code, -1 if none.
    static int posAtCards(const std::vector<SCard>& sorted, int code);

    // The hint cycle, shared by every table for the whole process.
    static int counted;
    static std::vector<int> lastothervaluecards;
};

// Doudizhu wild-card hint engine: the classic searches run over every substitution of the hand's
// wild cards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "modules/ddz_classes/CardPhase.h"
#include "modules/ddz_classes/LaiziCardRules.h"

// The answer list of a hand with wild cards to a play. The search result depends only on the
// multiset of substitutes, so it is kept once per multiset (over positions of the substituted
// working list) and every assignment of the lexicographic order refers to it; candidates map
// back to hand slots on demand. In a substituted working list natural cards come before wild
// cards of the same value. The searches' fall-backs count only candidates that beat the play.
// Building again from the same hand, play and wild code keeps the list (and what was judged).
class LaiziAnswers {
  public:
    LaiziAnswers() = default;
    LaiziAnswers(const LaiziAnswers&) = delete;
    LaiziAnswers& operator=(const LaiziAnswers&) = delete;

    void build(const int* hand, const std::vector<int>& previous, int wildCode);

    size_t size() const { return total_; }
    const SPaiType& target() const { return target_; }
    // The hand slots of candidate i.
    void candidate(size_t i, std::vector<int>& slots) const;
    // Whether candidate i beats the play: some reading of its cards does.
    bool offered(size_t i);
    // Whether any candidate is offered.
    bool anyOffered();
    // Every candidate, in order.
    void appendTo(std::vector<std::vector<int>>& out) const;

  private:
    // One multiset's search: its candidates (over positions of its substituted list) in
    // store_, its positions in kind_ and value_.
    struct Entry {
        uint32_t first;  // first candidate in store_
        uint32_t count;
        uint32_t positions;  // offset in kind_ and value_
        bool beating;
    };
    struct Segment {
        uint32_t start;
        int32_t entry;
        uint32_t assignment;  // base-13 digits, first wild card most significant
    };

    void reset();
    void buildSegments();
    int32_t makeEntry(const uint8_t* ranks, bool preceded);
    size_t segmentOf(size_t i) const;
    void permutation(uint32_t assignment, int* wildOfRank) const;
    bool judgePositions(uint32_t positions, const int* first, size_t n);
    bool judgeSlots(const int* first, size_t n);
    bool judge(const uint8_t* naturalCounts, int naturals, int wilds, const uint8_t* nativeCounts);
    static bool entryJudge(const void* context, const int* first, size_t n);
    static bool slotJudge(const void* context, const int* first, size_t n);

    bool built_ = false;
    int hand_[CardUtils::kHandSlots] = {};
    std::vector<int> previous_;
    int wildCode_ = 0;
    int wildValue_ = 0;
    SPaiType target_;
    std::vector<SCard> naturals_;
    int wildSlots_[LaiziCardRules::kMaxWild] = {};
    int wilds_ = 0;
    bool segmented_ = false;
    size_t total_ = 0;
    bool beating_ = false;
    CardCandidates direct_;
    std::vector<Entry> entries_;
    CardCandidates store_;
    std::vector<int8_t> kind_;   // per position: natural index, or -1 - rank among wild cards
    std::vector<int8_t> value_;  // per position: value in the substituted list
    std::vector<Segment> segments_;
    CardCandidates scratch_;
    std::vector<SCard> work_;
    std::map<std::array<uint8_t, CardRules::kValueSlots + 1>, bool> judged_;
};

class LaiziCardPhase {
  public:
    // Replaces answers with every answer that beats previous; moves the hint cycle.
    static void getAllOverCards(const int* hand, const std::vector<int>& previous,
                                std::vector<std::vector<int>>& answers, int wildCode);
    // The hint button: the next answer that beats previous, as slots (out emptied when none is left).
    static void getOverCards(const int* hand, const std::vector<int>& previous, std::vector<int>& out,
                             int wildCode);
    // Whether any answer beats previous; with raised cards, the first such answer holding them.
    static bool getTipOverCards(const int* hand, const std::vector<int>& previous,
                                const std::vector<int>& selected, std::vector<int>& out, bool& canBeat,
                                int wildCode);
    static bool getFirstTipCards(const int* hand, const std::vector<int>& selected, std::vector<int>& out,
                                 int wildCode);

    // This engine's hint cycle (main thread, like the list it keeps between calls).
    static int counted;
    static std::vector<int> lastothervaluecards;
};

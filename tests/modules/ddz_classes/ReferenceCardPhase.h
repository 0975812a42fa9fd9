// The classic answer search as it was first written: one pass per search over a sorted working
// list, every candidate judged. The differential tests hold the library's engine to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "modules/ddz_classes/CardPhase.h"

namespace ddztest {

class ReferenceCardPhase {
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

    // Its own hint cycle.
    static int counted;
    static std::vector<int> lastothervaluecards;
};

}  // namespace ddztest

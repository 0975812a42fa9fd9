/*
 * Builds card codes, hands and random plays for the ddz rule tests, and works out reference
 * answers by plain enumeration. Cards are handled as values from 3 to 17, where 14 and 15 are
 * ranks 1 and 2 and 16 and 17 are codes 53 and 54. positionalCheckCards names the type of a sorted
 * play. lexicographicReading puts every rank in place of the wild cards and keeps the best type
 * found that way, while literalWildAnswers runs the search on every such substitution and gathers
 * the answers in one list.
 */
#include "tests/modules/ddz_classes/CardRulesTestSupport.h"

#include <algorithm>
#include <map>

#include "modules/ddz_classes/CardPhase.h"
#include "modules/ddz_classes/LaiziCardRules.h"

namespace ddztest {

// Codes run through 13 ranks per suit, so value 14 in suit 2 is 1 + 26 = 27. The suit must be 0 to
// 3, as rank 1 of a suit 4 would collide with 53. Values 16 and 17 ignore the suit.
int code(int value, int suit) {
    if (value == 16) return 53;
    if (value == 17) return 54;
    int rank = value == 14 ? 1 : value == 15 ? 2 : value;
    return rank + 13 * suit;
}

// Equal values get successive suits, so {3, 3, 3} becomes 3, 16, 29. A fifth equal value starts
// again at suit 0 and repeats a code, as does a second 16 or 17.
std::vector<int> codes(const std::vector<int>& values) {
    std::map<int, int> used;
    std::vector<int> out;
    for (int v : values) out.push_back(code(v, used[v]++ % 4));
    return out;
}

// Codes past the twentieth are dropped, and slots beyond a shorter list keep their initial value.
Hand::Hand(const std::vector<int>& codeList) {
    for (size_t i = 0; i < codeList.size() && i < 20; ++i) slots[i] = codeList[i];
}

// In the readings below, count is the number of steps in a run and 1 for plays that are not runs.
// extra is the size of the cards attached: 0 none, 1 singles, 2 pairs.
SPaiType pai(int type, int value, int count, int extra) {
    SPaiType t;
    t.type = type;
    t.value = value;
    t.count = count;
    t.extra = extra;
    return t;
}

std::string describe(const SPaiType& t) {
    return "{" + std::to_string(t.type) + "," + std::to_string(t.value) + "," + std::to_string(t.count) +
           "," + std::to_string(t.extra) + "}";
}

// Sorting makes two answers equal when they play the same values from different slots or in
// another order. The slots are used as indexes unchecked, so they must lie within the hand.
std::vector<int> valuesAt(const int* hand, const std::vector<int>& slots) {
    std::vector<int> v;
    for (int s : slots) v.push_back(CardUtils::getCardCaclPoint(hand[s]));
    std::sort(v.begin(), v.end());
    return v;
}

// Sorts inside each answer but keeps the order of the answers, so that order can still be
// compared.
std::vector<std::vector<int>> valuesAt(const int* hand, const std::vector<std::vector<int>>& answers) {
    std::vector<std::vector<int>> out;
    for (const auto& a : answers) out.push_back(valuesAt(hand, a));
    return out;
}

// Unlike valuesAt, this keeps the order of the slots and tells suits apart.
std::vector<int> codesAt(const int* hand, const std::vector<int>& slots) {
    std::vector<int> c;
    for (int s : slots) c.push_back(hand[s]);
    return c;
}

// A play of a random kind, as values.
std::vector<int> randomPlay(std::mt19937& rng) {
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<int> v;
    auto times = [&](int x, int n) {
        for (int i = 0; i < n; ++i) v.push_back(x);
    };
    // Kinds 7 and 8 share a branch, so runs of triples come up twice as often as the others. The
    // draws within a branch are independent: the attached card may match the triple and make four
    // alike, or a pair may match it and make five. The result is not sorted.
    switch (uniform(0, 13)) {
        case 0:
            times(uniform(3, 17), 1);
            break;
        case 1:
            times(uniform(3, 15), 2);
            break;
        case 2:
            times(uniform(3, 15), 3);
            break;
        case 3:
            times(uniform(3, 15), 3);
            v.push_back(uniform(3, 17));
            break;
        case 4:
            times(uniform(3, 15), 3);
            times(uniform(3, 15), 2);
            break;
        case 5: {
            int k = uniform(5, 12);
            // The bound keeps the highest value at 14 or below: a run of 12 can start at 3 only,
            // and a run of 5 at 10 at the latest.
            int t = uniform(3, 15 - k);
            for (int x = t; x < t + k; ++x) times(x, 1);
            break;
        }
        case 6: {
            int k = uniform(3, 8);
            int t = uniform(3, 15 - k);
            for (int x = t; x < t + k; ++x) times(x, 2);
            break;
        }
        case 7:
        case 8: {
            int k = uniform(2, 4);
            int t = uniform(3, 15 - k);
            for (int x = t; x < t + k; ++x) times(x, 3);
            // 0 leaves the run bare; 1 or 2 adds a single or a pair for each triple. The largest
            // play is 4 triples with pairs, 12 + 8 = 20 cards, which still fits a hand.
            int wings = uniform(0, 2);
            for (int i = 0; i < k && wings > 0; ++i) times(uniform(3, 15), wings);
            break;
        }
        case 9:
            times(uniform(3, 15), 4);
            v.push_back(uniform(3, 17));
            v.push_back(uniform(3, 17));
            break;
        case 10:
            times(uniform(3, 15), 4);
            times(uniform(3, 15), 2);
            times(uniform(3, 15), 2);
            break;
        case 11:
            times(uniform(3, 15), 4);
            break;
        case 12:
            v = {16, 17};
            break;
        default: {
            // Unrelated values, which mostly form no play at all but may do so by chance.
            int n = uniform(2, 6);
            for (int i = 0; i < n; ++i) v.push_back(uniform(3, 17));
        }
    }
    return v;
}

namespace {

// Tests for k successive triples starting at position p. v must be sorted, which is why comparing
// the first and third card of a triple is enough. top is written even if the final test then
// fails, so callers may use it only after true.
bool runOfTriples(const std::vector<int>& v, size_t p, int k, int* top) {
    for (int i = 0; i < k; ++i) {
        size_t at = p + 3 * i;
        if (at + 2 >= v.size() || v[at] != v[at + 2]) return false;
        if (i > 0 && v[at] != v[at - 3] + 1) return false;
    }
    *top = v[p + 3 * (k - 1)];
    // Value 15 cannot be part of a run, so triples of 13, 14 and 15 are refused.
    return *top <= 14;
}

}  // namespace

// Reads a play by the positions of its cards, so v must be in ascending order. No cards, more than
// 20 or no known pattern give a default SPaiType. Some plays fit several patterns, and the order
// of the tests decides which one is returned.
SPaiType positionalCheckCards(const std::vector<int>& v) {
    const size_t n = v.size();
    if (n == 0 || n > 20) return SPaiType();
    if (n == 1) return pai(1, v[0], 1, 0);
    if (n == 2) {
        if (v[0] == 16 && v[1] == 17) return pai(15, 16, 1, 0);
        if (v[0] == v[1]) return pai(2, v[0], 1, 0);
        return SPaiType();
    }
    if (n == 3) return v[0] == v[2] ? pai(5, v[0], 1, 0) : SPaiType();
    if (n == 4) {
        // Four alike has to be tested first, because the next test would also accept it as a
        // triple with a single.
        if (v[0] == v[3]) return pai(13, v[0], 1, 0);
        if (v[0] == v[2]) return pai(6, v[0], 1, 1);
        if (v[1] == v[3]) return pai(6, v[1], 1, 1);
        return SPaiType();
    }
    if (n <= 12 && CardRules::isShunzi(v)) return pai(3, v[n - 1], static_cast<int>(n), 0);
    if (n == 5) {
        if (v[0] == v[1] && v[2] == v[4]) return pai(7, v[2], 1, 2);
        if (v[0] == v[2] && v[3] == v[4]) return pai(7, v[0], 1, 2);
        return SPaiType();
    }
    if (n % 2 == 0) {
        // A run of pairs may not reach 15. For 3,3,4,4,5,5 the result is type 4 with value 5 and
        // count 3. Four cards never get here, so two pairs are no play.
        bool ok = v[n - 1] <= 14;
        for (size_t i = 0; ok && i < n; i += 2) {
            if (v[i] != v[i + 1] || (i > 0 && v[i] != v[i - 2] + 1)) ok = false;
        }
        if (ok) return pai(4, v[n - 1], static_cast<int>(n / 2), 0);
    }
    int top = 0;
    if (n % 3 == 0 && n <= 18 && runOfTriples(v, 0, static_cast<int>(n / 3), &top)) {
        return pai(8, top, static_cast<int>(n / 3), 0);
    }
    auto pairWings = [&](int k) {
        // The 2k attached cards are pairs, so an even number of them lies below the run, which can
        // thus start at even positions up to 2k only. What is left around the run must then fall
        // into pairs.
        for (int p = 0; p <= 2 * k; p += 2) {
            if (!runOfTriples(v, p, k, &top)) continue;
            std::vector<int> rest;
            for (size_t i = 0; i < n; ++i) {
                if (i < static_cast<size_t>(p) || i >= static_cast<size_t>(p + 3 * k)) rest.push_back(v[i]);
            }
            bool pairs = true;
            for (size_t i = 0; i < rest.size(); i += 2) pairs = pairs && rest[i] == rest[i + 1];
            if (pairs) return true;
        }
        return false;
    };
    auto singleWings = [&](int k) {
        // The k attached cards may be anything, so the run may start after 0 to k of them. The
        // first fit wins: 3,3,3,4,4,4,5,5,5,6,6,6,7,7,7,9 gives top 6, though a run up to 7 starts
        // at position 3.
        for (int p = 0; p <= k; ++p) {
            if (runOfTriples(v, p, k, &top)) return true;
        }
        return false;
    };
    if (n == 20) {
        // 20 cards can be 4 triples with pairs (12 + 8) or 5 with singles (15 + 5). The reading
        // with pairs has precedence.
        if (pairWings(4)) return pai(9, top, 4, 2);
        if (singleWings(5)) return pai(9, top, 5, 1);
    } else if (n == 10 || n == 15) {
        if (pairWings(static_cast<int>(n / 5))) return pai(9, top, static_cast<int>(n / 5), 2);
    } else if (n == 8 || n == 12 || n == 16) {
        if (singleWings(static_cast<int>(n / 4))) return pai(9, top, static_cast<int>(n / 4), 1);
    }
    if (n == 6) {
        for (int q = 0; q <= 2; ++q) {
            if (v[q] == v[q + 3]) return pai(10, v[q], 1, 1);
        }
    }
    // Reached only if no run of triples with singles was found: 3,3,3,3,4,4,4,4 has already been
    // returned as type 9 with top 4. A play such as 3,3,5,5,5,5,8,8 gets here and gives type 11
    // with value 5.
    if (n == 8) {
        for (int q = 0; q <= 4; q += 2) {
            if (v[q] != v[q + 3]) continue;
            std::vector<int> rest;
            for (int i = 0; i < 8; ++i) {
                if (i < q || i >= q + 4) rest.push_back(v[i]);
            }
            if (rest[0] == rest[1] && rest[2] == rest[3]) return pai(11, v[q], 1, 2);
        }
    }
    return SPaiType();
}

// Tries all 13^wilds substitutions and returns the highest type, then the highest value. wilds may
// be at most 4, the size of subs. With 0 the loop runs once and reads the normal cards as they
// are. trueCards is left untouched if nothing beats the default reading.
SPaiType lexicographicReading(const std::vector<int>& normal, int wilds, std::vector<int>& trueCards) {
    SPaiType best;
    int total = 1;
    for (int i = 0; i < wilds; ++i) total *= 13;
    for (int a = 0; a < total; ++a) {
        int subs[4] = {};
        int rest = a;
        // Takes a apart as a number in base 13 with the last wild card as the fastest digit. For
        // two wild cards, a = 15 gives ranks 2 and 3.
        for (int i = wilds - 1; i >= 0; --i) {
            subs[i] = rest % 13 + 1;
            rest /= 13;
        }
        std::vector<int> all = normal;
        for (int i = 0; i < wilds; ++i) all.push_back(subs[i]);
        std::vector<int> values;
        CardRules::sortValueCards(all, values);
        SPaiType t = positionalCheckCards(values);
        // Four alike is ranked as 12 here, whatever cards it is made of, and this must happen
        // before the comparison.
        if (t.type == 13) t.type = 12;
        // The strict comparison keeps the earliest substitution among equals, so the order of
        // counting decides which trueCards are returned.
        if (t.type > best.type || (t.type == best.type && t.value > best.value)) {
            best = t;
            trueCards = normal;
            for (int i = 0; i < wilds; ++i)
                trueCards.push_back(LaiziCardRules::caclTrueCard(CardUtils::getCardCaclPoint(subs[i]), i));
        }
    }
    return best;
}

namespace {

// Lets a candidate list ask LaiziCardRules::canDayu through a plain function pointer and a
// context. It holds pointers and no copies, so the hand and the previous play must outlive the
// lists that use it.
struct WildJudge {
    const int* hand;
    const std::vector<int>* previous;
    int wildCode;

    static bool judge(const void* context, const int* first, size_t n) {
        const WildJudge* j = static_cast<const WildJudge*>(context);
        std::vector<int> mine;
        // Candidates arrive as slots, while the rule compares card codes.
        for (size_t i = 0; i < n; ++i) mine.push_back(j->hand[first[i]]);
        return LaiziCardRules::canDayu(*j->previous, mine, j->wildCode);
    }
};

}  // namespace

// Collects the slots of the answers to previous, found by searching the hand once for each
// substitution of its wild cards. out is emptied first and stays empty if there is no previous
// play or no card in the hand.
void literalWildAnswers(const int* hand, const std::vector<int>& previous, int wildCode,
                        std::vector<std::vector<int>>& out) {
    out.clear();
    const int wild = LaiziCardRules::wildValue(wildCode);
    std::vector<SCard> naturals;
    std::vector<int> wildSlots;
    for (int s = 0; s < 20; ++s) {
        // A slot whose number is not a card code counts as empty.
        if (hand[s] < 1 || hand[s] > 54) continue;
        if (LaiziCardRules::isWild(hand[s], wild)) {
            wildSlots.push_back(s);
        } else {
            naturals.push_back(SCard{CardUtils::getCardCaclPoint(hand[s]), s, hand[s]});
        }
    }
    if (previous.empty() || (naturals.empty() && wildSlots.empty())) return;
    // The stable sort leaves cards of equal value in slot order, which fixes which of them the
    // search meets first.
    std::stable_sort(naturals.begin(), naturals.end(), CardRules::comparisonxiaoyu);
    SPaiType target;
    std::vector<int> trueCards;
    LaiziCardRules::getType(previous, wildCode, target, trueCards, -1);
    const WildJudge judge{hand, &previous, wildCode};
    CardCandidates list;
    list.setJudge(&WildJudge::judge, &judge);
    const int w = static_cast<int>(wildSlots.size());
    // Nothing is substituted against four alike, or if the hand lacks either natural or wild
    // cards; it is searched as it stands. Four wild cards against type 13 are entered before the
    // search, so they come first in the list.
    if (target.type == 13 || naturals.empty() || w == 0) {
        if (target.type == 13 && w == 4) list.add(wildSlots.data(), 4);
        std::vector<SCard> sorted;
        CardPhase::buildSorted(hand, sorted);
        CardPhase::search(target, sorted, list);
    } else {
        // The cost grows by a factor of 13 with each wild card: four of them mean 28561 searches.
        int total = 1;
        for (int i = 0; i < w; ++i) total *= 13;
        bool beating = false;
        for (int a = 0; a < total; ++a) {
            // The copy: each wild card takes its substitute's value.
            std::vector<SCard> copy = naturals;
            int rest = a;
            std::vector<SCard> subs(w);
            for (int i = w - 1; i >= 0; --i) {
                int rank = rest % 13 + 1;
                rest /= 13;
                // The substitute takes a new value and code but keeps the wild card's slot, so the
                // answers point to cards really in the hand.
                subs[i] = SCard{CardUtils::getCardCaclPoint(rank), wildSlots[i], rank};
            }
            std::stable_sort(subs.begin(), subs.end(), CardRules::comparisonxiaoyu);
            std::vector<SCard> sorted;
            size_t i = 0, j = 0;
            while (i < copy.size() || j < subs.size()) {
                // Merges the two sorted lists. On equal values the natural card goes first, so the
                // search meets it before the wild one.
                if (i < copy.size() && (j >= subs.size() || copy[i].value <= subs[j].value)) {
                    sorted.push_back(copy[i++]);
                } else {
                    sorted.push_back(subs[j++]);
                }
            }
            CardCandidates one;
            // Each substitution has a list of its own, so whether an earlier one already found a
            // beating play has to be passed on. The flag never goes back to false.
            one.setPreceded(beating);
            one.setJudge(&WildJudge::judge, &judge);
            CardPhase::search(target, sorted, one);
            if (one.beating() > 0) beating = true;
            // Answers enter the common list in the order of the substitutions, which therefore
            // shapes the order of out.
            for (size_t c = 0; c < one.size(); ++c) list.add(one.begin(c), one.length(c));
        }
    }
    list.appendTo(out);
}

}  // namespace ddztest

/*
 * Judges Doudizhu plays and picks cards for computer players, with free functions that keep no
 * state between calls. ddzPlayableReadings is the centre: it checks that the cards come from the
 * hand, asks the rules library what they can be, and keeps the readings that beat the play on the
 * table. The answer choice passes each proposal back through it, and the lead choice uses it to
 * see whether the whole hand can go at once. The other functions are arithmetic on card codes and
 * coins: strength, multipliers and the limit on losses.
 */
#include "tools/rooms/DdzRules.h"

#include <algorithm>
#include <map>

#include "modules/ddz_classes/CardPhase.h"
#include "modules/ddz_classes/CardUtils.h"
#include "modules/ddz_classes/LaiziCardPhase.h"
#include "modules/ddz_classes/LaiziCardRules.h"

namespace tools {

namespace {

// Takes each named card out of a copy of the hand, so a card named twice fails on its second turn
// unless the hand holds it twice.
bool inHand(const std::vector<int>& hand, const std::vector<int>& cards) {
    std::vector<int> rest = hand;
    for (int c : cards) {
        auto it = std::find(rest.begin(), rest.end(), c);
        if (it == rest.end()) return false;
        rest.erase(it);
    }
    return true;
}

int wildValueOf(int wildCode, bool wild) {
    return wild ? LaiziCardRules::wildValue(wildCode) : 0;
}

// The hint engine reads a fixed array of kHandSlots entries. Unused slots are filled with 0, which
// codesOf later takes as no card, and cards beyond the last slot are left out.
void toSlots(const std::vector<int>& hand, int* slots) {
    for (int i = 0; i < CardUtils::kHandSlots; ++i)
        slots[i] = i < static_cast<int>(hand.size()) ? hand[static_cast<size_t>(i)] : 0;
}

}  // namespace

// Splits the play into natural and wild cards. Without wild cards the library gives one
// classification; with them it is asked once for each type in kWanted, and every different result
// that beats toBeat is kept.
std::vector<DdzReading> ddzPlayableReadings(const std::vector<int>& hand, const std::vector<int>& cards,
                                            int wildCode, bool wild, const SPaiType* toBeat) {
    std::vector<DdzReading> out;
    if (cards.empty() || !inHand(hand, cards)) return out;
    const int wv = wildValueOf(wildCode, wild);
    std::vector<int> naturals;
    std::vector<int> wilds;
    for (int c : cards) (LaiziCardRules::isWild(c, wv) ? wilds : naturals).push_back(c);
    // A null toBeat means a free lead, where any recognised type will do.
    auto beats = [&](const SPaiType& t) {
        return t.type != kPaiNone && (!toBeat || CardRules::isBigType(*toBeat, t));
    };
    if (wilds.empty()) {
        SPaiType t = CardRules::getType(cards);
        if (beats(t)) out.push_back(DdzReading{t, cards, cards});
        return out;
    }
    // Every type the wild cards can make of the play, the best reading first.
    static const int kWanted[] = {-1,
                                  kPaiRocket,
                                  kPaiFourWild,
                                  kPaiBomb,
                                  kPaiSoftBomb,
                                  kPaiPlaneWings,
                                  kPaiPlane,
                                  kPaiFourPairs,
                                  kPaiFourSingles,
                                  kPaiTriplePair,
                                  kPaiTripleSingle,
                                  kPaiTriple,
                                  kPaiPairStraight,
                                  kPaiStraight,
                                  kPaiPair,
                                  kPaiSingle};
    // DdzReading pairs cards and asPlayed by index, so this order, naturals first, has to match
    // the order in which LaiziCardRules::getType fills trueCards. Further down only the two sizes
    // are compared.
    std::vector<int> ordered = naturals;
    ordered.insert(ordered.end(), wilds.begin(), wilds.end());
    for (int wanted : kWanted) {
        SPaiType t;
        std::vector<int> trueCards;
        LaiziCardRules::getType(cards, wildCode, t, trueCards, wanted);
        // The first entry, -1, names no type and takes what the library returns. For the others a
        // result of a different type does not answer the question and is dropped.
        if (wanted >= 0 && t.type != wanted) continue;
        if (!beats(t) || trueCards.size() != ordered.size()) continue;
        // The result for -1 normally comes back under its own type as well; the comparison keeps
        // it once, at its earlier and better place.
        bool seen = false;
        for (const DdzReading& r : out) seen = seen || r.type == t;
        if (!seen) out.push_back(DdzReading{t, ordered, trueCards});
    }
    return out;
}

// Both arguments are copies, so sorting them leaves the callers' order alone. Repeated codes
// count: 5 5 6 differs from 5 6 6.
bool ddzSameCards(std::vector<int> a, std::vector<int> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

std::vector<int> ddzLeadChoice(const std::vector<int>& hand, int wildCode) {
    if (hand.empty()) return {};
    if (!ddzPlayableReadings(hand, hand, wildCode, wildCode > 0, nullptr).empty()) return hand;
    const int wv = LaiziCardRules::wildValue(wildCode);
    // The map is ordered by card value, so begin() is the lowest natural value and the search for
    // a lone card below also goes upwards.
    std::map<int, std::vector<int>> byValue;
    for (int c : hand)
        if (!LaiziCardRules::isWild(c, wv)) byValue[CardUtils::getCardCaclPoint(c)].push_back(c);
    // Only wild cards are left and they make no hand together, so a single one is led.
    if (byValue.empty()) return {hand.front()};
    std::vector<int> group = byValue.begin()->second;
    // With values 3 3 3 5 5 7 the group is the three 3s and the card taken along is the 7, since
    // the 5s are a pair. Without a lone card the triple goes out bare.
    if (group.size() == 3) {
        for (const auto& kv : byValue)
            if (kv.second.size() == 1 && kv.first != byValue.begin()->first) {
                group.push_back(kv.second.front());
                break;
            }
    }
    return group;
}

std::vector<int> ddzAnswerChoice(const std::vector<int>& hand, const std::vector<int>& lastCards,
                                 const SPaiType& lastType, int wildCode, bool wild) {
    if (hand.empty() || lastCards.empty()) return {};
    int slots[CardUtils::kHandSlots];
    toSlots(hand, slots);
    // The engine answers with slot numbers, not card codes. Numbers out of range and empty slots
    // are skipped, so the result holds real cards of the hand.
    auto codesOf = [&](const std::vector<int>& picked) {
        std::vector<int> codes;
        for (int s : picked)
            if (s >= 0 && s < CardUtils::kHandSlots && slots[s] != 0) codes.push_back(slots[s]);
        return codes;
    };
    // The engine's proposals are checked with the same function that judges plays, against
    // lastType; an empty proposal fails there too.
    auto stands = [&](const std::vector<int>& codes) {
        return !ddzPlayableReadings(hand, codes, wildCode, wild, &lastType).empty();
    };
    // A bounded look through the answers; the first that beats.
    constexpr size_t kLook = 256;
    // A wild code without a wild value is played by the classic engine, even when wild is set.
    if (!wild || LaiziCardRules::wildValue(wildCode) == 0) {
        CardCandidates answers;
        CardPhase::answers(slots, lastCards, answers);
        for (size_t i = 0; i < answers.size() && i < kLook; ++i) {
            std::vector<int> codes = codesOf(answers.at(i));
            if (stands(codes)) return codes;
        }
        return {};
    }
    LaiziAnswers answers;
    answers.build(slots, lastCards, wildCode);
    std::vector<int> picked;
    for (size_t i = 0; i < answers.size() && i < kLook; ++i) {
        // Candidates that are not offered are passed over but still use up part of the kLook
        // limit.
        if (!answers.offered(i)) continue;
        answers.candidate(i, picked);
        std::vector<int> codes = codesOf(picked);
        if (stands(codes)) return codes;
    }
    return {};
}

// Returns 0 for an empty hand. Among cards of equal value the first in the hand is kept, because
// the comparison is strict.
int ddzLowestCard(const std::vector<int>& hand) {
    int best = 0;
    for (int c : hand)
        if (best == 0 || CardUtils::getCardCaclPoint(c) < CardUtils::getCardCaclPoint(best)) best = c;
    return best;
}

int ddzHandStrength(const std::vector<int>& hand, int wildCode) {
    const int wv = LaiziCardRules::wildValue(wildCode);
    int counts[CardRules::kValueSlots] = {};
    int strength = 0;
    for (int c : hand) {
        // A wild card scores one point and goes no further, so it adds nothing for being a two and
        // does not count towards a bomb.
        if (LaiziCardRules::isWild(c, wv)) {
            ++strength;
            continue;
        }
        const int v = CardUtils::getCardCaclPoint(c);
        if (v >= 3 && v <= 17) ++counts[v];
        if (c == CardUtils::kBigJoker) strength += 2;
        if (c == CardUtils::kSmallJoker) strength += 1;
        if (v == 15) strength += 1;
    }
    // Both jokers, two twos and four natural 5s give 2 + 1 + 2 + 2 = 7. Four natural twos score
    // for each card and again as a bomb, 4 + 2 = 6.
    for (int v = 3; v <= 15; ++v)
        if (counts[v] == 4) strength += 2;
    return strength;
}

int ddzBottomMultiplier(const std::vector<int>& bottom) {
    int jokers = 0;
    std::map<int, int> counts;
    for (int c : bottom) {
        if (c >= CardUtils::kSmallJoker) ++jokers;
        ++counts[CardUtils::getCardCaclPoint(c)];
    }
    int most = 0;
    for (const auto& kv : counts) most = std::max(most, kv.second);
    // The larger multiplier is tested first and the cases do not add up: a joker beside a pair
    // still gives 2.
    if (jokers == 2 || most == 3) return 3;
    if (jokers == 1 || most == 2) return 2;
    return 1;
}

int ddzChooseWild(unsigned random) {
    // Codes 1 (ace) and 3 to 12 (three to queen).
    const int choices[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The remainder is taken from the array's own length, so the index stays in range if the list
    // changes. For example 25 % 11 = 3 picks code 5.
    return choices[random % (sizeof choices / sizeof choices[0])];
}

bool ddzIsBomb(const SPaiType& type) {
    return type.type == kPaiSoftBomb || type.type == kPaiBomb || type.type == kPaiFourWild ||
           type.type == kPaiRocket;
}

// These numbers go by the protocol, not by the order of the library's types. The three kinds of
// bomb share number 6, the rocket has its own, and an unrecognised type gives 0.
int ddzServerCardType(const SPaiType& type) {
    switch (type.type) {
        case kPaiSingle:
            return 13;
        case kPaiPair:
            return 12;
        case kPaiStraight:
            return 5;
        case kPaiPairStraight:
            return 11;
        case kPaiTriple:
            return 10;
        case kPaiTripleSingle:
            return 9;
        case kPaiTriplePair:
            return 8;
        case kPaiPlane:
            return 1;
        case kPaiPlaneWings:
            return 4;
        case kPaiFourSingles:
            return 3;
        case kPaiFourPairs:
            return 2;
        case kPaiSoftBomb:
        case kPaiBomb:
        case kPaiFourWild:
            return 6;
        case kPaiRocket:
            return 7;
        default:
            return 0;
    }
}

// Expects raw changes that add up to 0. With raw +20, -10, -10 and coins 100, 4, 50 the losers pay
// 4 and 10, and the winner gets 20 * 14 / 20 = 14.
std::array<long long, 3> ddzCapLosses(const std::array<long long, 3>& raw,
                                      const std::array<long long, 3>& coins) {
    std::array<long long, 3> out = raw;
    long long rawLoss = 0;
    long long loss = 0;
    for (int i = 0; i < 3; ++i) {
        if (raw[i] >= 0) continue;
        // A negative coin balance counts as 0, so a loser never gains from the limit.
        out[i] = -std::min(-raw[i], std::max(0LL, coins[i]));
        rawLoss -= raw[i];
        loss -= out[i];
    }
    // Nobody lost anything, so there is nothing to scale and the division below would be by zero.
    if (rawLoss == 0) return out;
    long long given = 0;
    int first = -1;
    for (int i = 0; i < 3; ++i) {
        if (raw[i] <= 0) continue;
        out[i] = raw[i] * loss / rawLoss;
        given += out[i];
        if (first < 0) first = i;
    }
    // Integer division rounds the gains down, and the first winner takes the rest. With raw +10,
    // -20, +10 and 7 coins at the loser, each winner gets 10 * 7 / 20 = 3 and the first one more,
    // giving +4, -7, +3.
    if (first >= 0) out[first] += loss - given;
    return out;
}

}  // namespace tools

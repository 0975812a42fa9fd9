// A player's side of a Doudizhu table for tests that play whole hands on the wire: the
// requests, and a seat that follows the server's messages and answers the decisions due.
#pragma once

#include <algorithm>
#include <vector>

#include "modules/ddz_classes/protocol/RoomMessage.pb.h"
#include "tests/tools/rooms/WirePeers.h"
#include "tools/rooms/DdzRules.h"

namespace roomtest {

inline RMessageWrapper enterRequest(long long user, int zone, int dubo = 1) {
    RMessageWrapper m;
    m.set_messagetype(RMessageWrapper::REnterRequest);
    auto* r = m.mutable_enterrequest();
    r->set_userid(user);
    r->set_dubo(dubo);
    r->set_peerid(zone);
    r->set_roomid(-1);
    r->set_matchid(0);
    return m;
}

inline RMessageWrapper robotRequest(bool on) {
    RMessageWrapper m;
    m.set_messagetype(RMessageWrapper::RRobotRequest);
    m.mutable_robotrequest()->set_enter(on);
    return m;
}

inline RMessageWrapper chatRequest(long long user, int phrase) {
    RMessageWrapper m;
    m.set_messagetype(RMessageWrapper::RGameMessage);
    auto* g = m.mutable_gamemessage();
    g->set_userid(user);
    g->set_content("");
    g->set_contentidx(phrase);
    g->set_gender(0);
    g->set_sender("me");
    return m;
}

inline RMessageWrapper changeTableRequest(long long user) {
    RMessageWrapper m;
    m.set_messagetype(RMessageWrapper::RChangeTable);
    m.mutable_changetable()->set_userid(user);
    m.mutable_changetable()->set_dubo(1);
    return m;
}

// The player's side of one seat: what the server's messages tell of the hand, and the
// decision due from the player, if any.
struct DdzSeat {
    enum Due { None, Rob, Double, Play, Select };

    int me = -1;
    int table = -1;
    int landlord = -1;
    int wild = 0;
    bool wildTable = false;
    std::vector<int> hand;
    int lastSeat = -1;  // the seat of the last play that was not a pass
    std::vector<int> lastCards;
    std::vector<std::vector<int>> readings;  // a wild play's readings on offer (as read)
    std::vector<int> doubled{0, 0, 0};       // 1 for a seat that doubled
    Due due = None;

    void see(const RMessageWrapper& m) {
        switch (m.messagetype()) {
            case RMessageWrapper::REnterResult:
                if (m.enterresult().enterresulttype() == protocol::REnterResult::ROOMOK) {
                    me = m.enterresult().positionid();
                    table = m.enterresult().tableid();
                }
                due = None;
                break;
            case RMessageWrapper::RBeginCardResult:
                hand.assign(m.begincardresult().cards().begin(), m.begincardresult().cards().end());
                landlord = -1;
                wild = 0;
                lastSeat = -1;
                lastCards.clear();
                doubled = {0, 0, 0};
                due = me == 0 ? Rob : None;
                break;
            case RMessageWrapper::RRobActionResult: {
                const auto& r = m.robactionresult();
                due = !r.isend() && r.nextpositionid() == me ? Rob : None;
                break;
            }
            case RMessageWrapper::RRobEndResult: {
                const auto& r = m.robendresult();
                if (r.robendtype() != protocol::RRobEndResult::ROB_OK) {
                    due = None;
                    break;
                }
                landlord = r.robpositionid();
                wild = r.laizi();
                if (landlord == me)
                    for (int c : r.dipai().card()) hand.push_back(c);
                due = Double;
                break;
            }
            case RMessageWrapper::RDoubleResult:
                doubled[static_cast<size_t>(m.doubleresult().positionid() % 3)] = m.doubleresult().doubled();
                if (m.doubleresult().positionid() == me && due == Double) due = None;
                break;
            case RMessageWrapper::RDizhuChupai:
                lastSeat = -1;
                due = m.dizhuchupai().positionid() == me ? Play : None;
                break;
            case RMessageWrapper::RCardActionResult: {
                const auto& r = m.cardactionresult();
                if (r.cardactiontype() == protocol::RCardActionResult::CARD_CHU) {
                    lastSeat = r.positionid();
                    lastCards.assign(r.cardchu().card().begin(), r.cardchu().card().end());
                    if (r.positionid() == me)
                        for (int c : lastCards) {
                            auto it = std::find(hand.begin(), hand.end(), c);
                            if (it != hand.end()) hand.erase(it);
                        }
                }
                due = !r.end() && (r.positionid() + 1) % 3 == me ? Play : None;
                break;
            }
            case RMessageWrapper::RCardTypeSelect:
                readings.clear();
                for (const auto& c : m.cardtypeselect().cardchu()) {
                    std::vector<int> asRead;
                    for (int i = 0; i + 1 < c.card_size(); i += 2) asRead.push_back(c.card(i));
                    readings.push_back(asRead);
                }
                due = readings.empty() ? None : Select;
                break;
            case RMessageWrapper::RReconnectResult: {
                const auto& r = m.reconnectresult();
                me = r.positionid();
                table = r.tableid();
                hand.assign(r.mycards().card().begin(), r.mycards().card().end());
                const bool robbed = r.reconnectresulttype() == protocol::RReconnectResult::TABLEROBBED;
                landlord = robbed ? r.dzpositionid() : -1;
                wild = r.laizi();
                lastSeat = -1;
                lastCards.clear();
                for (const auto* a : {&r.lastcardaction(), &r.lastprevcardaction()}) {
                    if (a->has_cards() && a->cards().card_size() > 0) {
                        lastSeat = a->positionid();
                        lastCards.assign(a->cards().card().begin(), a->cards().card().end());
                        break;
                    }
                }
                due = None;
                if (r.has_waitactionpositionid() && r.waitactionpositionid() == me) due = robbed ? Play : Rob;
                break;
            }
            case RMessageWrapper::RCardEndResult:
                due = None;
                break;
            default:
                break;
        }
    }

    bool leads() const { return lastSeat < 0 || lastSeat == me; }

    // The cards for the player's turn: the whole hand when it goes out in one play, else the
    // computer players' choice; empty for a pass.
    std::vector<int> choice() const {
        SPaiType toBeat;
        if (!leads()) {
            std::vector<tools::DdzReading> last =
                tools::ddzPlayableReadings(lastCards, lastCards, wild, wildTable, nullptr);
            if (last.empty()) return {};
            toBeat = last[0].type;
        }
        if (!tools::ddzPlayableReadings(hand, hand, wild, wildTable, leads() ? nullptr : &toBeat).empty())
            return hand;
        return leads() ? tools::ddzLeadChoice(hand, wild)
                       : tools::ddzAnswerChoice(hand, lastCards, toBeat, wild, wildTable);
    }
    // Whether that play takes the last cards.
    bool goesOut(const std::vector<int>& cards) const {
        return !cards.empty() && cards.size() == hand.size();
    }

    RMessageWrapper robAnswer(bool rob) const {
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RRobRequest);
        m.mutable_robrequest()->set_positionid(me);
        m.mutable_robrequest()->set_tableid(table);
        m.mutable_robrequest()->set_rob(rob);
        return m;
    }
    RMessageWrapper doubleAnswer(bool doubles) const {
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RDouble);
        m.mutable_doublerequest()->set_tableid(table);
        m.mutable_doublerequest()->set_positionid(me);
        m.mutable_doublerequest()->set_doubled(doubles);
        return m;
    }
    RMessageWrapper playAnswer(const std::vector<int>& cards) const {
        RMessageWrapper m;
        m.set_messagetype(RMessageWrapper::RCardRequest);
        auto* r = m.mutable_cardrequest();
        r->set_positionid(me);
        r->set_tableid(table);
        if (cards.empty()) {
            r->set_cardrequesttype(protocol::RCardRequest::CARD_PASS);
        } else {
            r->set_cardrequesttype(protocol::RCardRequest::CARD_CHU);
            for (int c : cards) r->mutable_cardchu()->add_card(c);
        }
        return m;
    }
};

}  // namespace roomtest

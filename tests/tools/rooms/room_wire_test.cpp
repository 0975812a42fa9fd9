// The room servers against raw peers on 127.0.0.1: what they answer, and that a bad message
// neither stops them nor reaches the game.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <memory>

#include "modules/ddz_classes/protocol/RoomMessage.pb.h"
#include "tests/tools/rooms/WirePeers.h"
#include "tools/room_peer/RoomPeer.h"
#include "tools/rooms/DdzRules.h"
#include "tools/rooms/DdzRoomServer.h"
#include "tools/rooms/HoldemRoomServer.h"

namespace {

using protocol::RMessageWrapper;
using roomtest::DdzPeer;
using roomtest::HoldemPeer;

// Zero delays keep the tests short, and the fixed seed makes the deal repeatable. Tests that need
// another deal or other rules change the returned copy.
tools::DdzRoomServer::Options quick() {
    tools::DdzRoomServer::Options o;
    o.seed = 3;
    o.thinkMs = 0;
    o.dealMs = 0;
    o.turnTimeoutMs = 0;
    return o;
}

// Protobuf text format, which encodeFrame turns into a framed binary envelope. The peerid picks
// the zone: 5 is a classic table here, while LandlordTable enters zone 6 for wild cards.
const char* kEnter =
    "messagetype: REnterRequest enterrequest { userid: 77 dubo: 1 peerid: 5 roomId: -1 matchId: 0 }";

TEST(DdzWireTest, BadFramesAreSkippedAndTheNextFrameIsServed) {
    tools::DdzRoomServer server(tools::RoomHooks(), quick());
    ASSERT_TRUE(server.start());
    DdzPeer peer(server.tcpPort());
    // a body that does not parse, an empty frame, a play before sitting down, then the enter
    // request; split inside its prefix and body
    std::string enter = roompeer::encodeFrame(kEnter);
    // The lengths are given explicitly because a string built from the literal alone would stop at
    // the zero byte, and the empty frame would not be sent.
    peer.write(std::string("\x03\xff\xff\xff", 4) + std::string("\x00", 1) +
               roompeer::encodeFrame("messagetype: RCardRequest cardrequest { positionid: 0 tableid: 1 "
                                     "cardrequesttype: CARD_PASS }") +
               enter.substr(0, 1));
    // The enter frame is cut after its first and sixth bytes, so the server may see it in pieces
    // and has to keep the unfinished part until the rest comes.
    peer.write(enter.substr(1, 5));
    peer.write(enter.substr(6));
    RMessageWrapper m = peer.nextOf(RMessageWrapper::REnterResult);
    // The type is checked before the fields because nextOf gives a default envelope on a close or
    // time-out, and the fields of that one read as plain defaults instead of failing.
    ASSERT_EQ(m.messagetype(), RMessageWrapper::REnterResult);
    const protocol::REnterResult& r = m.enterresult();
    EXPECT_EQ(r.enterresulttype(), protocol::REnterResult::ROOMOK);
    EXPECT_EQ(r.userid(), 77);
    EXPECT_EQ(r.dubo(), 1);
    ASSERT_EQ(r.otherplayer().player_size(), 2);
    for (const auto& p : r.otherplayer().player()) EXPECT_NE(p.positionid(), r.positionid());
    RMessageWrapper deal = peer.nextOf(RMessageWrapper::RBeginCardResult);
    ASSERT_EQ(deal.messagetype(), RMessageWrapper::RBeginCardResult);
    // 54 cards less the 3 bottom cards leave 51, which is 17 for each of three seats.
    EXPECT_EQ(deal.begincardresult().cards_size(), 17);
    EXPECT_EQ(deal.begincardresult().positionid(), r.positionid());
}

TEST(DdzWireTest, AnEnterRequestWithoutAUserIsRefused) {
    tools::DdzRoomServer server(tools::RoomHooks(), quick());
    ASSERT_TRUE(server.start());
    DdzPeer peer(server.tcpPort());
    // The same request as kEnter except for the user id of 0, so the refusal can only come from
    // the missing user.
    peer.write(roompeer::encodeFrame(
        "messagetype: REnterRequest enterrequest { userid: 0 dubo: 1 peerid: 5 roomId: -1 matchId: 0 }"));
    EXPECT_EQ(peer.nextOf(RMessageWrapper::REnterResult).enterresult().enterresulttype(),
              protocol::REnterResult::ROOMERROR);
    // the connection may still enter with a user
    peer.write(roompeer::encodeFrame(kEnter));
    EXPECT_EQ(peer.nextOf(RMessageWrapper::REnterResult).enterresult().enterresulttype(),
              protocol::REnterResult::ROOMOK);
}

TEST(DdzWireTest, ABrokenStreamClosesThatConnectionOnly) {
    tools::DdzRoomServer server(tools::RoomHooks(), quick());
    ASSERT_TRUE(server.start());
    DdzPeer broken(server.tcpPort());
    // Read as a base-128 varint, four bytes of 0xff give 28 set bits and 0x0f adds four more: a
    // length of 4294967295. No body follows, so the server has to decide on the prefix alone.
    broken.write(std::string("\xff\xff\xff\xff\x0f", 5));  // a prefix past the frame limit
    EXPECT_TRUE(broken.closedByServer());
    // A fresh connection to the same server shows that it still accepts and serves others after
    // dropping the first.
    DdzPeer good(server.tcpPort());
    good.write(roompeer::encodeFrame(kEnter));
    EXPECT_EQ(good.nextOf(RMessageWrapper::REnterResult).enterresult().enterresulttype(),
              protocol::REnterResult::ROOMOK);
}

TEST(DdzWireTest, CallingFollowsTheSeatsAndIgnoresDecisionsOutOfTurn) {
    tools::DdzRoomServer server(tools::RoomHooks(), quick());
    ASSERT_TRUE(server.start());
    DdzPeer peer(server.tcpPort());
    peer.write(roompeer::encodeFrame(kEnter));
    RMessageWrapper entered = peer.nextOf(RMessageWrapper::REnterResult);
    const int me = entered.enterresult().positionid();
    const int table = entered.enterresult().tableid();
    ASSERT_EQ(peer.nextOf(RMessageWrapper::RBeginCardResult).messagetype(),
              RMessageWrapper::RBeginCardResult);
    // Seat and table are parameters so that the same request can be sent with wrong values as well
    // as with the right ones.
    auto rob = [&](int seat, int tableId) {
        peer.write(roompeer::encodeFrame(
            "messagetype: RRobRequest robrequest { positionid: " + std::to_string(seat) +
            " tableid: " + std::to_string(tableId) + " rob: true }"));
    };
    // the show-cards stake during the deal is taken once
    const std::string stake = "messagetype: RDubo duborequest { tableid: " + std::to_string(table) +
                              " positionid: " + std::to_string(me) + " dubo: 3 }";
    peer.write(roompeer::encodeFrame(stake));
    // The repeat is identical on purpose: a second acceptance would show both as another
    // RDuboResult and as another factor of 3 in the final multiple.
    peer.write(roompeer::encodeFrame(stake));
    int duboResults = 0;
    // another seat's decision and a wrong table are ignored
    rob((me + 1) % 3, table);
    rob(me, table + 50);
    int expected = 0;
    // At most four decisions are followed, from seats 0, 1, 2 and then 0 again; the loop leaves
    // earlier when a result says that calling has ended.
    for (int decisions = 0; decisions < 4; ++decisions) {
        // The own decision goes out only when the turn has come round, since one sent earlier is
        // ignored like the two above.
        if (expected == me) rob(me, table);
        RMessageWrapper m = peer.next();
        // This loop reads with next() and not nextOf(), because nextOf would drop the RDuboResult
        // messages that have to be counted. An envelope without a type ends it, and the assertion
        // below then fails.
        while (m.has_messagetype() && m.messagetype() != RMessageWrapper::RRobActionResult &&
               m.messagetype() != RMessageWrapper::RRobEndResult) {
            if (m.messagetype() == RMessageWrapper::RDuboResult) {
                ++duboResults;
                EXPECT_EQ(m.duboresult().dubo(), 3);
            }
            m = peer.next();
        }
        ASSERT_TRUE(m.has_messagetype());
        if (m.messagetype() == RMessageWrapper::RRobEndResult) break;
        EXPECT_EQ(m.robactionresult().positionid(), expected);  // seat 0 first, then in turn
        if (m.robactionresult().positionid() == me) {
            EXPECT_TRUE(m.robactionresult().rob());
        }
        if (m.robactionresult().isend()) break;
        expected = (expected + 1) % 3;
    }
    RMessageWrapper end = peer.nextOf(RMessageWrapper::RRobEndResult);
    EXPECT_EQ(duboResults, 1);  // taken once
    ASSERT_EQ(end.messagetype(), RMessageWrapper::RRobEndResult);
    EXPECT_EQ(end.robendresult().robendtype(), protocol::RRobEndResult::ROB_OK);
    EXPECT_EQ(end.robendresult().dipai().card_size(), 3);
    // the multiple: 15, the stake of 3 (once), the bottom cards' factor and 2 for each rob
    const int rest = end.robendresult().bet() / 15 / std::max(1, end.robendresult().dipaibet());
    EXPECT_EQ(rest % 3, 0);
    // Powers of two hold no factor of 3, so the stake can be counted by remainders: one stake and
    // one rob give 6, which 9 does not divide, while a stake taken twice would give 18, which it
    // does.
    EXPECT_NE(rest % 9, 0);
    EXPECT_FALSE(end.robendresult().has_laizi());  // zone 5 plays the classic rules
}

// A wild-card table where the player has called and robbed up to the landlord's seat and leads.
struct LandlordTable {
    explicit LandlordTable(unsigned seed) : server(tools::RoomHooks(), options(seed)) {}
    // Static because it is called while the server member is being built, before the rest of the
    // object exists.
    static tools::DdzRoomServer::Options options(unsigned seed) {
        tools::DdzRoomServer::Options o = quick();
        // Has to match the peerid in the enter request that sit() sends; with zone 5 the table
        // would play the classic rules and name no wild card.
        o.wildZones = {6};
        o.seed = seed;
        return o;
    }
    // False when the deal does not make the player the landlord.
    bool sit() {
        if (!server.start()) return false;
        peer = std::make_unique<DdzPeer>(server.tcpPort());
        peer->write(
            roompeer::encodeFrame("messagetype: REnterRequest enterrequest { userid: 77 dubo: 1 peerid: 6 "
                                  "roomId: -1 matchId: 0 }"));
        RMessageWrapper entered = peer->nextOf(RMessageWrapper::REnterResult);
        me = entered.enterresult().positionid();
        // A ready piece of request text with the seat and table, which the later requests of this
        // table are put together from.
        seat = " positionid: " + std::to_string(me) +
               " tableid: " + std::to_string(entered.enterresult().tableid());
        RMessageWrapper deal = peer->nextOf(RMessageWrapper::RBeginCardResult);
        hand.assign(deal.begincardresult().cards().begin(), deal.begincardresult().cards().end());
        // calls and robs at every own turn (seat 0 asks first)
        const std::string rob =
            roompeer::encodeFrame("messagetype: RRobRequest robrequest {" + seat + " rob: true }");
        // Seat 0 decides first, so no earlier result announces its turn and it has to speak up
        // unasked. Later turns are recognised in the loop below by nextpositionid. A result marked
        // isend is not answered, as no decision follows it.
        if (me == 0) peer->write(rob);
        RMessageWrapper m;
        for (m = peer->next(); m.has_messagetype() && m.messagetype() != RMessageWrapper::RRobEndResult;
             m = peer->next())
            if (m.messagetype() == RMessageWrapper::RRobActionResult && !m.robactionresult().isend() &&
                m.robactionresult().nextpositionid() == me)
                peer->write(rob);
        if (m.robendresult().robpositionid() != me) return false;
        wild = m.robendresult().laizi();
        // The bottom cards go to the landlord, which makes the hand 20 cards. The tests build
        // plays from this hand and count what is left of it, so it has to match the server's.
        for (int c : m.robendresult().dipai().card()) hand.push_back(c);
        // The question of doubling is answered before the lead; sit() then waits until the server
        // names the player as the one to lead, so a test can send its play straight away.
        peer->write(
            roompeer::encodeFrame("messagetype: RDouble doublerequest {" + seat + " doubled: false }"));
        return peer->nextOf(RMessageWrapper::RDizhuChupai).dizhuchupai().positionid() == me;
    }

    // The server is declared before the peer, so on destruction the peer's connection goes first
    // and the server last.
    tools::DdzRoomServer server;
    std::unique_ptr<DdzPeer> peer;
    int me = -1;
    std::string seat;
    std::vector<int> hand;
    int wild = 0;
};

// A pass where the player leads is not taken: the server leads for the player.
TEST(DdzWireTest, APassOnALeadIsAnsweredWithTheServersLead) {
    LandlordTable table(11);
    ASSERT_TRUE(table.sit()) << "the seed no longer makes the player the landlord";
    table.peer->write(roompeer::encodeFrame("messagetype: RCardRequest cardrequest {" + table.seat +
                                            " cardrequesttype: CARD_PASS }"));
    // The pass gets no reply of its own: the next card action already carries the player's seat,
    // but as a real play (CARD_CHU) with cards in it, marked as the first of the round.
    RMessageWrapper r = table.peer->nextOf(RMessageWrapper::RCardActionResult);
    ASSERT_EQ(r.messagetype(), RMessageWrapper::RCardActionResult);
    EXPECT_EQ(r.cardactionresult().positionid(), table.me);
    EXPECT_EQ(r.cardactionresult().cardactiontype(), protocol::RCardActionResult::CARD_CHU);
    EXPECT_TRUE(r.cardactionresult().isfirstcard());
    EXPECT_GT(r.cardactionresult().cardchu().card_size(), 0);
}

// A wild-card play that reads two ways: the server offers the readings and plays the one chosen.
TEST(DdzWireTest, AWildPlayOfTwoReadingsIsChosenAndPlayedAsChosen) {
    LandlordTable table(11);
    ASSERT_TRUE(table.sit()) << "the seed no longer makes the player the landlord";
    // A table without wild cards sends no laizi, and the field then reads as 0.
    ASSERT_GT(table.wild, 0);
    DdzPeer& peer = *table.peer;
    const std::vector<int>& hand = table.hand;
    const int wild = table.wild;
    const int me = table.me;
    const std::string& seat = table.seat;

    // a lead of up to five cards with a wild card among them that reads at least two ways
    std::vector<int> play;
    std::vector<tools::DdzReading> readings;
    const int n = static_cast<int>(hand.size());
    // Each bit of the mask stands for one card of the hand, so the loop walks through its subsets:
    // with 20 cards at most 1048575 of them. It stops at the first with two readings, leaving that
    // subset in play and its readings in readings. If none is found, fewer than two readings
    // remain and the assertion below reports it.
    for (int mask = 1; mask < (1 << n) && readings.size() < 2; ++mask) {
        if (__builtin_popcount(static_cast<unsigned>(mask)) > 5) continue;
        play.clear();
        for (int i = 0; i < n; ++i)
            if (mask & (1 << i)) play.push_back(hand[static_cast<size_t>(i)]);
        // The null last argument means there is nothing to beat, as on a lead. The results are
        // compared with the server's offer by count, and by position for the second one.
        readings = tools::ddzPlayableReadings(hand, play, wild, true, nullptr);
    }
    ASSERT_GE(readings.size(), 2u) << "the seed no longer deals such a play";
    std::string chu;
    for (int c : play) chu += " card: " + std::to_string(c);
    peer.write(roompeer::encodeFrame("messagetype: RCardRequest cardrequest {" + seat +
                                     " cardrequesttype: CARD_CHU cardchu {" + chu + " } }"));
    RMessageWrapper select = peer.nextOf(RMessageWrapper::RCardTypeSelect);
    ASSERT_EQ(select.messagetype(), RMessageWrapper::RCardTypeSelect);
    ASSERT_EQ(select.cardtypeselect().cardchu_size(), static_cast<int>(readings.size()));
    // each reading pairs the card as read with the card of the hand
    const protocol::RCards& second = select.cardtypeselect().cardchu(1);
    ASSERT_EQ(second.card_size(), static_cast<int>(play.size() * 2));
    std::vector<int> asRead;
    std::vector<int> fromHand;
    // Even places hold the card as read and odd places the card of the hand it stands for, so a
    // play of four cards arrives as eight numbers.
    for (int i = 0; i < second.card_size(); i += 2) {
        asRead.push_back(second.card(i));
        fromHand.push_back(second.card(i + 1));
    }
    EXPECT_TRUE(tools::ddzSameCards(fromHand, play));
    std::string read;
    for (int c : asRead) read += " card: " + std::to_string(c);
    // The choice is sent as another play request, this time with the cards as read. The cards of
    // the hand would be the same for both readings and could not tell them apart.
    peer.write(roompeer::encodeFrame("messagetype: RCardRequest cardrequest {" + seat +
                                     " cardrequesttype: CARD_CHU cardchu {" + read + " } }"));
    RMessageWrapper played = peer.nextOf(RMessageWrapper::RCardActionResult);
    ASSERT_EQ(played.messagetype(), RMessageWrapper::RCardActionResult);
    const protocol::RCardActionResult& r = played.cardactionresult();
    EXPECT_EQ(r.positionid(), me);
    EXPECT_EQ(r.cardactiontype(), protocol::RCardActionResult::CARD_CHU);
    EXPECT_TRUE(r.isfirstcard());
    // The result names the cards that left the hand, wild card included, while the card type is
    // that of the chosen reading.
    EXPECT_TRUE(
        tools::ddzSameCards(std::vector<int>(r.cardchu().card().begin(), r.cardchu().card().end()), play));
    EXPECT_EQ(r.cardtype(), tools::ddzServerCardType(readings[1].type));
    EXPECT_EQ(r.tableid(), n - static_cast<int>(play.size()));  // the cards the player has left
}

tools::HoldemRoomServer::Options quickHoldem() {
    tools::HoldemRoomServer::Options o;
    o.seed = 2;
    o.thinkMs = 0;
    o.streetMs = 0;
    o.handPauseMs = 0;
    o.turnTimeoutMs = 0;
    return o;
}

TEST(HoldemWireTest, SeatsTheSessionsPlayerAndShrugsOffBadMessages) {
    tools::HoldemRoomServer server(tools::RoomHooks(), quickHoldem());
    ASSERT_TRUE(server.start());
    // With no hooks set, session 42 becomes player 42, as the buy-in message below confirms.
    HoldemPeer peer(server.port(), "/game/DZPokerSocketBean;jsessionid=42?v=1");
    rapidjson::Document info = peer.nextOf(19);
    ASSERT_TRUE(info.HasMember("4"));
    EXPECT_EQ(info["4"].GetInt(), 1);
    EXPECT_EQ(info["44"].GetInt(), 6);
    EXPECT_EQ(info["33"].GetInt(), 5);
    EXPECT_EQ(info["34"].GetInt(), 20);
    EXPECT_EQ(info["9"].Size(), 4u);  // the computer players
    rapidjson::Document buy = peer.nextOf(6);
    EXPECT_EQ(buy["2"].GetInt(), 42);
    EXPECT_EQ(buy["10"].GetInt(), 2000);
    // The player starts with 10000 coins and the buy-in takes 2000 of them.
    EXPECT_EQ(server.coinsOf(42), 8000);
    // In turn: no JSON, an array instead of an object, a type that is no number, a bet with an
    // unknown action and a negative amount, a bet whose amount is text, a type given as text with
    // a huge value, and an object with no type. Nothing is read in between; the heartbeat answered
    // afterwards shows that the connection outlived them.
    for (const char* bad : {"not json", "[1,2]", "{\"7\":\"x\"}", "{\"7\":2,\"18\":9,\"19\":-5}",
                            "{\"7\":2,\"18\":0,\"19\":\"lots\"}", "{\"7\":\"8\",\"14\":999999}", "{}"})
        peer.write(bad);
    // the heartbeat is answered (the client's ping carries its count as text)
    peer.write("{\"7\":21,\"1\":\"1\"}");
    rapidjson::Document ping = peer.nextOf(21);
    EXPECT_TRUE(ping.HasMember("1"));
    // player information and chat come back
    peer.write("{\"7\":10,\"2\":42}");
    rapidjson::Document player = peer.nextOf(10);
    ASSERT_TRUE(player.HasMember("38"));
    EXPECT_EQ(player["2"].GetInt(), 42);
    peer.write("{\"7\":7,\"100\":0,\"103\":3,\"101\":999,\"102\":-1}");
    rapidjson::Document msg = peer.nextOf(7);
    ASSERT_TRUE(msg.HasMember("101"));
    EXPECT_EQ(msg["101"].GetInt(), 42);  // the sender is the session's player, whatever it claims
    EXPECT_EQ(msg["103"].GetInt(), 3);
}

TEST(HoldemWireTest, BetsTheTurnDoesNotAllowAreOfferedAgain) {
    tools::HoldemRoomServer server(tools::RoomHooks(), quickHoldem());
    ASSERT_TRUE(server.start());
    HoldemPeer peer(server.port(), "/game/DZPokerSocketBean;jsessionid=42?v=1");
    // Turn messages go out for the computer players as well, so up to 20 of them are looked
    // through for player 42. On failure an empty object comes back, which the HasMember checks of
    // the callers catch.
    auto ownTurn = [&] {
        for (int i = 0; i < 20; ++i) {
            rapidjson::Document d = peer.nextOf(1);
            if (!d.HasMember("2")) return d;
            if (d["2"].GetInt() == 42) return d;
        }
        rapidjson::Document none;
        none.SetObject();
        return none;
    };
    rapidjson::Document turn = ownTurn();
    ASSERT_TRUE(turn.HasMember("23"));
    // Field 23 is the bet to match and field 22 what the player has already put in this round: 20
    // to match with nothing in leaves 20 to call.
    const int toCall = turn["23"].GetInt() - turn["22"].GetInt();
    ASSERT_GT(toCall, 0);  // the player deals and acts after the big blind
    EXPECT_FALSE(turn["20"].GetBool());
    ASSERT_TRUE(turn["21"].IsArray());
    EXPECT_EQ(turn["21"][turn["21"].Size() - 1].GetInt(), turn["10"].GetInt());  // all in last
    // a check with chips to call, and a raise below the least raise, are not taken
    peer.write("{\"19\":0,\"7\":2,\"18\":3}");
    rapidjson::Document again = ownTurn();
    ASSERT_TRUE(again.HasMember("23"));
    // Action 0 is the raise, here a single chip more than the call.
    peer.write("{\"19\":" + std::to_string(toCall + 1) + ",\"7\":2,\"18\":0}");
    again = ownTurn();
    ASSERT_TRUE(again.HasMember("23"));
    // a fold is
    peer.write("{\"19\":0,\"7\":2,\"18\":4}");
    // Type 3 reports the bets of the other players too, so the loop passes over theirs until the
    // fold of player 42 turns up.
    for (int i = 0; i < 20; ++i) {
        rapidjson::Document beted = peer.nextOf(3);
        ASSERT_TRUE(beted.HasMember("2"));
        if (beted["2"].GetInt() != 42) continue;
        EXPECT_EQ(beted["18"].GetInt(), 4);
        EXPECT_EQ(beted["10"].GetInt(), 2000);  // nothing put in
        return;
    }
    FAIL() << "no fold reported";
}

// Standing up in the middle of a hand and sitting down again at once: the chips already bet
// stay in the pot.
TEST(HoldemWireTest, ChipsBetBeforeStandingUpStayInThePot) {
    tools::HoldemRoomServer::Options o = quickHoldem();
    o.robotsAlwaysCall = true;
    o.thinkMs = 500;  // up and down again before the computer players close the round
    tools::HoldemRoomServer server(tools::RoomHooks(), o);
    ASSERT_TRUE(server.start());
    HoldemPeer peer(server.port(), "/game/DZPokerSocketBean;jsessionid=42?v=1");
    std::map<int, long long> bet;  // each player's chips in the first betting round
    for (;;) {
        rapidjson::Document d = peer.nextOf(-1);
        ASSERT_TRUE(d.HasMember("7"));
        const int type = d["7"].GetInt();
        // Field 22 is the running total for the round, so it replaces the earlier value and is not
        // added to it: reports of 5 and then 20 leave 20, not 25.
        if (type == 3) bet[d["2"].GetInt()] = d["22"].GetInt();
        if (type == 1 && d["2"].GetInt() == 42) peer.write("{\"19\":0,\"7\":2,\"18\":1}");  // call
        // Waiting for the call to be reported makes sure the chips are in before the player stands
        // up (type 11) and sits down again (type 12).
        if (type == 3 && d["2"].GetInt() == 42 && d["18"].GetInt() == 1) {
            peer.write("{\"7\":11}");
            peer.write("{\"7\":12}");
        }
        // Type 15 brings the pots in field 11. The player's 20 are counted in the sum of bets, so
        // if standing up had taken them along, the pots would fall 20 short.
        if (type == 15) {
            ASSERT_EQ(bet[42], 20);
            long long in = 0;
            for (const auto& kv : bet) in += kv.second;
            long long pots = 0;
            for (const auto& p : d["11"].GetArray()) pots += p.GetInt64();
            EXPECT_EQ(pots, in);
            break;
        }
    }
    // 10000 less the first buy-in is 8000, the 1980 chips left over make it 9980, and the second
    // buy-in leaves 7980. Had the bet been handed back, it would be 8000.
    EXPECT_EQ(server.coinsOf(42), 10000 - 2000 + 1980 - 2000);  // bought in twice, 20 left in the pot
}

TEST(HoldemWireTest, AnUnknownSessionIsToldAndClosed) {
    tools::RoomHooks hooks;
    // The hook finds no user whatever the session, in place of the default that seated player 42
    // in the tests above.
    hooks.userBySession = [](const std::string&) { return std::optional<tools::RoomUser>(); };
    tools::HoldemRoomServer server(hooks, quickHoldem());
    ASSERT_TRUE(server.start());
    // The handshake itself still succeeds; the refusal comes afterwards as a message of type 23,
    // so the client has something to show before the connection ends.
    HoldemPeer peer(server.port(), "/game/DZPokerSocketBean;jsessionid=nobody?v=1");
    rapidjson::Document alert = peer.nextOf(23);
    ASSERT_TRUE(alert.HasMember("35"));
    EXPECT_FALSE(peer.nextOf(19).HasMember("7"));  // closed: no room information
}

}  // namespace

#include "host/DesktopWorld.h"

#include <stdexcept>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "host/InProcessJavaSide.h"
#include "tools/rooms/DdzRoomServer.h"
#include "tools/rooms/HoldemRoomServer.h"

namespace host {

namespace {

// The Doudizhu zone with wild cards (its table type 2).
constexpr int kWildZone = 106;

std::optional<tools::RoomUser> roomUser(const std::optional<tools::ServiceUser>& u) {
    if (!u) return std::nullopt;
    tools::RoomUser r;
    r.id = u->id;
    r.nickname = u->realName;
    r.gender = u->gender;
    r.coins = u->score;
    r.avatar = u->avatar;
    return r;
}

}  // namespace

tools::RoomHooks roomHooks(tools::ServiceStandIn* service, const std::string& game,
                           std::shared_ptr<tools::SimClock> clock) {
    tools::RoomHooks hooks;
    hooks.clock = std::move(clock);
    hooks.userById = [service](long long id) { return roomUser(service->userById(id)); };
    hooks.userBySession = [service](const std::string& token) {
        return roomUser(service->userBySession(token));
    };
    hooks.addCoins = [service, game](long long id, long long delta) {
        return service->changeCoins(id, delta, game);
    };
    hooks.moveChips = [service, game](long long id, long long toTable, long long won) {
        return service->moveChips(id, toTable, won, game);
    };
    hooks.zoneById = [service](int id) -> std::optional<tools::RoomZone> {
        std::optional<tools::ServiceZone> z = service->zoneById(id);
        if (!z) return std::nullopt;
        tools::RoomZone r;
        r.id = z->id;
        r.betScore = z->betScore;
        r.ticketScore = z->ticketScore;
        r.maxLoseScore = z->maxLoseScore;
        r.minScore = z->minScore;
        r.maxScore = z->maxScore;
        return r;
    };
    return hooks;
}

DesktopWorld::DesktopWorld(DesktopWorldOptions options) {
    tools::ServiceOptions o;
    o.stateFile = options.stateFile;
    o.smsCode = options.smsCode;
    service_ = std::make_unique<tools::ServiceStandIn>(o);
    tools::DdzRoomOptions ddz;
    ddz.wildZones = {kWildZone};
    ddz_ = std::make_unique<tools::DdzRoomServer>(roomHooks(service_.get(), "Doudizhu", options.clock), ddz);
    holdem_ = std::make_unique<tools::HoldemRoomServer>(roomHooks(service_.get(), "Hold'em", options.clock));
}

DesktopWorld::~DesktopWorld() {
    stop();
}

void DesktopWorld::start() {
    // The second server is not tried when the first fails. After a throw, whatever did start runs
    // on until stop() or the destructor.
    if (!ddz_->start() || !holdem_->start()) throw std::runtime_error("a room server cannot listen");
    // classic tables over the Java side's socket, wild-card tables over a WebSocket
    service_->setRoomAddresses(ddz_->tcpAddress(), ddz_->wsAddress(), holdem_->url() + "/holdem");
    service_->start();
    engine::logTag("host", "game service stand-in at %s", service_->baseUrl().c_str());
}

void DesktopWorld::stop() {
    // the service outlives the servers that call it
    holdem_->stop();
    ddz_->stop();
    service_->stop();
}

std::string DesktopWorld::serviceUrl() const {
    return service_->baseUrl();
}

void DesktopWorld::installStore(InProcessJavaSide& javaSide) {
    // Only payPresent changes; the rest of the caller's configuration is written back as it was.
    JavaSideConfig config = javaSide.config();
    config.payPresent = true;
    javaSide.setConfig(config);
    InProcessJavaSide* java = &javaSide;
    // Order "A1" is answered with "paysuccess A1 desktop:A1". The queued function holds a raw
    // pointer, so javaSide must still exist when it runs.
    javaSide.setService("desktoppay", [java](const std::string& order) {
        // the store answers later, as a phone's store does
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [java, order] { java->callNative("iap_callback", "paysuccess " + order + " desktop:" + order); });
        return std::string();
    });
}

}  // namespace host

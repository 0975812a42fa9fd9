// Runs the Doudizhu and hold'em room servers with their computer players until SIGINT or
// SIGTERM, and prints the addresses for the zones: the Doudizhu TCP and WebSocket addresses,
// then the hold'em WebSocket address. With --service URL the servers find players and zones and
// settle coins through that game-service stand-in (which must have been started with the same
// GH_ROOM_KEY in its environment as this program); without it they keep coins of their own and
// play every zone at their own stake.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/rooms/DdzRoomServer.h"
#include "tools/rooms/HoldemRoomServer.h"
#include "tools/rooms/ServiceLink.h"

int main(int argc, char** argv) {
    uint16_t ddzTcp = 0;
    uint16_t ddzWs = 0;
    uint16_t holdem = 0;
    tools::DdzRoomServer::Options ddz;
    tools::HoldemRoomServer::Options poker;
    std::string service;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto number = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : -1; };
        if (a == "--ddz-tcp-port") {
            ddzTcp = static_cast<uint16_t>(number());
        } else if (a == "--ddz-ws-port") {
            ddzWs = static_cast<uint16_t>(number());
        } else if ((a == "--ddz-think-ms" || a == "--ddz-deal-ms") && i + 1 < argc &&
                   std::atoi(argv[i + 1]) >= 0) {
            // the computer players' pause before each decision; the pause after the deal
            (a == "--ddz-think-ms" ? ddz.thinkMs : ddz.dealMs) = number();
        } else if (a == "--holdem-port") {
            holdem = static_cast<uint16_t>(number());
        } else if (a == "--wild-zones" && i + 1 < argc) {
            std::stringstream list(argv[++i]);
            std::string id;
            while (std::getline(list, id, ',')) ddz.wildZones.insert(std::atoi(id.c_str()));
        } else if (a == "--service" && i + 1 < argc) {
            service = argv[++i];
        } else if (a == "--seed") {
            ddz.seed = poker.seed = static_cast<unsigned>(number());
        } else {
            std::fprintf(stderr,
                         "usage: %s [--ddz-tcp-port N] [--ddz-ws-port N] [--holdem-port N] "
                         "[--ddz-think-ms N] [--ddz-deal-ms N] [--wild-zones ID,ID...] [--seed N] "
                         "[--service URL]\n",
                         argv[0]);
            return 2;
        }
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    tools::RoomHooks ddzHooks, holdemHooks;
    if (!service.empty()) {
        const char* key = std::getenv("GH_ROOM_KEY");
        tools::ServiceLink link;
        if (!key || !*key || !link.open(service, key)) {
            std::fprintf(stderr,
                         "--service wants an address http://HOST:PORT and GH_ROOM_KEY in the environment\n");
            return 2;
        }
        // chips a stopped run left at its tables go back to the coins
        if (!link.returnTableChips()) {
            std::fprintf(stderr, "the game service at %s does not answer the room servers\n",
                         service.c_str());
            return 1;
        }
        ddzHooks = link.hooks("Doudizhu");
        holdemHooks = link.hooks("Hold'em");
    }
    tools::DdzRoomServer ddzServer(ddzHooks, ddz);
    tools::HoldemRoomServer holdemServer(holdemHooks, poker);
    if (!ddzServer.start(ddzTcp, ddzWs) || !holdemServer.start(holdem)) {
        std::fprintf(stderr, "a room server port could not be opened\n");
        return 1;
    }
    std::printf("%s\n%s\n%s\n", ddzServer.tcpAddress().c_str(), ddzServer.wsAddress().c_str(),
                holdemServer.url().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    holdemServer.stop();
    ddzServer.stop();
    return 0;
}

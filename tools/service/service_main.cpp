// Runs the game-service stand-in alone until SIGINT or SIGTERM; prints its address. The
// environment's GH_ROOM_KEY opens the internal routes to room servers that know it.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tools/service/ServiceStandIn.h"

int main(int argc, char** argv) {
    tools::ServiceOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--port") {
            options.port = static_cast<unsigned short>(std::atoi(next().c_str()));
        } else if (a == "--address") {
            options.address = next();
        } else if (a == "--state") {
            options.stateFile = next();
        } else if (a == "--sms-code") {
            options.smsCode = next();
        } else if (a == "--ddz") {
            options.ddzAddress = next();
        } else if (a == "--ddz-wild") {
            options.ddzWsAddress = next();
        } else if (a == "--holdem") {
            options.holdemAddress = next();
        } else {
            std::fprintf(stderr,
                         "usage: %s [--port N] [--address A] [--state FILE] [--sms-code CODE]\n"
                         "          [--ddz URL] [--ddz-wild URL] [--holdem URL]\n",
                         argv[0]);
            return a == "--help" ? 0 : 2;
        }
    }
    // Room servers of other processes (gh_rooms --service) give this key; none: no internal routes.
    if (const char* key = std::getenv("GH_ROOM_KEY")) options.roomKey = key;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    tools::ServiceStandIn service(options);
    try {
        service.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%s\n", service.baseUrl().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    service.stop();
    return 0;
}

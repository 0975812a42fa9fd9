// Runs the loopback servers by hand: an HTTP server that answers every request with a JSON echo
// of its method and target, and an echoing WebSocket peer. Stops on SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/testservers/HttpServer.h"
#include "tools/testservers/WebSocketServer.h"

namespace {

std::string jsonEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Six characters and the terminating null fit in the eight bytes.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    testservers::HttpServer::Options http;
    testservers::WebSocketServer::Options ws;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A port option without a value fails this test and falls through to the usage message and
        // exit code 2.
        if (a == "--http-port" && i + 1 < argc) {
            http.port = static_cast<unsigned short>(std::atoi(argv[++i]));
        } else if (a == "--ws-port" && i + 1 < argc) {
            ws.port = static_cast<unsigned short>(std::atoi(argv[++i]));
        } else if (a == "--tls") {
            http.tls = ws.tls = true;
        } else {
            std::fprintf(stderr, "usage: %s [--http-port N] [--ws-port N] [--tls]\n", argv[0]);
            return 2;
        }
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // The mask must be set before the servers start, because their threads inherit it; otherwise a
    // signal could end the process instead of waking sigwait().
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    testservers::HttpServer httpServer(http);
    httpServer.setFallback([](const testservers::Request& r) {
        return testservers::Reply::json("{\"method\":\"" + jsonEscape(r.method) + "\",\"target\":\"" +
                                        jsonEscape(r.target) + "\"}");
    });
    testservers::WebSocketServer wsServer(ws);
    wsServer.setEcho(true);
    httpServer.start();
    wsServer.start();
    // Printed after both starts, as an ephemeral port is known only once its socket is bound. The
    // flush makes the two lines visible to a waiting reader.
    std::printf("%s\n%s\n", httpServer.baseUrl().c_str(), wsServer.url().c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    wsServer.stop();
    httpServer.stop();
    return 0;
}

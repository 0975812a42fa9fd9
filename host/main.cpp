// The main program: runs the frame loop headless, in real time at 60 Hz or as fast as possible,
// until the app ends, a frame or time limit is reached, or it is interrupted.
#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/FunctionFactory.h"
#include "app/JavaBridge.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "framework/cce/CCETreeDump.h"
#include "host/DesktopWorld.h"
#include "host/InProcessJavaSide.h"
#include "host/ScriptRunner.h"
#include "host/TcpRoomSocket.h"
#include "tools/rooms/SimClock.h"

namespace {
// How many times faster than real time the frames run at most with --fast.
constexpr double kFastLimit = 200;
constexpr std::chrono::milliseconds kFastSlack(5);

// The only state the signal handler touches. The frame loop reads it before each frame, so an
// interrupt lets the current frame finish and then takes the normal shutdown path. Nothing resets
// it: a signal during start-up makes the loop run no frame at all.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}

void usage() {
    std::printf(
        "usage: gamehall_host [--frames N] [--seconds S] [--fast] [--assets DIR] [--writable DIR]\n"
        "                    [--channel C] [--weixin] [--baidugame] [--pay] [--layout FILE] [--service URL]\n"
        "                    [--screenshot FILE] [--screenshots DIR] [--state FILE] [--sms-code CODE]\n"
        "                    [--script FILE]\n"
        "  --frames N    stop after N frames\n"
        "  --seconds S   stop after S seconds of simulated time\n"
        "  --fast        run the frames as fast as the processor allows (up to 200 times real\n"
        "                time); the stand-ins' timers and the script's waits follow the frames'\n"
        "                simulated time too\n"
        "  --assets DIR  the folder of the app's assets (the one holding main_resources and the\n"
        "                games' folders; scripts/run.sh passes the demo assets, host/assets)\n"
        "  --writable DIR  the app's writable folder: settings, cookies, downloads, protected\n"
        "                storage (default: writable in the working directory)\n"
        "  --channel C   the Java side's distribution channel\n"
        "  --weixin      WeChat counts as installed: its login answers with a WeChat code\n"
        "  --baidugame   the Baidu game SDK counts as installed\n"
        "  --pay         the Java side offers \"pay\"\n"
        "  --layout FILE load and run a layout (search path: main_resources in the assets folder)\n"
        "                and print its tree\n"
        "  --service URL the game service's address (default: the stand-in started on 127.0.0.1)\n"
        "  --state FILE  the stand-in keeps its users and sessions in FILE\n"
        "  --sms-code C  the verification code of the stand-in's SMS (default 123456)\n"
        "  --script FILE run the commands of FILE, then stop (see host/ScriptRunner.h)\n"
        "  --screenshot FILE   a picture of the screen at the end of the run (PNG, or JPEG for .jpg)\n"
        "  --screenshots DIR   a picture of the screen after each scene change, DIR/scene-NNN.png;\n"
        "                      a script's pictures with relative names go there too (else into the\n"
        "                      writable folder)\n");
}

// The outcome reaches only the log, through the callback; a failed picture does not change the
// exit status.
void screenshot(const std::string& path) {
    engine::utils::captureScreen(
        [](bool ok, const std::string& file) {
            engine::logTag("host", ok ? "screenshot %s" : "screenshot %s failed", file.c_str());
        },
        path);
}
}  // namespace

int main(int argc, char** argv) {
    long maxFrames = -1;
    double maxSeconds = -1;
    bool fast = false;
    host::JavaSideConfig java;
    std::string layout;
    std::string service;
    std::string shotFile, shotDir;
    std::string script;
    host::DesktopWorldOptions world;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--frames") {
            maxFrames = std::strtol(next(), nullptr, 10);
        } else if (a == "--seconds") {
            maxSeconds = std::strtod(next(), nullptr);
        } else if (a == "--fast") {
            fast = true;
        } else if (a == "--channel") {
            java.channel = next();
        } else if (a == "--weixin") {
            java.weixinInstalled = true;
        } else if (a == "--baidugame") {
            java.baidugameInstalled = true;
        } else if (a == "--pay") {
            java.payPresent = true;
        } else if (a == "--service") {
            service = next();
        } else if (a == "--screenshot") {
            // Relative picture paths are the working directory's (the engine would take the
            // writable one).
            shotFile = host::absolutePath(next());
        } else if (a == "--screenshots") {
            shotDir = host::absolutePath(next());
        } else if (a == "--state") {
            world.stateFile = next();
        } else if (a == "--sms-code") {
            world.smsCode = next();
        } else if (a == "--script") {
            script = next();
        } else if (a == "--layout") {
            layout = next();
        } else if (a == "--assets") {
            // Full paths found through the search paths are looked up again as they are: a folder
            // relative to the working directory would be put in front of them twice.
            engine::FileUtils::getInstance()->setDefaultResourceRootPath(host::absolutePath(next()));
        } else if (a == "--writable") {
            engine::FileUtils::getInstance()->setWritablePath(host::absolutePath(next()));
        } else {
            usage();
            return a == "--help" ? 0 : 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    host::logMissingResources();
    // Fast runs keep the whole world on the frames' clock: the stand-ins' timers wait for it.
    std::shared_ptr<tools::SimClock> clock = fast ? std::make_shared<tools::SimClock>() : nullptr;
    world.clock = clock;
    host::ScriptRunner runner;
    runner.setScreenshotFolder(!shotDir.empty() ? shotDir
                                                : engine::FileUtils::getInstance()->getWritablePath());
    bool guestLogin = false;  // taps the login screen's guest button once it shows
    if (!script.empty() && !runner.load(script)) {
        std::fprintf(stderr, "%s\n", runner.error().c_str());
        return 2;
    }
    // The outside world: the game-service stand-in unless another service is named.
    host::DesktopWorld desktop(world);
    if (service.empty() && layout.empty()) {
        try {
            desktop.start();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the game-service stand-in did not start: %s\n", e.what());
            return 1;
        }
        service = desktop.serviceUrl();
        // Without a script of its own the run logs in as a guest (unless a kept session opens
        // the hall at once) and stays there.
        guestLogin = script.empty();
    }

    auto* director = engine::Director::getInstance();
    // The Java side is in this process; the library is "loaded" as the phone's load hook would.
    host::InProcessJavaSide javaSide(java);
    javaSide.install();
    host::DesktopWorld::installStore(javaSide);
    TcpRoomSocket roomSocket;
    RoomSocket::install(&roomSocket);
    fn::runStartFunction(nullptr);
    if (!service.empty()) fn::FunctionFactory::getInstance()->invoke("config", "set HOST " + service);
    engine::logTag("host", "starting the frame loop (%s)", fast ? "fast" : "real time");
    engine::Application* app = engine::Application::getInstance();
    if (layout.empty() && app) {
        // What the engine does once the GL surface exists.
        app->initGLContextAttrs();
        app->applicationDidFinishLaunching();
    } else {
        director->runWithScene(engine::Scene::create());
    }
    if (!layout.empty()) {
        // the app's own search path, as its launch sets it
        engine::FileUtils::getInstance()->setSearchPaths({"main_resources"});
        engine::Ref* root = cce::CCEDirector::load(nullptr, layout, nullptr);
        auto* node = dynamic_cast<engine::Node*>(root);
        if (!node) {
            std::fprintf(stderr, "layout %s did not load\n", layout.c_str());
            return 1;
        }
        auto* scene = dynamic_cast<engine::Scene*>(node);
        if (!scene) {
            scene = engine::Scene::create();
            scene->addChild(node);
        }
        director->replaceScene(scene);
        std::fputs(cce::describeTree(node).c_str(), stdout);
        std::fflush(stdout);
    }

    const float dt = static_cast<float>(director->getAnimationInterval());
    auto next = std::chrono::steady_clock::now();
    long frames = 0;
    engine::WeakRef<engine::Scene> pictured;
    int pictures = 0;
    int status = 0;
    while (!g_stop && !director->isEnded()) {
        if (maxFrames >= 0 && frames >= maxFrames) break;
        if (maxSeconds >= 0 && director->getTotalTime() >= maxSeconds) break;
        if (guestLogin) {
            const std::string shown = host::sceneLayout();
            if (shown == "layout/login.cce")
                guestLogin = !engine::input::clickNamed("guestBtn");
            else if (shown == "layout/main.cce")
                guestLogin = false;
        }
        if (!script.empty()) {
            host::ScriptRunner::State s = runner.step(dt);
            if (s == host::ScriptRunner::State::Failed) {
                std::fprintf(stderr, "script failed: %s\n", runner.error().c_str());
                status = 1;
                break;
            }
            if (s == host::ScriptRunner::State::Done) {
                engine::logTag("host", "script %s done", script.c_str());
                break;
            }
        }
        director->mainLoop(dt);
        if (clock)
            clock->advance(
                std::chrono::duration_cast<tools::SimClock::Duration>(std::chrono::duration<float>(dt)));
        ++frames;
        engine::Scene* running = director->getRunningScene();
        if (!shotDir.empty() && running && running != pictured.get() && !running->isTransition()) {
            pictured = running;
            char name[32];
            std::snprintf(name, sizeof name, "/scene-%03d.png", ++pictures);
            screenshot(shotDir + name);
        }
        if (!fast) {
            next += std::chrono::microseconds(static_cast<long>(dt * 1e6));
            std::this_thread::sleep_until(next);
        } else {
            // As fast as the processor allows, but on average no faster than kFastLimit times
            // real time, so that what the sockets carry in real time (a handshake, a message
            // between threads) arrives within a moment of the frames' time. The sleeps come in
            // pieces of a millisecond or more; a frame late by more than kFastSlack is not made
            // up for.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(dt / kFastLimit));
            const auto now = std::chrono::steady_clock::now();
            if (next < now - kFastSlack) next = now - kFastSlack;
            if (next > now + std::chrono::milliseconds(1)) std::this_thread::sleep_until(next);
        }
    }
    if (!shotFile.empty()) screenshot(shotFile);
    director->end();
    director->mainLoop(dt);
    engine::logTag("host", "stopped after %ld frames, %.2f s", frames, director->getTotalTime());
    if (!script.empty() && runner.state() == host::ScriptRunner::State::Running) {
        std::fprintf(stderr, "script stopped before its end: %s\n", script.c_str());
        status = 1;
    }
    RoomSocket::install(nullptr);
    delete app;
    // the last changes are on disk before the process ends (also when the frame loop was stopped)
    engine::UserDefault::flushIfOpen(true);
    desktop.stop();
    return status;
}

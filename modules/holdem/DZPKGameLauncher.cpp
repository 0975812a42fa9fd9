/*
 * Registers a launcher under "appdzpk" and turns its space-separated argument into a running table
 * scene. The controller gets its zone, room and address before the scene is handed to the
 * director. Each path returns an empty string, so the caller can't tell a failed launch from a
 * good one by the result.
 */
#include "modules/holdem/DZPKGameLauncher.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "app/CCEManager.h"
#include "app/GameLaunchers.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "framework/cce/CCEDirector.h"
#include "modules/holdem/DZPKDefine.h"
#include "modules/holdem/DZPKGameNormalController.h"
#include "modules/holdem/DZPKHelpers.h"
#include "modules/holdem/DZPKProtocol.h"

namespace {

bool parseInt(const std::string& text, int* out) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but doesn't clear it on success, so a stale value would reject
    // good text.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // "12x" fails because end stops at the x; the range test matters where long is wider than int.
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

// The variable exists for its initialiser, which registers the factory during static
// initialisation.
const bool s_registered =
    registerLauncherFactory("appdzpk", []() -> fn::Function* { return new DZPKGameLauncher(); });

}  // namespace

std::string DZPKGameLauncher::invoke(std::string argument) {
    std::vector<std::string> pieces = splitString(argument, " ");
    if (pieces.empty()) return "";
    int zoneId = 0, roomId = -1;
    if (!parseInt(pieces[0], &zoneId)) {
        engine::log("DZPKGameLauncher bad zone %s", pieces[0].c_str());
        return "";
    }
    // An unreadable room counts the same as an absent one, -1, and the launch goes on.
    if (pieces.size() > 1 && !parseInt(pieces[1], &roomId)) roomId = -1;
    Zone* zone = CCEManager::getInstance()->getZone(zoneId);
    if (!zone) {
        engine::log("DZPKGameLauncher no zone %d", zoneId);
        return "";
    }
    // a zone without an address of its own plays at the address the caller looked up
    std::string base = zone->address;
    if (base.empty() && pieces.size() > 2) base = pieces[2];
    std::string address = dzpk::launchAddress(base, zone->mode, roomId);
    auto* root = dynamic_cast<engine::Node*>(cce::CCEDirector::load(nullptr, dzpk::kLayoutGame, nullptr));
    DZPKGameNormalController* controller = controllerOf(root);
    engine::log("controller==%p", static_cast<void*>(controller));
    if (!controller) return "";
    controller->onInitData(zone, roomId, address);
    engine::Scene* scene = dynamic_cast<engine::Scene*>(root);
    // A layout whose root isn't a scene is wrapped in one, since the director runs scenes.
    if (!scene) {
        scene = engine::Scene::create();
        scene->addChild(root);
    }
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    return "";
}

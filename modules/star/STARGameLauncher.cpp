/*
 * Opens the star game when the bus calls "appglowdrop". Static initialisation registers a factory
 * under that name, and invoke() then parses the zone and room numbers, looks the zone up, stores
 * the room and replaces the running scene. Every path returns an empty string, so the caller can't
 * tell a refusal from a launch.
 */
#include "modules/star/STARGameLauncher.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/CCEManager.h"
#include "app/GameLaunchers.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "modules/star/STARDataInformation.h"

namespace {

bool parseInt(const std::string& text, int* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Rejects trailing text such as "12a" and, where long is wider than int, values the cast would
    // change.
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

fn::Function* makeLauncher() {
    return new STARGameLauncher();
}
const bool s_registered = registerLauncherFactory("appglowdrop", makeLauncher);

}  // namespace

std::string STARGameLauncher::invoke(std::string argument) {
    const std::vector<std::string> pieces = fn::Function::splitString(argument, " ");
    if (pieces.size() < 2) return "";
    int zoneId = 0, roomId = 0;
    if (!parseInt(pieces[0], &zoneId) || !parseInt(pieces[1], &roomId)) {
        engine::log("STARGameLauncher bad argument");
        return "";
    }
    Zone* zone = CCEManager::getInstance()->getZone(zoneId);
    if (!zone) {
        engine::log("STARGameLauncher unknown zone %d", zoneId);
        return "";
    }
    // Stored before the scene is loaded, so the room is already there while it loads.
    engine::UserDefault::getInstance()->setIntegerForKey("gameRoomId", roomId);
    if (engine::Scene* scene = star::loadGameScene(zone))
        engine::Director::getInstance()->replaceScene(scene);
    return "";
}

/*
 * Opens the fishing game for a zone and room given as text. The argument is split at spaces, its
 * first two parts are parsed, and the zone must exist before the layout is loaded and made the
 * running scene. The result is an empty string on success and failure alike.
 */
#include "modules/fishing/FISHGameLauncher.h"

#include <cerrno>
#include <cstdlib>

#include "app/CCEManager.h"
#include "app/GameLaunchers.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "modules/fishing/FISHGameUtils.h"

namespace {
fn::Function* makeLauncher() {
    return new FISHGameLauncher();
}
// Registers during static initialisation, so no explicit call is needed.
const bool s_registered = registerLauncherFactory("appfishing", makeLauncher);

// Accepts a whole decimal number that fits an int: "12" passes, "12x" and "" fail. On failure *out
// keeps its value.
bool parseInt(const std::string& text, int* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
    *out = static_cast<int>(v);
    return true;
}
}  // namespace

std::string FISHGameLauncher::invoke(std::string argument) {
    (void)s_registered;
    std::vector<std::string> parts = FISHGameUtils::split(argument, " ");
    if (parts.size() < 2) return "";
    int zoneId = 0, roomId = 0;
    if (!parseInt(parts[0], &zoneId) || !parseInt(parts[1], &roomId)) {
        engine::log("appfishing: bad argument %s", argument.c_str());
        return "";
    }
    Zone* zone = CCEManager::getInstance()->getZone(zoneId);
    if (!zone) {
        engine::log("appfishing: no zone %d", zoneId);
        return "";
    }
    // Stored before the load, so whatever the layout starts can already read it.
    engine::UserDefault::getInstance()->setIntegerForKey("gameRoomId", roomId);
    engine::Ref* root = cce::CCEDirector::load(nullptr, "layout/game.cce", zone);
    engine::Scene* scene = dynamic_cast<engine::Scene*>(root);
    if (!scene) {
        auto* node = dynamic_cast<engine::Node*>(root);
        if (!node) return "";
        scene = engine::Scene::create();
        scene->addChild(node);
    }
    engine::Director::getInstance()->replaceScene(scene);
    return "";
}

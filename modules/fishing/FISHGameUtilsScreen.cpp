/*
 * Draws the running scene once more into an off-screen texture the size of the window and saves it
 * under a name built from local time, so two captures within one second share a name.
 */
#include <ctime>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "modules/fishing/FISHGameUtils.h"

bool FISHGameUtils::getScreenData(std::string& out) {
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    engine::Size size = director->getWinSize();
    engine::RenderTexture* canvas =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!scene || !canvas) return false;
    canvas->begin();
    scene->visit();
    canvas->end();
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char name[64];
    strftime(name, sizeof name, "ScreenShot%Y%m%d%H%M%S.jpg", &local);
    if (!canvas->saveToFile(name)) return false;
    // Written only once saveToFile has returned true; on failure the caller's string stays as it
    // was.
    out = name;
    return true;
}

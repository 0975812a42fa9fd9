// Fuzz harness for .cce layouts: the input is loaded as the running scene, run for a while, and
// touched (taps and a drag over the screen) and keyed (back, text) as a player would.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Input.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "framework/cce/CCEDirector.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void setUp() {
    fuzzsupport::quiet();
    const std::string& dir = fuzzsupport::workDir();
    // A 16 by 16 image of four bytes a pixel, each byte 200; the last argument of the write is the
    // row stride, 64 bytes.
    std::vector<unsigned char> px(16 * 16 * 4, 200);
    stbi_write_png((dir + "btn.png").c_str(), 16, 16, 4, px.data(), 16 * 4);
    engine::FileUtils::getInstance()->setSearchPaths(
        {dir, std::string(GH_SOURCE_DIR) + "/tests/fixtures/cce/"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma expression runs setUp() once, while the static is initialised, so later inputs
    // reuse the image and the search paths.
    static const bool ready = (setUp(), true);
    (void)ready;
    fuzzsupport::freshEngine();
    const std::string file = fuzzsupport::workDir() + "input.cce";
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before runScene() reads them. Truncating drops the tail of a longer earlier input.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    if (cce::CCEDirector::getInstance()->runScene(file)) {
        fuzzsupport::stepFrames(3);
        // Twelve taps, with a frame after each so that its effects can run before the next one
        // lands.
        for (float x : {100.0f, 300.0f, 667.0f, 900.0f}) {
            for (float y : {100.0f, 375.0f, 650.0f}) {
                engine::input::tap(engine::Vec2(x, y));
                fuzzsupport::stepFrames(1);
            }
        }
        engine::input::touchDown(engine::Vec2(200, 300));
        engine::input::touchMove(engine::Vec2(260, 200));
        engine::input::touchUp(engine::Vec2(320, 100));
        engine::input::typeText("ab");
        engine::input::deleteBackward();
        engine::input::keyPress(engine::keycode::KEY_BACK);
        engine::input::keyRelease(engine::keycode::KEY_BACK);
        fuzzsupport::stepFrames(60);
    }
    // Reached also when no scene loaded. The caches are emptied too, so an image from one layout
    // is not found by the next.
    fuzzsupport::freshEngine();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    return 0;
}

// Fuzz harness for GIF files: decoded from memory, every frame composed in order and once more
// out of order (from the first frame again), as an animation and a jump back do; then the same
// bytes as a file opened by a GIF sprite, which builds the cached frames the app shows, animates
// them on a running scene and drops them from the caches when it goes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/CacheGif.h"
#include "app/GifMovie.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void decode(const uint8_t* data, size_t size) {
    GIFMovie movie;
    if (!movie.initFromMemory(data, size)) return;
    const int count = movie.getGifCount();
    if (count <= 0) std::abort();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = pass; i < count; i += 1 + pass) {
            GifFrame f = movie.getGifFrameByIndex(i);
            if (!f.bitmap || !f.bitmap->isValid() || f.index != i || f.duration < 50) std::abort();
            if (f.bitmap->width > GIFMovie::kMaxScreenSide || f.bitmap->height > GIFMovie::kMaxScreenSide)
                std::abort();
            // Every frame is a canvas of this size: all of them together stay within the bound.
            if (count > GIFMovie::kMaxFrames ||
                static_cast<long long>(f.bitmap->width) * f.bitmap->height * count >
                    GIFMovie::kMaxDecodedPixels)
                std::abort();
        }
    }
    if (movie.getGifFrameByIndex(count).bitmap) std::abort();
}

bool cached(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->findSpriteFrame(name) ||
           engine::TextureCache::getInstance()->getTextureForKey(name);
}

void show(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::workDir() + "input.gif";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzzsupport::freshEngine();
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    fuzzsupport::stepFrames(1);
    CacheGif* gif = CacheGif::create(path.c_str());
    if (!gif) return;
    const auto& frames = gif->getFrames();
    if (frames.empty()) std::abort();
    unsigned total = 0;
    for (const GifSprieFrame& f : frames) {
        engine::SpriteFrame* shown = f.frame.get();
        if (!shown || !shown->getTexture() || f.duration < 50) std::abort();
        const engine::Size s = shown->getTexture()->getContentSize();
        if (s.width < 1 || s.height < 1 || s.width > GIFMovie::kMaxScreenSide ||
            s.height > GIFMovie::kMaxScreenSide)
            std::abort();
        if (engine::SpriteFrameCache::getInstance()->findSpriteFrame(gif->getGifFrameName(f.index)) != shown)
            std::abort();
        total += f.duration;
    }
    if (total != gif->getTotalDuration()) std::abort();
    scene->addChild(gif);
    // Through the animation once and a little more, in steps of a tenth of a second.
    const int steps = static_cast<int>(std::min(total, 20000u) / 100) + 3;
    for (int i = 0; i < steps; ++i) {
        fuzzsupport::stepFrames(1, 0.1f);
        bool known = false;
        for (const GifSprieFrame& f : frames) known = known || f.index == gif->getDisplayedIndex();
        if (!known) std::abort();
    }
    std::vector<std::string> names;
    for (const GifSprieFrame& f : frames) names.push_back(gif->getGifFrameName(f.index));
    gif->removeFromParent();
    fuzzsupport::stepFrames(1);
    for (const std::string& name : names)
        if (cached(name)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzzsupport::quiet(), true);
    (void)ready;
    decode(data, size);
    show(data, size);
    fuzzsupport::freshEngine();
    return 0;
}

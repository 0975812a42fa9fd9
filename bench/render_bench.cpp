/*
 * Measures how long a still, crowded scene takes to draw into a canvas and to capture as an image.
 * Both benchmarks start from the same runner, which sizes the view, builds the scene and runs one
 * frame. Each then makes one untimed picture before its loop, so first-use costs stay out of the
 * result, and resets the director at the end. The scene's layout is computed from loop indices, so
 * every run draws the same content.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace {

// A picture of w × h with a soft round shape, as card and icon images are.
engine::Texture2D* makeTexture(const std::string& key, int w, int h, unsigned char r, unsigned char g,
                               unsigned char b) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Offsets are scaled so that the picture's edges lie at about -1 and 1. This makes d
            // the squared distance from the centre, and the shape an ellipse when w and h differ.
            float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
            float d = dx * dx + dy * dy;
            unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            // Alpha falls from 255 at the centre to 0 at the rim: d = 0.5 gives 255 * 0.75, cut to
            // 191. Corners have d above 1 and would go negative without the test.
            p[3] = d < 1 ? static_cast<unsigned char>(255 * (1 - d * d)) : 0;
        }
    }
    engine::Image img;
    img.initWithRawData(px.data(), w, h);
    return engine::TextureCache::getInstance()->addImage(&img, key);
}

// A table screen at the design size: a background, 160 sprites (cards, chips, avatars; some turned,
// scaled, faded or tinted) and 40 labels.
engine::Scene* tableScreen() {
    auto* scene = engine::Scene::create();
    scene->addChild(
        engine::LayerGradient::create(engine::Color4B(20, 90, 40, 255), engine::Color4B(5, 30, 10, 255)));
    engine::Texture2D* card = makeTexture("bench-card", 90, 120, 250, 250, 240);
    engine::Texture2D* chip = makeTexture("bench-chip", 48, 48, 220, 40, 40);
    engine::Texture2D* avatar = makeTexture("bench-avatar", 110, 110, 90, 120, 200);
    for (int i = 0; i < 160; ++i) {
        engine::Texture2D* t = i % 3 == 0 ? card : i % 3 == 1 ? chip : avatar;
        auto* s = engine::Sprite::createWithTexture(t);
        // The remainders scatter the sprites but keep their positions within 40 to 1299 across and
        // 40 to 719 up. Sprite 13 lands at x = 40 + 1261 % 1260 = 41 and y = 40 + 689 % 680 = 49.
        s->setPosition(40.0f + (i * 97) % 1260, 40.0f + (i * 53) % 680);
        // The divisors share no factor, so effects also combine: sprite 35 is both turned by 245
        // degrees and scaled.
        if (i % 5 == 0) s->setRotation(static_cast<float>(i * 7 % 360));
        if (i % 7 == 0) s->setScale(0.6f);
        if (i % 11 == 0) s->setOpacity(160);
        if (i % 13 == 0) s->setColor(engine::Color3B(128, 128, 128));
        scene->addChild(s);
    }
    for (int i = 0; i < 40; ++i) {
        // Texts differ from label to label and sizes cycle through 18, 22, 26 and 30; label 1
        // reads "Player 1037  x250" at size 22.
        auto* l = engine::Label::createWithSystemFont(
            "Player " + std::to_string(1000 + i * 37) + "  x" + std::to_string(i * 250), "arial",
            18.0f + static_cast<float>(i % 4) * 4);
        l->setPosition(80.0f + (i * 173) % 1180, 30.0f + (i * 71) % 700);
        l->setColor(engine::Color3B(255, 230, 120));
        scene->addChild(l);
    }
    return scene;
}

engine::Director* runTableScreen() {
    auto* d = engine::Director::getInstance();
    d->getOpenGLView()->setFrameSize(1334, 750);
    d->getOpenGLView()->setDesignResolutionSize(1334, 750, engine::ResolutionPolicy::FIXED_WIDTH);
    d->runWithScene(tableScreen());
    d->mainLoop(1.0f / 60);
    return d;
}

// One 1334 × 750 picture of the running table screen.
void BM_DrawTableFrame(benchmark::State& state) {
    engine::Director* d = runTableScreen();
    engine::Canvas canvas(1334, 750);
    canvas.draw(d->getRunningScene());  // textures and glyphs are made on the first picture
    for (auto _ : state) {
        // Without the clear, translucent sprites would blend over the previous picture.
        canvas.clear(engine::Color4F(0, 0, 0, 1));
        canvas.draw(d->getRunningScene());
    }
    d->reset();
}
BENCHMARK(BM_DrawTableFrame)->Unit(benchmark::kMillisecond);

// The same with the conversion to an RGBA image, as a screen capture does.
void BM_CaptureTableScreen(benchmark::State& state) {
    engine::Director* d = runTableScreen();
    engine::utils::captureScreenImage();
    for (auto _ : state) benchmark::DoNotOptimize(engine::utils::captureScreenImage());
    d->reset();
}
BENCHMARK(BM_CaptureTableScreen)->Unit(benchmark::kMillisecond);

}  // namespace

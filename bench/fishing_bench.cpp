// One frame of the fishing field with 300 fish on their paths and a shot every fourth frame: the
// fish and bullet moves, the collision pass, catches, nets and the list upkeep. Fish that leave
// or are caught are replaced between frames, outside the timing. Aim: at most 1 ms per frame.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stb/stb_image_write.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/CCEManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/HttpClient.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"
#include "modules/fishing/FISHGameController.h"
#include "modules/fishing/FishRules.h"
#include "modules/fishing/FishSprites.h"

namespace {

constexpr size_t kFish = 300;
constexpr int kShotEvery = 4;
constexpr float kFrame = 1.0f / 60;

void writePng(const std::string& path, int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
    stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
}

void removeTree(const std::string& path) {
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// The game of tests/fixtures/fishing on a 1024 x 768 field, with the random spawning stopped so
// that the field holds exactly the fish put on it.
class Field {
  public:
    explicit Field(size_t fish = kFish) : fish_(fish) {
        char tmpl[] = "/tmp/gh-bench-fishing-XXXXXX";
        dir_ = std::string(mkdtemp(tmpl)) + "/";
        const std::string fixtures = std::string(GH_SOURCE_DIR) + "/tests/fixtures/fishing/";
        auto* files = engine::FileUtils::getInstance();
        files->setWritablePath(dir_);
        files->setSearchPaths({dir_, fixtures});
        ::mkdir((dir_ + "image").c_str(), 0755);
        std::ifstream in(fixtures + "image/game0.plist");
        std::ofstream(dir_ + "image/game0.plist") << in.rdbuf();
        writePng(dir_ + "image/fishsheet.png", 128, 128);
        writePng(dir_ + "btn.png", 40, 40);

        auto* director = engine::Director::getInstance();
        director->reset();
        director->getOpenGLView()->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::EXACT_FIT);
        auto* cce = cce::CCEDirector::getInstance();
        cce->loadResource("fishing", "strings/fishing.cce");
        cce->m_host = "http://127.0.0.1:9";  // the score uploads fail quickly
        engine::UserDefault::getInstance()->setInt64ForKey("dizhu", 100);
        CCEManager::getInstance()->getUser()->score = 1000000000000LL;
        zone_.id = 1;
        scene_ = engine::Scene::create();
        director->runWithScene(scene_);
        director->mainLoop(kFrame);
        root_ = cce::CCEDirector::addNode(scene_, "layout/game.cce", &zone_);
        for (engine::Component* c : root_ ? root_->getComponents() : std::vector<engine::Component*>()) {
            if (auto* g = dynamic_cast<FISHGameController*>(c)) game_ = g;
        }
        if (!game_) return;
        auto* scheduler = director->getScheduler();
        scheduler->unschedule("key2", game_);
        scheduler->unschedule("key3", game_);
        game_->setLevel(7);  // nets, so shots catch
        game_->createBattery();
        topUp();
        director->mainLoop(kFrame);
    }
    ~Field() {
        engine::Director::getInstance()->reset();
        engine::HttpClient::destroyInstance();
        cce::CCEDirector::getInstance()->m_httpTargets.clear();
        cce::CCEDirector::getInstance()->m_host.clear();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::UserDefault::destroyInstance();
        removeTree(dir_);
    }

    bool ready() const { return game_ != nullptr; }
    size_t fishCount() const { return game_->activeFish().size() + game_->pendingFish().size(); }

    // New fish inside the field, each on a path to a point of the field and out at its edge.
    void topUp() {
        std::uniform_real_distribution<float> x(80, 944), y(160, 700);
        while (fishCount() < fish_) {
            engine::Vec2 from(x(random_), y(random_)), middle(x(random_), y(random_));
            fish::Pt out = fish::exitFor({from.x, from.y}, {middle.x, middle.y}, 1024, 768);
            engine::RefPtr<Fishing> f(Fishing::create());
            if (!f->createFishing(root_, from, 1 + static_cast<int>(random_() % fish::kMaxKind))) return;
            game_->bezierline(f.get(), from, middle, engine::Vec2(out.x, out.y), 1);
            game_->addPendingFish(f.get());
        }
    }

    // A touch on one of the fish.
    void shoot() {
        const auto& fish = game_->activeFish();
        if (fish.empty()) return;
        engine::Node* target = fish[random_() % fish.size()]->getsprite();
        if (!target) return;
        engine::input::touchDown(target->getPosition());
        engine::input::touchUp(target->getPosition());
    }

  private:
    size_t fish_;
    std::string dir_;
    Zone zone_;
    engine::Scene* scene_ = nullptr;
    engine::Node* root_ = nullptr;
    FISHGameController* game_ = nullptr;
    std::mt19937 random_{7};
};

void BM_FishingFrameWith300Fish(benchmark::State& state) {
    Field field;
    if (!field.ready()) {
        state.SkipWithError("the fishing layouts did not load");
        return;
    }
    auto* director = engine::Director::getInstance();
    int frame = 0;
    size_t fishSeen = 0;
    for (auto _ : state) {
        if (++frame % kShotEvery == 0) field.shoot();
        director->mainLoop(kFrame);
        state.PauseTiming();
        fishSeen += field.fishCount();
        field.topUp();
        state.ResumeTiming();
    }
    state.counters["fish"] = benchmark::Counter(static_cast<double>(fishSeen) / frame);
}
BENCHMARK(BM_FishingFrameWith300Fish)->Unit(benchmark::kMicrosecond);

// A frame with a shot in it, and the catches its nets make: every shot and every catch changes
// the session's coins in the settings. Wall time and CPU time of the game thread are reported;
// the frame never waits for the disk, so its wall time stays within 10 % of its CPU time.
void BM_FishingFrameWithShotsAndCatches(benchmark::State& state) {
    Field field;
    if (!field.ready()) {
        state.SkipWithError("the fishing layouts did not load");
        return;
    }
    auto* director = engine::Director::getInstance();
    auto* settings = engine::UserDefault::getInstance();
    int64_t frames = 0, changes = 0;
    for (auto _ : state) {
        const int64_t before = settings->getInt64ForKey("defen", 0);
        field.shoot();
        director->mainLoop(kFrame);
        state.PauseTiming();
        ++frames;
        if (settings->getInt64ForKey("defen", 0) != before) ++changes;
        field.topUp();
        state.ResumeTiming();
    }
    state.counters["changed"] =
        benchmark::Counter(static_cast<double>(changes) / std::max<int64_t>(frames, 1));
}
BENCHMARK(BM_FishingFrameWithShotsAndCatches)->Unit(benchmark::kMicrosecond);

// Frames of fields of 75 to 1,200 fish on their paths, without shots and with a shot every fourth
// frame: what grows with the field. "per_fish" is a frame's cost divided by the fish on the field.
void BM_FishingFrameOfFish(benchmark::State& state) {
    Field field(static_cast<size_t>(state.range(0)));
    if (!field.ready()) {
        state.SkipWithError("the fishing layouts did not load");
        return;
    }
    const long shotEvery = state.range(1);
    auto* director = engine::Director::getInstance();
    long frame = 0;
    double fishSeen = 0;
    for (auto _ : state) {
        if (shotEvery > 0 && ++frame % shotEvery == 0) field.shoot();
        director->mainLoop(kFrame);
        state.PauseTiming();
        fishSeen += static_cast<double>(field.fishCount());
        field.topUp();
        state.ResumeTiming();
    }
    const double fish = fishSeen / static_cast<double>(state.iterations());
    state.counters["fish"] = benchmark::Counter(fish);
    state.counters["per_fish"] =
        benchmark::Counter(fish, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FishingFrameOfFish)
    ->ArgNames({"fish", "shotEvery"})
    ->ArgsProduct({{75, 150, 300, 600, 1200}, {0, kShotEvery}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

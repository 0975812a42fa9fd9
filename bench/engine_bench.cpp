/*
 * Times one director frame over a scene of 100 or 1000 nodes whose timers each bump one shared
 * counter.
 */
#include <benchmark/benchmark.h>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

// One frame over a scene of many nodes with timers.
static void BM_FrameWithTimers(benchmark::State& state) {
    auto* d = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    int fired = 0;
    for (int i = 0; i < state.range(0); ++i) {
        auto* n = engine::Node::create();
        scene->addChild(n);
        n->schedule([&fired](float) { ++fired; }, 0.0f, "t");
    }
    d->runWithScene(scene);
    // One frame runs ahead of the timed loop, so work done only on the first frame is not
    // measured.
    d->mainLoop(1.0f / 60);
    for (auto _ : state) d->mainLoop(1.0f / 60);
    benchmark::DoNotOptimize(fired);
    d->reset();
}
BENCHMARK(BM_FrameWithTimers)->Arg(100)->Arg(1000);

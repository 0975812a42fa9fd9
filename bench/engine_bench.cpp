#include <benchmark/benchmark.h>

#include <vector>

#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"

namespace {

// One frame over a scene of many nodes with timers.
void BM_FrameWithTimers(benchmark::State& state) {
    auto* d = engine::Director::getInstance();
    auto* scene = engine::Scene::create();
    int fired = 0;
    for (int i = 0; i < state.range(0); ++i) {
        auto* n = engine::Node::create();
        scene->addChild(n);
        n->schedule([&fired](float) { ++fired; }, 0.0f, "t");
    }
    d->runWithScene(scene);
    d->mainLoop(1.0f / 60);
    for (auto _ : state) d->mainLoop(1.0f / 60);
    benchmark::DoNotOptimize(fired);
    d->reset();
}
BENCHMARK(BM_FrameWithTimers)->Arg(100)->Arg(1000);

// What a node of a busy scene holds: a running action, a per-frame update, a timer and a touch
// listener.
void occupy(engine::Node* n) {
    n->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 90.0f)));
    n->scheduleUpdate();
    n->schedule([](float) {}, 0.5f, "tick");
    auto* l = engine::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](engine::Touch*, engine::Event*) { return false; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
}

// A running scene of `count` such nodes, taken down at the end.
class Crowd {
  public:
    explicit Crowd(long count) {
        auto* d = engine::Director::getInstance();
        auto* scene = engine::Scene::create();
        for (long i = 0; i < count; ++i) {
            auto* n = engine::Node::create();
            scene->addChild(n);
            occupy(n);
        }
        d->runWithScene(scene);
        d->mainLoop(1.0f / 60);
    }
    ~Crowd() { engine::Director::getInstance()->reset(); }
};

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {250, 500, 1000, 2000, 4000}) b->Arg(n);
}

// Running one action on a node and stopping it again, with `range` other nodes running theirs.
void BM_RunAndStopActionAmongOthers(benchmark::State& state) {
    Crowd crowd(state.range(0));
    engine::RefPtr<engine::Node> node(engine::Node::create());
    engine::RefPtr<engine::Action> action(engine::MoveBy::create(1.0f, engine::Vec2(10, 10)));
    for (auto _ : state) {
        node->runAction(action.get());
        node->stopAction(action.get());
    }
    benchmark::DoNotOptimize(node.get());
}
BENCHMARK(BM_RunAndStopActionAmongOthers)->Apply(sizes)->Unit(benchmark::kMicrosecond);

// Destroying one node that holds an action, an update, a timer and a listener, with `range`
// others live that hold the same. Timed in batches; "per_node" is the time of one destruction.
void BM_DestroyNodeAmongOthers(benchmark::State& state) {
    constexpr int kBatch = 64;
    Crowd crowd(state.range(0));
    std::vector<engine::Node*> batch;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i) {
            auto* n = engine::Node::create();
            n->retain();
            occupy(n);
            batch.push_back(n);
        }
        engine::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
        for (engine::Node* n : batch) n->release();
        batch.clear();
    }
    state.counters["per_node"] = benchmark::Counter(
        kBatch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DestroyNodeAmongOthers)->Apply(sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

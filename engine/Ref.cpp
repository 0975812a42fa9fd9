/*
 * Counts references to objects and defers some releases through a pool. An object starts with a
 * count of one, which autorelease leaves to the pool; clear then drops it, so whoever needs the
 * object beyond that must retain it first.
 */
#include "engine/Ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace engine {

namespace {
std::atomic<long> g_live{0};
}

Ref::Ref() {
    ++g_live;
}
Ref::~Ref() {
    if (alive_) alive_->store(false);
    --g_live;
}

long Ref::liveObjects() {
    return g_live.load();
}

void Ref::retain() {
    assert(refCount_ > 0);
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0);
    if (--refCount_ == 0) {
        // Cleared before delete, so that a WeakRef already reads null while derived destructors
        // run; ~Ref comes after them.
        if (alive_) alive_->store(false);
        delete this;
    }
}

std::shared_ptr<const std::atomic<bool>> Ref::getAliveFlag() const {
    if (!alive_) alive_ = std::make_shared<std::atomic<bool>>(true);
    return alive_;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(Ref* obj) {
    objects_.push_back(obj);
}

void AutoreleasePool::clear() {
    // Releasing may autorelease further objects; those wait for the next clear.
    std::vector<Ref*> objs;
    objs.swap(objects_);
    for (Ref* o : objs) o->release();
}

bool AutoreleasePool::contains(const Ref* obj) const {
    return std::find(objects_.begin(), objects_.end(), obj) != objects_.end();
}

}  // namespace engine

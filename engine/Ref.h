// Intrusive reference counting and the per-frame autorelease pool.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/Pool.h"

namespace engine {

class Ref : public detail::PoolAllocated {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Live object count, for leak checks in tests.
    static long liveObjects();

    // Flag that turns false when the object is deleted; made on first use (see WeakRef).
    std::shared_ptr<const std::atomic<bool>> getAliveFlag() const;

  protected:
    Ref();

  private:
    unsigned refCount_ = 1;
    mutable std::shared_ptr<std::atomic<bool>> alive_;
};

// Non-owning reference that reads null once its object has been deleted. Main thread only.
template <class T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(T* p) : p_(p), alive_(p ? p->getAliveFlag() : nullptr) {}  // NOLINT: implicit by design
    T* get() const { return alive_ && alive_->load() ? p_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

  private:
    T* p_ = nullptr;
    std::shared_ptr<const std::atomic<bool>> alive_;
};

class AutoreleasePool {
  public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* obj);
    void clear();
    bool contains(const Ref* obj) const;
    size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
};

// Owning smart pointer over Ref objects: retains on copy, releases on reset.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            if (p_) p_->release();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (p_) p_->release();
        p_ = p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

}  // namespace engine

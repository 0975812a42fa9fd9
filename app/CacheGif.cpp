/*
 * Plays a GIF as a sprite by decoding all its frames up front and switching between them as time
 * passes. init turns each decoded bitmap into a cached sprite frame and notes its duration; update
 * passes elapsed milliseconds to updateGif, which picks the frame due. Sprites of the same file
 * find each other's frames by name in the engine's caches, so the destructor removes a cached
 * frame only when nobody else holds it.
 */
#include "app/CacheGif.h"

#include <cstdio>

#include "engine/Image.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture2D;
using engine::TextureCache;

// A cached texture is returned even when the bitmap is null. Otherwise an old entry is removed
// first, so that the name ends up bound to the new image. Index -1 means no frame and gives null.
engine::Texture2D* GifBase::createTexture(Bitmap* bitmap, int index, bool useCache) {
    std::string name = getGifFrameName(index);
    auto* cache = TextureCache::getInstance();
    if (useCache) {
        if (Texture2D* t = cache->getTextureForKey(name)) return t;
    }
    if (!bitmap || !bitmap->isValid() || index == -1) return nullptr;
    engine::Image image;
    if (!image.initWithRawData(bitmap->pixels.data(), bitmap->width, bitmap->height)) return nullptr;
    cache->removeTextureForKey(name);
    return cache->addImage(&image, name);
}

// Ignores the index, so here all frames share one name; CacheGif adds the index to keep them
// apart.
std::string GifBase::getGifFrameName(int) {
    return m_gifFileName;
}

void GifBase::update(float dt) {
    // A negative step must not reach the cast below, which needs a value that fits an unsigned.
    // Fractions are cut off: 0.0167 s counts as 16 ms.
    if (dt > 1.0f || dt < 0) return;
    updateGif(static_cast<unsigned>(dt * 1000));
}

CacheGif* CacheGif::create(const char* path) {
    auto* g = new CacheGif();
    if (g->init(path)) {
        g->autorelease();
        return g;
    }
    delete g;
    return nullptr;
}

bool CacheGif::init(const char* path) {
    if (!path) return false;
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    return init(f, path);
}

// Takes over the file and closes it on each path, so the caller must not close it again.
bool CacheGif::init(FILE* file, const char* name) {
    m_gifFileName = name ? name : "";
    if (!GifUtils::isGifFile(file)) {
        if (file) fclose(file);
        return false;
    }
    GIFMovie movie;
    bool ok = movie.init(file);
    fclose(file);
    if (!ok) return false;
    for (int i = 0; i < movie.getGifCount(); ++i) {
        GifFrame f = movie.getGifFrameByIndex(i);
        if (f.bitmap && f.bitmap->isValid()) addGifSpriteFrame(f);
    }
    if (m_frames.empty()) return false;
    setSpriteFrame(m_frames.front().frame.get());
    m_index = m_frames.front().index;
    // A single frame has nothing to switch to, so it gets no updates.
    if (m_frames.size() >= 2) scheduleUpdate();
    return true;
}

std::string CacheGif::getGifFrameName(int index) {
    char buf[32];
    snprintf(buf, sizeof buf, "_%d", index);
    return m_gifFileName + buf;
}

// Looks for a sprite frame first, then for a texture, and only then uses the bitmap.
SpriteFrame* CacheGif::getGifSpriteFrame(Bitmap* bitmap, int index) {
    std::string name = getGifFrameName(index);
    auto* frames = SpriteFrameCache::getInstance();
    if (SpriteFrame* f = frames->findSpriteFrame(name)) return f;
    Texture2D* t = createTexture(bitmap, index, true);
    if (!t) return nullptr;
    SpriteFrame* f = SpriteFrame::createWithTexture(
        t, engine::Rect(0, 0, t->getContentSize().width, t->getContentSize().height));
    frames->addSpriteFrame(f, name);
    return f;
}

void CacheGif::addGifSpriteFrame(const GifFrame& frame) {
    if (frame.index == -1) return;
    // A repeated index is dropped here, so its duration is not counted twice in m_duration.
    for (auto& e : m_frames)
        if (e.index == frame.index) return;
    SpriteFrame* sf = getGifSpriteFrame(frame.bitmap, frame.index);
    if (!sf) return;
    GifSprieFrame e;
    e.duration = frame.duration;
    e.index = frame.index;
    e.frame = sf;
    m_frames.push_back(e);
    m_duration += frame.duration;
}

void CacheGif::updateGif(unsigned ms) {
    m_elapsed += ms;
    // With frames of 100 and 200 ms, 100 still shows the first, 150 and 300 the second, and 310
    // wraps to 10 and shows the first again.
    if (m_elapsed > m_duration) m_elapsed -= m_duration;
    unsigned sum = 0;
    for (auto& e : m_frames) {
        sum += e.duration;
        if (sum >= m_elapsed) {
            if (e.index != m_index) setSpriteFrame(e.frame.get());
            m_index = e.index;
            return;
        }
    }
}

CacheGif::~CacheGif() {
    frame_.reset();  // the displayed frame is not a holder
    auto* frames = SpriteFrameCache::getInstance();
    for (auto& e : m_frames) {
        SpriteFrame* sf = e.frame.get();
        unsigned refs = sf->getReferenceCount();
        bool cachedHere = frames->findSpriteFrame(getGifFrameName(e.index)) == sf;
        // One reference is this sprite's own and a second may be the cache's; more than that means
        // another holder still needs the frame.
        if (refs == 1 || (refs == 2 && cachedHere)) {
            // Keeps the texture alive while the frame is released and both cache entries are
            // removed.
            engine::RefPtr<Texture2D> tex = sf->getTexture();
            e.frame.reset();
            if (tex) {
                frames->removeSpriteFramesFromTexture(tex.get());
                TextureCache::getInstance()->removeTexture(tex.get());
            }
        }
    }
    m_frames.clear();
}

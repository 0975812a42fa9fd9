/*
 * Makes textures and keeps one per key, so that an image is loaded once. Files are keyed by their
 * full path and images from memory by the caller's key, in one shared map. The cache holds a
 * reference to each texture; removing an entry releases only that one, so a texture in use
 * elsewhere lives on outside the cache.
 */
#include "engine/Texture2D.h"

#include <cstdio>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/MissingResource.h"

namespace engine {

namespace {
// Copied into each texture at creation; a later change leaves existing textures as they are.
Texture2D::PixelFormat g_defaultFormat = Texture2D::PixelFormat::RGBA8888;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) {
    g_defaultFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() {
    return g_defaultFormat;
}

Texture2D* Texture2D::create(int pixelsWide, int pixelsHigh) {
    auto* t = new Texture2D();
    t->format_ = g_defaultFormat;
    t->width_ = pixelsWide > 0 ? pixelsWide : 0;
    t->height_ = pixelsHigh > 0 ? pixelsHigh : 0;
    t->autorelease();
    return t;
}

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();  // lives for the whole process
    return cache;
}

// An exact key wins over a path, so images from memory are found without a file search. When no
// file is found either, the text comes back unchanged and the lookup simply misses.
std::string TextureCache::keyFor(const std::string& keyOrPath) const {
    if (textures_.count(keyOrPath)) return keyOrPath;
    std::string full = FileUtils::getInstance()->fullPathForFilename(keyOrPath);
    return full.empty() ? keyOrPath : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        reportMissingResource("image", path);
        return nullptr;
    }
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second.get();
    // Decoded only to check the file and learn its size; the pixels go when this local ends.
    Image image;
    if (!image.initWithImageFile(full)) return nullptr;
    Texture2D* t = Texture2D::create(image.getWidth(), image.getHeight());
    t->setPath(full);
    textures_[full] = t;
    return t;
}

Texture2D* TextureCache::addImage(const Image* image, const std::string& key) {
    if (key.empty()) return nullptr;
    // Checked before the image, so a null image is fine for a key that exists.
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.get();
    if (!image || image->isEmpty()) return nullptr;
    Texture2D* t = Texture2D::create(image->getWidth(), image->getHeight());
    t->setPath(key);
    // A separate copy, so the caller's image may change or go.
    t->setImage(std::make_shared<Image>(*image));
    textures_[key] = t;
    return t;
}

Texture2D* TextureCache::getTextureForKey(const std::string& keyOrPath) const {
    auto it = textures_.find(keyFor(keyOrPath));
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        // Each texture is stored under one key, so the first match is the only one.
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& keyOrPath) {
    textures_.erase(keyFor(keyOrPath));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference.
        if (it->second->getReferenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string out;
    long bytes = 0;
    char line[1024];
    for (const auto& [key, t] : textures_) {
        // Counts 4 bytes a pixel whatever the format: 256 by 256 gives 262144 bytes, shown as 256
        // KB.
        long size = static_cast<long>(t->getPixelsWide()) * t->getPixelsHigh() * 4;
        bytes += size;
        std::snprintf(line, sizeof line, "\"%s\" rc=%u id=%p %d x %d @ 32 bpp => %ld KB\n", key.c_str(),
                      t->getReferenceCount(), static_cast<const void*>(t.get()), t->getPixelsWide(),
                      t->getPixelsHigh(), size / 1024);
        out += line;
    }
    std::snprintf(line, sizeof line, "TextureCache dumpDebugInfo: %zu textures, for %ld KB (%.2f MB)",
                  textures_.size(), bytes / 1024, bytes / (1024.0 * 1024.0));
    out += line;
    return out;
}

}  // namespace engine

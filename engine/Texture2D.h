// Textures (an image's pixel size; no GPU here) and the cache that loads them by path or key.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Image;

class Texture2D : public Ref {
  public:
    // How a texture keeps its pixels; images with alpha are made in the default format.
    enum class PixelFormat { RGBA8888, RGB888, RGB565, RGBA4444, RGB5A1, A8, I8, AI88 };
    // Process-wide; RGBA8888 (8 bits per channel) unless set.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // In the default format of the moment.
    static Texture2D* create(int pixelsWide, int pixelsHigh);
    PixelFormat getPixelFormat() const { return format_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // In points (one point per pixel).
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // The cache key: the full path for files.
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& p) { path_ = p; }
    bool hasPremultipliedAlpha() const { return false; }
    void setAntiAliasTexParameters() { antiAlias_ = true; }
    void setAliasTexParameters() { antiAlias_ = false; }
    bool isAntiAlias() const { return antiAlias_; }

    // The pixels of a texture made from memory; a file's texture has none and is read again from
    // its path when it is first drawn.
    void setImage(std::shared_ptr<const Image> image) {
        image_ = std::move(image);
        drawCache_.reset();
    }
    const std::shared_ptr<const Image>& getImage() const { return image_; }
    // What the renderer keeps to draw the texture, made when it is first drawn.
    struct DrawCache {
        virtual ~DrawCache() = default;
    };
    DrawCache* getDrawCache() const { return drawCache_.get(); }
    void setDrawCache(std::shared_ptr<DrawCache> c) const { drawCache_ = std::move(c); }

  private:
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    std::string path_;
    bool antiAlias_ = true;
    PixelFormat format_ = PixelFormat::RGBA8888;
    std::shared_ptr<const Image> image_;
    mutable std::shared_ptr<DrawCache> drawCache_;
};

class TextureCache {
  public:
    static TextureCache* getInstance();

    // Loads (once) and decodes the image file; null when it is missing or not an image.
    Texture2D* addImage(const std::string& path);
    // A texture from a decoded image under a key; an existing key keeps its texture.
    Texture2D* addImage(const Image* image, const std::string& key);
    // The texture of a key or path, or null.
    Texture2D* getTextureForKey(const std::string& keyOrPath) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& keyOrPath);
    // Drops textures nothing else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }
    // One line per texture and a total.
    std::string getCachedTextureInfo() const;

  private:
    TextureCache() = default;
    std::string keyFor(const std::string& keyOrPath) const;
    std::map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace engine

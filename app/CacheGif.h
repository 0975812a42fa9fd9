// Self-animating GIF sprites. Frames are decoded once and kept as textures and sprite frames in the
// engine's caches under "<file>_<index>", shared by every sprite of the same file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/GifMovie.h"
#include "engine/Sprite.h"

class GifBase : public engine::Sprite {
  public:
    virtual void updateGif(unsigned milliseconds) = 0;
    virtual engine::Texture2D* createTexture(Bitmap* bitmap, int index, bool useCache);
    virtual std::string getGifFrameName(int index);
    // Steps longer than a second are ignored.
    void update(float dt) override;

  protected:
    std::string m_gifFileName;
};

struct GifSprieFrame {
    unsigned duration = 0;
    int index = -1;
    engine::RefPtr<engine::SpriteFrame> frame;
};

class CacheGif : public GifBase {
  public:
    // Null when the file cannot be opened, is not a GIF or yields no frame.
    static CacheGif* create(const char* path);
    ~CacheGif() override;

    using GifBase::init;
    virtual bool init(const char* path);
    virtual bool init(FILE* file, const char* name);
    virtual engine::SpriteFrame* getGifSpriteFrame(Bitmap* bitmap, int index);

    void updateGif(unsigned milliseconds) override;
    std::string getGifFrameName(int index) override;

    unsigned getTotalDuration() const { return m_duration; }
    int getDisplayedIndex() const { return m_index; }
    const std::vector<GifSprieFrame>& getFrames() const { return m_frames; }

  private:
    CacheGif() = default;
    void addGifSpriteFrame(const GifFrame& frame);
    unsigned m_duration = 0;
    unsigned m_elapsed = 0;
    int m_index = -1;
    std::vector<GifSprieFrame> m_frames;
};

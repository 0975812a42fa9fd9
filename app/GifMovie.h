// GIF decoding and frame composition (disposal methods and transparency) into RGBA bitmaps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct GifFileType;

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA, 8 bits per channel
    bool isValid() const { return width > 0 && height > 0 && pixels.size() == size_t(width) * height * 4; }
    void allocate(int w, int h);
    void fill(uint32_t rgba);
    uint32_t at(int x, int y) const;
};

struct GifFrame {
    Bitmap* bitmap = nullptr;
    unsigned duration = 0;  // ms
    int index = -1;
};

class GifUtils {
  public:
    // "GIF87a", "GIF89a" or "GIFVER" at the start; the file position is kept.
    static bool isGifFile(FILE* file);
};

class GIFMovie {
  public:
    static constexpr int kMaxScreenSide = 4096;
    // Every frame becomes a canvas-sized RGBA texture: a file's frames together may hold at most
    // the pixels of one largest screen (64 MiB as RGBA), and at most kMaxFrames frames.
    static constexpr long long kMaxDecodedPixels = static_cast<long long>(kMaxScreenSide) * kMaxScreenSide;
    static constexpr int kMaxFrames = 1000;

    GIFMovie() = default;
    ~GIFMovie();
    GIFMovie(const GIFMovie&) = delete;
    GIFMovie& operator=(const GIFMovie&) = delete;

    // Reads the whole file; false when it is not a GIF, cannot be decoded or its frames exceed the
    // bounds above (checked before any image is decoded). Does not close the file.
    bool init(FILE* file);
    // From bytes in memory.
    bool initFromMemory(const uint8_t* data, size_t size);
    int getGifCount() const;
    // The composed frame i (the canvas stays owned by the movie).
    GifFrame getGifFrameByIndex(int index);
    static unsigned frameDuration(const GifFileType* gif, int index);

  private:
    using Reader = int (*)(GifFileType*, uint8_t*, int);
    static bool withinBounds(void* source, Reader reader);
    bool open(void* source, Reader reader);
    void compose(int index);
    GifFileType* gif_ = nullptr;
    Bitmap canvas_;
    Bitmap backup_;
    uint32_t eraseColor_ = 0;
    int lastComposed_ = -1;
};

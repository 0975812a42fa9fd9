// Fuzz harness for GIF files: decoded from memory, every frame composed in order and once more
// out of order (from the first frame again), as an animation and a jump back do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/GifMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GIFMovie movie;
    if (!movie.initFromMemory(data, size)) return 0;
    const int count = movie.getGifCount();
    if (count <= 0) std::abort();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = pass; i < count; i += 1 + pass) {
            GifFrame f = movie.getGifFrameByIndex(i);
            if (!f.bitmap || !f.bitmap->isValid() || f.index != i || f.duration < 50) std::abort();
            if (f.bitmap->width > GIFMovie::kMaxScreenSide || f.bitmap->height > GIFMovie::kMaxScreenSide)
                std::abort();
            // Every frame is a canvas of this size: all of them together stay within the bound.
            if (count > GIFMovie::kMaxFrames ||
                static_cast<long long>(f.bitmap->width) * f.bitmap->height * count >
                    GIFMovie::kMaxDecodedPixels)
                std::abort();
        }
    }
    if (movie.getGifFrameByIndex(count).bitmap) std::abort();
    return 0;
}

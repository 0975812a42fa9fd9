/*
 * Measures GIF decoding on a small animation that is built in memory before the timed loop starts.
 */
#include <benchmark/benchmark.h>

#include "app/GifMovie.h"
#include "tests/app/GifFixture.h"

// Decoding and composing every frame of a 6-frame 64 x 64 GIF with mixed disposals.
static void BM_DecodeSixFrameGif(benchmark::State& state) {
    std::vector<giffixture::FrameSpec> frames;
    for (int i = 0; i < 6; ++i) {
        giffixture::FrameSpec f = giffixture::full(64, 64, static_cast<uint8_t>(i % 4));
        // Every seventh pixel is overwritten: in frame 1, pixel 7 becomes (7 + 1) % 4 = 0, the
        // index that odd frames name as transparent.
        for (size_t p = 0; p < f.pixels.size(); p += 7) f.pixels[p] = static_cast<uint8_t>((p + i) % 4);
        f.disposal = i % 4;
        f.transparent = i % 2 ? 0 : -1;
        frames.push_back(f);
    }
    std::vector<uint8_t> bytes = giffixture::makeGif(64, 64, frames);
    for (auto _ : state) {
        // A fresh movie in each pass keeps the parsing inside the timing.
        GIFMovie movie;
        movie.initFromMemory(bytes.data(), bytes.size());
        for (int i = 0; i < movie.getGifCount(); ++i)
            benchmark::DoNotOptimize(movie.getGifFrameByIndex(i).bitmap);
    }
}
BENCHMARK(BM_DecodeSixFrameGif);

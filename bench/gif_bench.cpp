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

// Refusing a file over the bound of all frames together: two frames of a 4096 x 4096 screen,
// each drawn whole. The bound is checked before any image is decoded.
static void BM_RefuseFileOverTheFrameBound(benchmark::State& state) {
    static const std::vector<uint8_t> bytes = [] {
        giffixture::FrameSpec f = giffixture::full(4096, 4096, 1);
        for (size_t p = 0; p < f.pixels.size(); p += 5) f.pixels[p] = 2;
        return giffixture::makeGif(4096, 4096, {f, f});
    }();
    for (auto _ : state) {
        GIFMovie movie;
        if (movie.initFromMemory(bytes.data(), bytes.size())) state.SkipWithError("the file opened");
    }
    state.counters["file_kib"] = static_cast<double>(bytes.size()) / 1024;
}
BENCHMARK(BM_RefuseFileOverTheFrameBound)->Unit(benchmark::kMillisecond);

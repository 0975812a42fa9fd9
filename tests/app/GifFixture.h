// GIF files for tests, written with the library's encoder.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <vector>

namespace giffixture {

struct FrameSpec {
    int left, top, width, height;
    std::vector<uint8_t> pixels;  // palette indexes
    int delay = 10;               // hundredths of a second
    int disposal = 0;
    int transparent = -1;
    bool control = true;
};

// Encodes a GIF with a 4-colour global palette: 0 black, 1 red, 2 green, 3 blue; background index 3.
// With colours = 2 the palette is black and red (background 1), while pixels still take 2 bits.
inline std::vector<uint8_t> makeGif(int w, int h, const std::vector<FrameSpec>& frames, int colours = 4) {
    std::vector<uint8_t> out;
    int err = 0;
    GifFileType* g = EGifOpen(
        &out,
        [](GifFileType* f, const GifByteType* data, int len) {
            auto* v = static_cast<std::vector<uint8_t>*>(f->UserData);
            v->insert(v->end(), data, data + len);
            return len;
        },
        &err);
    GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(colours, colors);
    EGifSetGifVersion(g, true);
    EGifPutScreenDesc(g, w, h, 2, colours - 1, map);
    for (auto& f : frames) {
        if (f.control) {
            GraphicsControlBlock gcb;
            gcb.DisposalMode = f.disposal;
            gcb.UserInputFlag = false;
            gcb.DelayTime = f.delay;
            gcb.TransparentColor = f.transparent;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        EGifPutImageDesc(g, f.left, f.top, f.width, f.height, false, nullptr);
        std::vector<GifPixelType> line(f.pixels.begin(), f.pixels.end());
        for (int y = 0; y < f.height; ++y) EGifPutLine(g, line.data() + y * f.width, f.width);
    }
    EGifCloseFile(g, &err);
    GifFreeMapObject(map);
    return out;
}

inline FrameSpec full(int w, int h, uint8_t index) {
    return FrameSpec{0, 0, w, h, std::vector<uint8_t>(w * h, index)};
}

}  // namespace giffixture

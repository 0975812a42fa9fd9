#include "app/GifMovie.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

void Bitmap::allocate(int w, int h) {
    width = w;
    height = h;
    pixels.assign(size_t(w) * h * 4, 0);
}

void Bitmap::fill(uint32_t rgba) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) std::memcpy(&pixels[i], &rgba, 4);
}

uint32_t Bitmap::at(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, &pixels[(size_t(y) * width + x) * 4], 4);
    return v;
}

namespace {

uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Packed through memory, so copying the word out again gives the bytes R, G, B, A on either
    // byte order.
    uint8_t px[4] = {r, g, b, a};
    uint32_t v;
    std::memcpy(&v, px, 4);
    return v;
}

struct Control {
    bool present = false;
    bool transparent = false;
    int transparentIndex = -1;
    int disposal = 0;
    int length = 0;
    int delay = 0;
};

Control controlOf(const SavedImage& img) {
    Control c;
    for (int i = 0; i < img.ExtensionBlockCount; ++i) {
        const ExtensionBlock& e = img.ExtensionBlocks[i];
        if (e.Function != GRAPHICS_EXT_FUNC_CODE) continue;
        c.present = true;
        c.length = e.ByteCount;
        // A packed byte of 9 (binary 1001) means transparent with disposal 2; delay bytes 44 and 1
        // give 44 + 256 = 300 hundredths of a second. A shorter block leaves the defaults.
        if (e.ByteCount >= 4) {
            uint8_t packed = e.Bytes[0];
            c.transparent = packed & 1;
            c.disposal = (packed >> 2) & 7;
            c.delay = e.Bytes[1] | (e.Bytes[2] << 8);
            c.transparentIndex = c.transparent ? e.Bytes[3] : -1;
        }
        break;
    }
    return c;
}

struct Memory {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int readFile(GifFileType* gif, uint8_t* buf, int len) {
    return static_cast<int>(fread(buf, 1, len, static_cast<FILE*>(gif->UserData)));
}

int readMemory(GifFileType* gif, uint8_t* buf, int len) {
    auto* m = static_cast<Memory*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(len), m->size - m->pos);
    std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return static_cast<int>(n);
}

struct Rect {
    int x0, y0, x1, y1;  // clipped, x1/y1 exclusive
};

Rect clipped(const GifImageDesc& d, int w, int h) {
    Rect r{std::max(0, d.Left), std::max(0, d.Top), std::min(w, d.Left + d.Width),
           std::min(h, d.Top + d.Height)};
    // A frame wholly off the screen would give a reversed range: on a width of 100, Left 120 gives
    // x0 120 and x1 100, raised here to 120 so that the range is empty.
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    return r;
}

}  // namespace

bool GifUtils::isGifFile(FILE* file) {
    if (!file) return false;
    long pos = ftell(file);
    char sig[6];
    size_t n = fread(sig, 1, 6, file);
    fseek(file, pos, SEEK_SET);
    if (n != 6) return false;
    return std::memcmp(sig, "GIF87a", 6) == 0 || std::memcmp(sig, "GIF89a", 6) == 0 ||
           std::memcmp(sig, "GIFVER", 6) == 0;
}

GIFMovie::~GIFMovie() {
    if (gif_) {
        int err = 0;
        DGifCloseFile(gif_, &err);
    }
}

namespace {

// The image just described, when it fits its screen: its pixels, row by row (interlaced images
// in their four passes).
bool readImage(GifFileType* gif) {
    SavedImage& img = gif->SavedImages[gif->ImageCount - 1];
    const GifImageDesc& d = img.ImageDesc;
    if (d.Width <= 0 || d.Height <= 0 || d.Width > gif->SWidth || d.Height > gif->SHeight) return false;
    // Taken from malloc because giflib frees RasterBits itself when the file is closed, also after
    // a failure below.
    img.RasterBits = static_cast<GifByteType*>(malloc(size_t(d.Width) * d.Height));
    if (!img.RasterBits) return false;
    static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int step = d.Interlace ? kStep[pass] : 1;
        // An interlaced image of height 10 gets rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9,
        // each stored at its final place.
        for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += step)
            if (DGifGetLine(gif, img.RasterBits + size_t(y) * d.Width, d.Width) != GIF_OK) return false;
    }
    // Extensions read since the last image belong to this one.
    img.ExtensionBlocks = gif->ExtensionBlocks;
    img.ExtensionBlockCount = gif->ExtensionBlockCount;
    // Ownership has moved to the image; left set, the list would be freed twice and shared with
    // the next image.
    gif->ExtensionBlocks = nullptr;
    gif->ExtensionBlockCount = 0;
    return true;
}

bool readExtension(GifFileType* gif) {
    int function = 0;
    GifByteType* data = nullptr;
    if (DGifGetExtension(gif, &function, &data) != GIF_OK) return false;
    for (bool first = true; data; first = false) {
        // data[0] is the block's length and its bytes follow. Later blocks are marked as
        // continuations, so controlOf meets the graphics control code only on a first block.
        if (GifAddExtensionBlock(&gif->ExtensionBlockCount, &gif->ExtensionBlocks,
                                 first ? function : CONTINUE_EXT_FUNC_CODE, data[0], &data[1]) != GIF_OK)
            return false;
        if (DGifGetExtensionNext(gif, &data) != GIF_OK) return false;
    }
    return true;
}

struct Bounds {
    int side;
    long long pixels;
    int frames;
};

bool screenFits(const GifFileType* gif, const Bounds& b) {
    return gif->SWidth > 0 && gif->SHeight > 0 && gif->SWidth <= b.side && gif->SHeight <= b.side;
}

// True while n frames, each a canvas of the screen's size, stay within the bounds.
bool framesFit(const GifFileType* gif, int n, const Bounds& b) {
    return n <= b.frames && static_cast<long long>(gif->SWidth) * gif->SHeight * n <= b.pixels;
}

// Walks the records without decoding any image (the compressed data is skipped): false when the
// frames together exceed the bounds.
bool scanRecords(GifFileType* gif, const Bounds& b) {
    if (!screenFits(gif, b)) return false;
    for (int frames = 0;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) return true;
        GifByteType* block = nullptr;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (!framesFit(gif, ++frames, b)) return false;
            int codeSize = 0;
            if (DGifGetImageDesc(gif) != GIF_OK || DGifGetCode(gif, &codeSize, &block) != GIF_OK)
                return false;
            while (block)
                if (DGifGetCodeNext(gif, &block) != GIF_OK) return false;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int function = 0;
            if (DGifGetExtension(gif, &function, &block) != GIF_OK) return false;
            while (block)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
        }
    }
}

// Reads the records one by one; sizes are checked before anything of that size is allocated.
bool readRecords(GifFileType* gif, const Bounds& b) {
    if (!screenFits(gif, b)) return false;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) return gif->ImageCount > 0;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK || !framesFit(gif, gif->ImageCount, b) || !readImage(gif))
                return false;
        } else if (type == EXTENSION_RECORD_TYPE) {
            if (!readExtension(gif)) return false;
        }
    }
}

const Bounds kBounds{GIFMovie::kMaxScreenSide, GIFMovie::kMaxDecodedPixels, GIFMovie::kMaxFrames};

}  // namespace

bool GIFMovie::withinBounds(void* source, Reader reader) {
    int err = 0;
    GifFileType* gif = DGifOpen(source, reader, &err);
    if (!gif) return false;
    bool ok = scanRecords(gif, kBounds);
    DGifCloseFile(gif, &err);
    return ok;
}

bool GIFMovie::open(void* source, Reader reader) {
    int err = 0;
    gif_ = DGifOpen(source, reader, &err);
    if (!gif_) return false;
    bool ok = readRecords(gif_, kBounds);
    gif_->UserData = nullptr;
    if (!ok) {
        DGifCloseFile(gif_, &err);
        gif_ = nullptr;
    }
    return ok;
}

bool GIFMovie::init(FILE* file) {
    if (!GifUtils::isGifFile(file)) return false;
    // The file is read twice: once to check the bounds, once to decode.
    const long start = ftell(file);
    if (start < 0 || !withinBounds(file, readFile) || fseek(file, start, SEEK_SET) != 0) return false;
    return open(file, readFile);
}

bool GIFMovie::initFromMemory(const uint8_t* data, size_t size) {
    if (size < 6) return false;
    Memory scan{data, size, 0};
    if (!withinBounds(&scan, readMemory)) return false;
    Memory m{data, size, 0};
    return open(&m, readMemory);
}

int GIFMovie::getGifCount() const {
    return gif_ ? gif_->ImageCount : 0;
}

unsigned GIFMovie::frameDuration(const GifFileType* gif, int index) {
    if (!gif || index < 0 || index >= gif->ImageCount) return 0;
    Control c = controlOf(gif->SavedImages[index]);
    // Without usable control data a frame lasts 50 ms, which is also the minimum: a delay of 3
    // gives 30, raised to 50, and 12 gives 120.
    if (!c.present || c.length < 4) return 50;
    return std::max(50u, static_cast<unsigned>(c.delay) * 10u);
}

GifFrame GIFMovie::getGifFrameByIndex(int index) {
    GifFrame f;
    if (!gif_ || index < 0 || index >= gif_->ImageCount) return f;
    f.duration = frameDuration(gif_, index);
    compose(index);
    // This is the shared canvas and not a copy, so a request for another frame overwrites it.
    f.bitmap = &canvas_;
    f.index = index;
    return f;
}

void GIFMovie::compose(int index) {
    if (index == lastComposed_ && canvas_.isValid()) return;
    const int w = gif_->SWidth, h = gif_->SHeight;
    int start = 0;
    // After frame 4, a request for 6 paints 5 and 6 on top; a request for 2 starts from a blank
    // canvas and paints 0, 1 and 2, since earlier pictures are not kept.
    if (canvas_.isValid() && index > lastComposed_) {
        start = lastComposed_ + 1;
    } else {
        canvas_.allocate(w, h);
        backup_.allocate(w, h);
    }
    const ColorMapObject* global = gif_->SColorMap;
    uint32_t background = 0;
    if (global && gif_->SBackGroundColor >= 0 && gif_->SBackGroundColor < global->ColorCount) {
        const GifColorType& c = global->Colors[gif_->SBackGroundColor];
        background = rgba(c.Red, c.Green, c.Blue, 255);
    }
    for (int j = start; j <= index; ++j) {
        const SavedImage& img = gif_->SavedImages[j];
        Control ctl = controlOf(img);
        if (j == 0) {
            // Frame 0 decides this for the whole movie; it is a member because later calls may
            // start past frame 0.
            eraseColor_ = (!ctl.transparent && global) ? background : 0;
            canvas_.fill(eraseColor_);
            backup_.fill(eraseColor_);
        } else {
            const SavedImage& prev = gif_->SavedImages[j - 1];
            Control pc = controlOf(prev);
            const GifImageDesc& pd = prev.ImageDesc;
            const GifImageDesc& d = img.ImageDesc;
            bool covers = d.Left <= pd.Left && d.Top <= pd.Top && d.Left + d.Width >= pd.Left + pd.Width &&
                          d.Top + d.Height >= pd.Top + pd.Height;
            // An opaque frame that covers the previous one paints over it, so that one need not be
            // cleared first.
            if (ctl.transparent || !covers) {
                if (pc.disposal == 2) {
                    Rect r = clipped(pd, w, h);
                    for (int y = r.y0; y < r.y1; ++y)
                        for (int x = r.x0; x < r.x1; ++x)
                            std::memcpy(&canvas_.pixels[(size_t(y) * w + x) * 4], &eraseColor_, 4);
                } else if (pc.disposal == 3) {
                    // Swapping saves a copy. What lands in the backup is not restored later,
                    // because a frame with disposal 3 refills it first.
                    std::swap(canvas_.pixels, backup_.pixels);
                }
            }
        }
        // Taken before this frame is painted, since the restore must bring back the picture
        // without it.
        if (ctl.disposal == 3) backup_.pixels = canvas_.pixels;
        // A frame on the way with disposal 2 or 3 would be cleared before the requested one shows,
        // so it is not painted; the next turn still handles its disposal.
        if (j < index && ctl.disposal >= 2) continue;

        const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : global;
        if (!map || map->ColorCount != (1 << map->BitsPerPixel) || !img.RasterBits) continue;
        const GifImageDesc& d = img.ImageDesc;
        Rect r = clipped(d, w, h);
        for (int y = r.y0; y < r.y1; ++y) {
            const GifByteType* row = img.RasterBits + size_t(y - d.Top) * d.Width;
            for (int x = r.x0; x < r.x1; ++x) {
                int idx = row[x - d.Left];
                // A transparent pixel leaves what lies beneath; without transparency the index is
                // -1, which matches nothing. Indexes beyond the colour table are skipped too.
                if (idx == ctl.transparentIndex || idx >= map->ColorCount) continue;
                const GifColorType& c = map->Colors[idx];
                uint32_t v = rgba(c.Red, c.Green, c.Blue, 255);
                std::memcpy(&canvas_.pixels[(size_t(y) * w + x) * 4], &v, 4);
            }
        }
    }
    lastComposed_ = index;
}

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GifMovie.h"
#include "tests/app/GifFixture.h"

using giffixture::FrameSpec;
using giffixture::full;
using giffixture::makeGif;

namespace {

// Packs the bytes in memory order R, G, B, A, so the comparison with bitmap pixels doesn't depend
// on the machine's byte order. On a little-endian machine px(0, 255, 0, 255) is 0xFF00FF00.
uint32_t px(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t p[4] = {r, g, b, a};
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
const uint32_t RED = px(255, 0, 0, 255), GREEN = px(0, 255, 0, 255), BLUE = px(0, 0, 255, 255), CLEAR = 0;

// A file that can't be opened gives an empty vector rather than an error, so callers must check
// for that before using the bytes.
std::vector<uint8_t> fixtureBytes(const std::string& name) {
    std::ifstream in(std::string(GH_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(GifMovieTest, DurationsHaveAFloorOf50ms) {
    FrameSpec a = full(2, 2, 1), b = full(2, 2, 2), c = full(2, 2, 1);
    // GIF delays count hundredths of a second: 2 is 20 ms and is raised to 50, while 10 is 100 ms
    // and stays. Frame c carries no delay and gets the floor as well.
    a.delay = 2;
    b.delay = 10;
    c.control = false;
    auto bytes = makeGif(2, 2, {a, b, c});
    GIFMovie m;
    ASSERT_TRUE(m.initFromMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(m.getGifCount(), 3);
    EXPECT_EQ(m.getGifFrameByIndex(0).duration, 50u);
    EXPECT_EQ(m.getGifFrameByIndex(1).duration, 100u);
    EXPECT_EQ(m.getGifFrameByIndex(2).duration, 50u);
}

TEST(GifMovieTest, BackgroundDisposalAndTransparency) {
    // frame 0: whole canvas red; frame 1: green 1x1 at (1,1), disposed to background;
    // frame 2: transparent everywhere but (0,0) blue.
    FrameSpec f0 = full(3, 3, 1);
    FrameSpec f1{1, 1, 1, 1, {2}};
    // Disposal takes effect when the next frame is composed, so (1,1) is still green in frame 1
    // and changes only in frame 2.
    f1.disposal = 2;
    FrameSpec f2 = full(3, 3, 0);
    f2.transparent = 0;
    f2.pixels[0] = 3;
    auto bytes = makeGif(3, 3, {f0, f1, f2});
    GIFMovie m;
    ASSERT_TRUE(m.initFromMemory(bytes.data(), bytes.size()));
    Bitmap* b = m.getGifFrameByIndex(0).bitmap;
    EXPECT_EQ(b->at(1, 1), RED);
    b = m.getGifFrameByIndex(1).bitmap;
    EXPECT_EQ(b->at(1, 1), GREEN);
    EXPECT_EQ(b->at(0, 0), RED);
    b = m.getGifFrameByIndex(2).bitmap;
    EXPECT_EQ(b->at(1, 1), BLUE);  // frame 1's rectangle was erased with the background colour
    EXPECT_EQ(b->at(0, 0), BLUE);
    EXPECT_EQ(b->at(2, 2), RED);  // transparent pixels keep the canvas
    // going back recomposes from the start
    b = m.getGifFrameByIndex(0).bitmap;
    EXPECT_EQ(b->at(1, 1), RED);
}

TEST(GifMovieTest, RestoreToPreviousAndTransparentFirstFrame) {
    FrameSpec f0 = full(2, 1, 0);
    f0.transparent = 0;
    f0.pixels = {1, 0};  // red, transparent
    FrameSpec f1{0, 0, 2, 1, {2, 2}};
    // Disposal 3 puts the earlier canvas back. Green covers both pixels in frame 1, then red and
    // clear return before frame 2 draws blue at (1,0).
    f1.disposal = 3;
    FrameSpec f2{1, 0, 1, 1, {3}};
    f2.transparent = 0;
    auto bytes = makeGif(2, 1, {f0, f1, f2});
    GIFMovie m;
    ASSERT_TRUE(m.initFromMemory(bytes.data(), bytes.size()));
    Bitmap* b = m.getGifFrameByIndex(0).bitmap;
    EXPECT_EQ(b->at(0, 0), RED);
    EXPECT_EQ(b->at(1, 0), CLEAR);  // a transparent first frame erases with transparent black
    b = m.getGifFrameByIndex(1).bitmap;
    EXPECT_EQ(b->at(0, 0), GREEN);
    b = m.getGifFrameByIndex(2).bitmap;
    EXPECT_EQ(b->at(0, 0), RED);  // restored to the canvas before frame 1
    EXPECT_EQ(b->at(1, 0), BLUE);
}

TEST(GifMovieTest, AColourIndexOutsideTheMapStaysTransparent) {
    // a two-colour map (black, red) with pixels of 2 bits: index 3 names no colour
    FrameSpec f0{0, 0, 2, 1, {1, 3}};
    f0.transparent = 0;
    // This frame has no transparent index, so index 0 paints opaque black, while index 3, beyond
    // the two colours, still paints nothing.
    FrameSpec f1{0, 0, 2, 1, {3, 0}};
    auto bytes = makeGif(2, 1, {f0, f1}, 2);
    GIFMovie m;
    ASSERT_TRUE(m.initFromMemory(bytes.data(), bytes.size()));
    Bitmap* b = m.getGifFrameByIndex(0).bitmap;
    EXPECT_EQ(b->at(0, 0), RED);
    EXPECT_EQ(b->at(1, 0), CLEAR);
    b = m.getGifFrameByIndex(1).bitmap;
    EXPECT_EQ(b->at(0, 0), RED);  // the canvas shows through
    EXPECT_EQ(b->at(1, 0), px(0, 0, 0, 255));
}

TEST(GifMovieTest, FramesOutsideTheScreenAreClipped) {
    FrameSpec f0 = full(2, 2, 1);
    // A 2x2 image placed at (1,1) reaches to (2,2), so only its first pixel lies on the 2x2
    // canvas. The other three must be dropped, not written past the bitmap.
    FrameSpec f1{1, 1, 2, 2, std::vector<uint8_t>(4, 2)};
    auto bytes = makeGif(2, 2, {f0, f1});
    GIFMovie m;
    ASSERT_TRUE(m.initFromMemory(bytes.data(), bytes.size()));
    Bitmap* b = m.getGifFrameByIndex(1).bitmap;
    EXPECT_EQ(b->at(1, 1), GREEN);
    EXPECT_EQ(b->at(0, 0), RED);
}

TEST(GifMovieTest, RefusesHugeOrEmptyScreensAndNonGifs) {
    // The screen width alone causes the refusal, since the only image is 1x1.
    auto huge = makeGif(5000, 1, {full(1, 1, 1)});
    GIFMovie m1;
    EXPECT_FALSE(m1.initFromMemory(huge.data(), huge.size()));
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0};
    GIFMovie m2;
    EXPECT_FALSE(m2.initFromMemory(png.data(), png.size()));
    auto ok = makeGif(2, 2, {full(2, 2, 1)});
    // Twenty bytes keep the 6-byte signature and the 7-byte screen descriptor but no image, so
    // decoding has to fail for lack of data.
    std::vector<uint8_t> cut(ok.begin(), ok.begin() + 20);
    GIFMovie m3;
    EXPECT_FALSE(m3.initFromMemory(cut.data(), cut.size()));
}

TEST(GifMovieTest, RefusesAnImageLargerThanItsScreen) {
    // Each dimension is checked for each image: 11x1 is refused on a 10x10 screen although it has
    // few pixels and follows a frame that fits.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wider", makeGif(10, 10, {full(10, 10, 1), full(11, 1, 2)})},
        {"taller", makeGif(10, 10, {full(1, 11, 2)})},
        // A 10 x 10 screen with a 46000 x 46000 image in 35 bytes.
        {"huge", fixtureBytes("gifs/huge_image.gif")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        GIFMovie m;
        EXPECT_FALSE(m.initFromMemory(c.bytes.data(), c.bytes.size()));
        // A refused file leaves no frames behind, not even the good first one of "wider".
        EXPECT_EQ(m.getGifCount(), 0);
    }
    // Size is what counts, not position: a 10x10 image at (5,5) hangs over the edge, yet it is
    // accepted and clipped.
    auto fits = makeGif(10, 10, {full(10, 10, 1), FrameSpec{5, 5, 10, 10, std::vector<uint8_t>(100, 2)}});
    GIFMovie m;
    ASSERT_TRUE(m.initFromMemory(fits.data(), fits.size()));
    EXPECT_EQ(m.getGifCount(), 2);
    EXPECT_EQ(m.getGifFrameByIndex(1).bitmap->at(9, 9), GREEN);
}

TEST(GifMovieTest, AFileWhoseFramesTogetherExceedTheBoundIsRefusedWhole) {
    // Every frame becomes an RGBA texture of the screen's size, however small its image: the
    // frames of one file may hold the pixels of one 4096 x 4096 screen, in 1000 frames at most.
    struct Case {
        const char* name;
        int width, height, frames;
        bool opens;
    } cases[] = {
        {"one largest frame", 4096, 4096, 1, true},
        {"two largest frames", 4096, 4096, 2, false},
        {"frames up to the pixel bound", 2048, 2048, 4, true},
        {"one frame past the pixel bound", 2048, 2048, 5, false},
        {"frames up to the frame bound", 8, 8, 1000, true},
        {"one frame past the frame bound", 8, 8, 1001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = makeGif(c.width, c.height, std::vector<FrameSpec>(c.frames, full(1, 1, 1)));
        GIFMovie m;
        EXPECT_EQ(m.initFromMemory(bytes.data(), bytes.size()), c.opens);
        EXPECT_EQ(m.getGifCount(), c.opens ? c.frames : 0);
        // From a file as from memory; the file is read from where it stood.
        FILE* f = tmpfile();
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fseek(f, 0, SEEK_SET);
        GIFMovie fromFile;
        EXPECT_EQ(fromFile.init(f), c.opens);
        EXPECT_EQ(fromFile.getGifCount(), c.opens ? c.frames : 0);
        fclose(f);
    }
}

TEST(GifUtilsTest, SignatureKeepsTheFilePosition) {
    // GIFVER passes and GIF8 does not, so the version characters are not judged, but four bytes
    // are too few.
    struct Case {
        std::string head;
        bool gif;
    } cases[] = {{"GIF87a....", true},
                 {"GIF89a....", true},
                 {"GIFVER....", true},
                 {"\x89PNG\r\n\x1a\n", false},
                 {"GIF8", false}};
    for (auto& c : cases) {
        FILE* f = tmpfile();
        fwrite(c.head.data(), 1, c.head.size(), f);
        // C requires a seek between writing to a stream and reading from it. The check then starts
        // at position 0 and must leave the file there.
        fseek(f, 1, SEEK_SET);
        fseek(f, 0, SEEK_SET);
        EXPECT_EQ(GifUtils::isGifFile(f), c.gif) << c.head;
        EXPECT_EQ(ftell(f), 0);
        fclose(f);
    }
    EXPECT_FALSE(GifUtils::isGifFile(nullptr));
}

/*
 * Holds one picture as tightly packed 8-bit RGBA, taken from encoded bytes, a file or raw pixels,
 * and writes it out as PNG or JPEG. File loading resolves the path and passes the bytes to the
 * memory decoder. The decoder and the raw variant clear the old picture before they check their
 * input.
 */
#include "engine/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "engine/FileUtils.h"

namespace engine {

namespace {
// Refuses images whose decoded size would be absurd (hostile headers).
constexpr long kMaxPixels = 64L * 1024 * 1024;

bool endsWithNoCase(const std::string& s, const std::string& suffix) {
    // Keeps the backward comparison from running past the start of s.
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}
}  // namespace

bool Image::initWithImageData(const unsigned char* data, size_t length) {
    width_ = height_ = 0;
    data_.clear();
    // stb takes the length as an int.
    if (!data || length == 0 || length > static_cast<size_t>(INT_MAX)) return false;
    int w = 0, h = 0, comp = 0;
    // Reads only the header, so the size is checked before memory for the pixels is allocated.
    if (!stbi_info_from_memory(data, static_cast<int>(length), &w, &h, &comp)) return false;
    // Widened before multiplying so that the product doesn't overflow int. 8192 x 8192 is exactly
    // the limit and still passes.
    if (w <= 0 || h <= 0 || static_cast<long>(w) * h > kMaxPixels) return false;
    // The final 4 asks for RGBA whatever the source holds; comp still reports the source's channel
    // count.
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(length), &w, &h, &comp, 4);
    if (!pixels) return false;
    width_ = w;
    height_ = h;
    data_.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

bool Image::initWithImageFile(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return false;
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(full);
    return initWithImageData(bytes.data(), bytes.size());
}

bool Image::initWithRawData(const unsigned char* rgba, int width, int height) {
    width_ = height_ = 0;
    data_.clear();
    if (!rgba || width <= 0 || height <= 0 || static_cast<long>(width) * height > kMaxPixels) return false;
    width_ = width;
    height_ = height;
    data_.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    return true;
}

bool Image::saveToFile(const std::string& fullPath) const {
    if (data_.empty()) return false;
    // JPEG has no alpha, so transparency is lost here; 90 is the quality.
    if (endsWithNoCase(fullPath, ".jpg") || endsWithNoCase(fullPath, ".jpeg"))
        return stbi_write_jpg(fullPath.c_str(), width_, height_, 4, data_.data(), 90) != 0;
    return stbi_write_png(fullPath.c_str(), width_, height_, 4, data_.data(), width_ * 4) != 0;
}

}  // namespace engine

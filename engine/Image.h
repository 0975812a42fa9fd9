// Decoded images (PNG, JPEG, BMP, GIF, TGA ... through stb) and writing PNG or JPEG files.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Image {
  public:
    // Decodes to 8-bit RGBA; false (and an empty image) when the data is not an image.
    bool initWithImageData(const unsigned char* data, size_t length);
    bool initWithImageFile(const std::string& path);
    // Takes RGBA pixels of the given size.
    bool initWithRawData(const unsigned char* rgba, int width, int height);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<unsigned char>& getData() const { return data_; }
    bool isEmpty() const { return data_.empty(); }

    // PNG unless the path ends in ".jpg" or ".jpeg" (case-insensitive).
    bool saveToFile(const std::string& fullPath) const;

  private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> data_;
};

}  // namespace engine

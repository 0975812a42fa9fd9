// A fixture for layout tests: a private folder on the search path for layouts, images and sheets.
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "tests/support/TestSupport.h"

// Each test gets its own folder, set as the whole list of search paths, so bare names like "a.cce"
// resolve to what the test wrote there. The texture and sprite frame caches are emptied before and
// after each test, since they are shared. Helpers append names straight to dir_, which therefore
// has to end in a separator.
class LayoutTest : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = testsupport::makeTempDir("gh-layout-");
        engine::FileUtils::getInstance()->setSearchPaths({dir_});
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        EngineTest::TearDown();
        // The folder goes last, after the caches and the base fixture are done.
        testsupport::removeTree(dir_);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ + name, std::ios::binary) << text;
    }
    void writePng(const std::string& name, int w, int h) const {
        // Four bytes per pixel, all 255, give an opaque white image.
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
        stbi_write_png((dir_ + name).c_str(), w, h, 4, px.data(), w * 4);
    }
    void copyFixture(const std::string& name) const {
        std::ifstream in(std::string(GH_SOURCE_DIR) + "/tests/fixtures/cce/" + name, std::ios::binary);
        std::ofstream(dir_ + name, std::ios::binary) << in.rdbuf();
    }
    // The sheet of the fixtures with its 16 x 16 image.
    void addSheet() const {
        copyFixture("sheet.plist");
        writePng("sheet.png", 16, 16);
    }
    std::string dir_;
};

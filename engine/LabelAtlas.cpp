/*
 * Builds text nodes from a character atlas, given either an image with cell metrics or a plist
 * that describes both. The plist overload only resolves its configuration and then delegates to
 * the image overload, which loads the texture before any node exists, so a failed load returns
 * null without leaving a label behind. The content size is derived from the cell metrics whenever
 * the text changes.
 */
#include "engine/LabelAtlas.h"

#include "engine/FileUtils.h"
#include "engine/MissingResource.h"
#include "engine/Plist.h"

namespace engine {

LabelAtlas* LabelAtlas::create() {
    auto* l = new LabelAtlas();
    l->Node::init();
    l->autorelease();
    return l;
}

void LabelAtlas::initAtlas(const std::string& text, Texture2D* t, int w, int h, int start) {
    texture_ = t;
    itemWidth_ = w;
    itemHeight_ = h;
    startChar_ = start;
    text_.clear();
    // Must come after the cell metrics are stored, since the content size is computed from them.
    setString(text);
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
    Texture2D* t = TextureCache::getInstance()->addImage(charMapFile);
    if (!t) return nullptr;
    LabelAtlas* l = create();
    l->initAtlas(text, t, itemWidth, itemHeight, startCharMap);
    return l;
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& fntFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (full.empty()) {
        reportMissingResource("font", fntFile);
        return nullptr;
    }
    PlistValue conf = plist::parseFile(full);
    if (!conf.isDict()) return nullptr;
    std::string image = conf["textureFilename"].asString();
    // A relative image name is taken from the plist's own folder: "ui/num.plist" with "num.png"
    // gives "ui/num.png". Without a slash, npos + 1 wraps to 0 and nothing is prepended.
    if (!image.empty() && !FileUtils::isAbsolutePath(image))
        image = full.substr(0, full.rfind('/') + 1) + image;
    std::string first = conf["firstChar"].asString();
    int start = conf["firstChar"].asInt();
    // A value starting with a non-digit is the character itself, so "A" gives 65; the cast keeps
    // bytes above 127 positive.
    if (!first.empty() && (first[0] < '0' || first[0] > '9')) start = static_cast<unsigned char>(first[0]);
    return create(text, image, conf["itemWidth"].asInt(), conf["itemHeight"].asInt(), start);
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    // Five bytes with 10 × 12 cells give 50 × 12; an empty text has zero width but keeps the cell
    // height.
    setContentSize(Size(static_cast<float>(itemWidth_) * static_cast<float>(text_.size()),
                        static_cast<float>(itemHeight_)));
}

}  // namespace engine

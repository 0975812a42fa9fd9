/*
 * Builds frames, each a texture rectangle with its trimming data, and keeps them by name for
 * sprites to look up. Loading a sheet resolves its full path, parses the plist, gets the texture
 * through the texture cache and hands the results to addFrames. Three containers must agree: the
 * frames by name, the names each sheet brought, and the set of loaded sheets. Removing single
 * frames therefore ends with a pass that forgets incomplete sheets, so that a later load reads
 * them again.
 */
#include "engine/SpriteFrame.h"

#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MissingResource.h"
#include "engine/Plist.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance()->addImage(textureFile);
    if (!t) return nullptr;
    return createWithTexture(t, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

// ---------------------------------------------------------------- cache

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();  // lives for the whole process
    return cache;
}

namespace {
// Keeps the trailing slash, so that a file name can be appended: "/res/ui/a.plist" gives
// "/res/ui/". A path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}
}  // namespace

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: can't find %s", plist.c_str());
        reportMissingResource("sheet", plist);
        return;
    }
    // The full path is the key, so two spellings that resolve to the same file load once.
    if (loadedFiles_.count(full)) return;
    PlistValue doc = plist::parseFile(full);
    if (!doc.isDict()) {
        log("SpriteFrameCache: %s is not a sprite sheet", plist.c_str());
        return;
    }
    std::string textureFile = doc["metadata"]["textureFileName"].asString();
    if (textureFile.empty()) textureFile = doc["metadata"]["realTextureFileName"].asString();
    if (!textureFile.empty()) {
        // A relative texture name is taken from the sheet's own folder: "b.png" in
        // "/res/ui/a.plist" becomes "/res/ui/b.png".
        if (!FileUtils::isAbsolutePath(textureFile)) textureFile = directoryOf(full) + textureFile;
    } else {
        // No name in the metadata: "/res/ui/a.plist" leads to "/res/ui/a.png".
        textureFile = full;
        size_t dot = textureFile.rfind('.');
        if (dot != std::string::npos) textureFile.erase(dot);
        textureFile += ".png";
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        log("SpriteFrameCache: can't load the texture %s of %s", textureFile.c_str(), plist.c_str());
        return;
    }
    addFrames(full, doc, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    // The texture is fetched before the check for a loaded sheet, so a repeated call still puts
    // the image into the texture cache.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        log("SpriteFrameCache: can't load the texture %s of %s", textureFile.c_str(), plist.c_str());
        return;
    }
    addSpriteFramesWithFile(plist, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    // Returns without a log in these cases; isSpriteFramesWithFileLoaded tells afterwards whether
    // the sheet is there.
    if (full.empty() || !texture || loadedFiles_.count(full)) return;
    PlistValue doc = plist::parseFile(full);
    if (doc.isDict()) addFrames(full, doc, texture);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return !full.empty() && loadedFiles_.count(full) > 0;
}

void SpriteFrameCache::addFrames(const std::string& fullPlist, const PlistValue& doc, Texture2D* texture) {
    int format = doc["metadata"]["format"].asInt();
    // The reference stays valid while the loop runs, as std::map does not move its elements.
    std::vector<std::string>& names = framesOfFile_[fullPlist];
    auto add = [&](const std::string& name, SpriteFrame* f) {
        // A name already taken, by this or another sheet, now leads to the new frame.
        frames_[name] = f;
        names.push_back(name);
    };
    for (const auto& [name, d] : doc["frames"].asDict()) {
        if (!d.isDict()) continue;
        // The format number decides which keys are read: 0 has separate numbers, 3 has its own key
        // names and aliases, and the rest share the last branch, in which only 2 reads a rotation.
        if (format == 0) {
            Rect r(d["x"].asFloat(), d["y"].asFloat(), d["width"].asFloat(), d["height"].asFloat());
            Vec2 off(d["offsetX"].asFloat(), d["offsetY"].asFloat());
            Size orig(std::abs(d["originalWidth"].asFloat()), std::abs(d["originalHeight"].asFloat()));
            if (orig.width == 0 && orig.height == 0) orig = r.size;
            add(name, SpriteFrame::createWithTexture(texture, r, false, off, orig));
        } else if (format == 3) {
            Size spriteSize = plist::sizeFromString(d["spriteSize"].asString());
            Rect tr = plist::rectFromString(d["textureRect"].asString());
            // The position comes from textureRect, the size from spriteSize when its width is
            // above zero.
            Rect r(tr.origin, spriteSize.width > 0 ? spriteSize : tr.size);
            SpriteFrame* f =
                SpriteFrame::createWithTexture(texture, r, d["textureRotated"].asBool(),
                                               plist::pointFromString(d["spriteOffset"].asString()),
                                               plist::sizeFromString(d["spriteSourceSize"].asString()));
            add(name, f);
            // Aliases share one frame object, which is why removeUnusedSpriteFrames has to count
            // names.
            for (const PlistValue& alias : d["aliases"].asArray())
                if (!alias.asString().empty()) add(alias.asString(), f);
        } else {
            Rect r = plist::rectFromString(d["frame"].asString());
            Size orig = plist::sizeFromString(d["sourceSize"].asString());
            if (orig.width == 0 && orig.height == 0) orig = r.size;
            add(name, SpriteFrame::createWithTexture(texture, r, format == 2 && d["rotated"].asBool(),
                                                     plist::pointFromString(d["offset"].asString()), orig));
        }
    }
    loadedFiles_.insert(fullPlist);
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* f = findSpriteFrame(name);
    if (!f && !name.empty()) reportMissingResource("frame", name);
    return f;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

// A sheet counts as loaded only while every name it brought is present. When b is removed from a
// sheet of a, b and c, the sheet is forgotten but a and c stay usable; the next load replaces them
// with new frames.
void SpriteFrameCache::forgetFilesMissingFrames() {
    for (auto it = loadedFiles_.begin(); it != loadedFiles_.end();) {
        bool complete = true;
        for (const std::string& n : framesOfFile_[*it])
            if (!frames_.count(n)) complete = false;
        if (!complete) {
            // Here *it is the key, so this entry goes before loadedFiles_ erases the string
            // itself.
            framesOfFile_.erase(*it);
            it = loadedFiles_.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (frames_.erase(name)) forgetFilesMissingFrames();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    auto it = framesOfFile_.find(full);
    if (it == framesOfFile_.end()) return;
    for (const std::string& n : it->second) frames_.erase(n);
    framesOfFile_.erase(it);
    loadedFiles_.erase(full);
    // Another sheet may have listed some of the same names and has now lost them.
    forgetFilesMissingFrames();
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    bool removed = false;
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second->getTexture() == texture) {
            it = frames_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) forgetFilesMissingFrames();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // a frame listed under aliases is held once per name
        unsigned names = 0;
        for (const auto& [n, f] : frames_)
            if (f.get() == it->second.get()) ++names;
        // A frame under two names with a count of 2 is held by the cache alone and goes; a sprite
        // showing it makes the count 3 and it stays. Erasing the first name lowers both numbers by
        // one, so the second name is judged alike.
        if (it->second->getReferenceCount() <= names) {
            it = frames_.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) forgetFilesMissingFrames();
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    framesOfFile_.clear();
    loadedFiles_.clear();
}

}  // namespace engine

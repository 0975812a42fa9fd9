// Resources asked for and not found: the loaders report each image, sprite frame, sprite sheet,
// sound, font or data file a caller asked for by name that is not there. The call itself fails as it
// always did (null, an empty result, a negative sound id); the report is for whoever listens.
// Existence checks (FileUtils::isFileExist, SpriteFrameCache::findSpriteFrame) report nothing.
#pragma once

#include <functional>
#include <string>

namespace engine {

// kind: "image", "frame", "sheet", "sound", "font" or "file".
using MissingResourceHandler = std::function<void(const std::string& kind, const std::string& name)>;

// Replaces the handler (an empty one stops the reports) and gives back the one it replaced.
MissingResourceHandler setMissingResourceHandler(MissingResourceHandler handler);
void reportMissingResource(const std::string& kind, const std::string& name);

}  // namespace engine

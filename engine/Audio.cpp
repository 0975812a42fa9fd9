/*
 * Models playback without sound: sounds_ holds the current state and calls_ logs each request that
 * changes it or preloads. A sound stays in sounds_ until stop or stopAll removes it, even when it
 * doesn't loop, since nothing here tracks its length. Requests are logged before the id is looked
 * up, so those with an unknown id appear in the log too but change nothing.
 */
#include "engine/Audio.h"

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/MissingResource.h"

namespace engine {

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine* a = new AudioEngine();
    return a;
}

// The pointer goes into the vector, so it is valid only until a sound is added or removed.
AudioEngine::Sound* AudioEngine::find(int id) {
    for (auto& s : sounds_)
        if (s.id == id) return &s;
    return nullptr;
}

int AudioEngine::play2d(const std::string& path, bool loop, float volume) {
    // Clamped before it is stored or logged: 1.5 becomes 1 and -0.2 becomes 0.
    volume = std::min(1.0f, std::max(0.0f, volume));
    int id = -1;
    if (FileUtils::getInstance()->isFileExist(path)) {
        // Ids count up from 0, and a missing file uses none up.
        id = nextId_++;
        sounds_.push_back(Sound{id, path, loop, volume, false});
    } else {
        reportMissingResource("sound", path);
    }
    // A failed play is logged as well, with id -1.
    calls_.push_back(Call{"play", id, path, loop, volume});
    return id;
}

void AudioEngine::stop(int id) {
    calls_.push_back(Call{"stop", id, "", false, 0});
    sounds_.erase(std::remove_if(sounds_.begin(), sounds_.end(), [id](const Sound& s) { return s.id == id; }),
                  sounds_.end());
}

void AudioEngine::stopAll() {
    calls_.push_back(Call{"stopAll", -1, "", false, 0});
    sounds_.clear();
}

void AudioEngine::pause(int id) {
    calls_.push_back(Call{"pause", id, "", false, 0});
    if (Sound* s = find(id)) s->paused = true;
}

void AudioEngine::resume(int id) {
    calls_.push_back(Call{"resume", id, "", false, 0});
    if (Sound* s = find(id)) s->paused = false;
}

void AudioEngine::pauseAll() {
    calls_.push_back(Call{"pauseAll", -1, "", false, 0});
    for (auto& s : sounds_) s.paused = true;
}

void AudioEngine::resumeAll() {
    calls_.push_back(Call{"resumeAll", -1, "", false, 0});
    for (auto& s : sounds_) s.paused = false;
}

void AudioEngine::setVolume(int id, float volume) {
    volume = std::min(1.0f, std::max(0.0f, volume));
    calls_.push_back(Call{"volume", id, "", false, volume});
    if (Sound* s = find(id)) s->volume = volume;
}

float AudioEngine::getVolume(int id) const {
    for (auto& s : sounds_)
        if (s.id == id) return s.volume;
    return 0;
}

bool AudioEngine::isPlaying(int id) const {
    // A paused sound and an unknown id both give false.
    for (auto& s : sounds_)
        if (s.id == id) return !s.paused;
    return false;
}

void AudioEngine::preload(const std::string& path) {
    calls_.push_back(Call{"preload", -1, path, false, 0});
}

}  // namespace engine

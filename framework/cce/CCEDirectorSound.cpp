/*
 * Stores the effect and music volumes as percentages in the user settings, 50 by default, and
 * plays sound at that value divided by 100. An effect takes its volume when it starts, while a
 * music volume change also reaches the current track. That track is known by m_musicId, and a
 * negative id is treated as no track.
 */
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"

namespace cce {

void CCEDirector::setEffectsVolume(int volume) {
    engine::UserDefault::getInstance()->setIntegerForKey("EffectsVolume", volume);
}

int CCEDirector::getEffectsVolume() {
    return engine::UserDefault::getInstance()->getIntegerForKey("EffectsVolume", 50);
}

void CCEDirector::setMusicVolume(int volume) {
    engine::UserDefault::getInstance()->setIntegerForKey("MusicVolume", volume);
    if (m_musicId >= 0) {
        // For example, a setting of 30 becomes 0.3.
        float v = volume / 100.0f;
        engine::AudioEngine::getInstance()->setVolume(m_musicId, v);
        engine::log("setMusicVolume %d %f", m_musicId, v);
    }
    engine::log("setMusicVolume1 %d %d", m_musicId, volume);
}

int CCEDirector::getMusicVolume() {
    return engine::UserDefault::getInstance()->getIntegerForKey("MusicVolume", 50);
}

void CCEDirector::playEffect(const std::string& path, bool loop) {
    engine::AudioEngine::getInstance()->play2d(path, loop, getEffectsVolume() / 100.0f);
}

void CCEDirector::playMusic(const std::string& path, bool loop) {
    auto* audio = engine::AudioEngine::getInstance();
    // The old track is stopped first, because its id is overwritten below.
    if (m_musicId >= 0) audio->stop(m_musicId);
    float v = getMusicVolume() / 100.0f;
    m_musicId = audio->play2d(path, loop, v);
    engine::log("playMusic %s %f musicId= %d", path.c_str(), v, m_musicId);
}

void CCEDirector::stopMusic() {
    if (m_musicId >= 0) engine::AudioEngine::getInstance()->stop(m_musicId);
}

}  // namespace cce

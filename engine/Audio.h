// The audio engine: nothing sounds; every call is recorded for tests. Ids are never reused.
#pragma once

#include <string>
#include <vector>

namespace engine {

class AudioEngine {
  public:
    struct Call {
        std::string
            op;  // "play", "stop", "pause", "resume", "volume", "pauseAll", "resumeAll", "stopAll", "preload"
        int id;  // -1 when the call has none
        std::string path;  // for play and preload
        bool loop;
        float volume;
    };
    struct Sound {
        int id;
        std::string path;
        bool loop;
        float volume;
        bool paused;
    };

    static AudioEngine* getInstance();
    // Volume 0..1. A missing file gives -1 and nothing plays.
    int play2d(const std::string& path, bool loop = false, float volume = 1.0f);
    void stop(int id);
    void stopAll();
    void pause(int id);
    void resume(int id);
    void pauseAll();
    void resumeAll();
    void setVolume(int id, float volume);
    float getVolume(int id) const;
    bool isPlaying(int id) const;
    void preload(const std::string& path);

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    const std::vector<Sound>& playing() const { return sounds_; }

  private:
    AudioEngine() = default;
    Sound* find(int id);
    std::vector<Call> calls_;
    std::vector<Sound> sounds_;
    int nextId_ = 0;
};

}  // namespace engine

// The framework's process-wide service object: scenes by layout path with named transitions,
// dialogs, string tables, music and effects, and (in their own files) JSON over HTTP, downloads
// and JSON WebSocket connections.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace cce {

class CCEReader;

class CCEDirector : public engine::Ref {
  public:
    static CCEDirector* getInstance();

    // ---- layouts (CCEDirectorLoad.cpp)
    // Reads the layout with a new reader, hangs the user data on a node root, creates the declared
    // controllers and starts the automatic animations; null (logged) when the file does not load.
    static engine::Ref* load(engine::Ref* parent, const std::string& layout, void* userData);
    // load, then the root is added to the parent as a plain child; the root when it is a node.
    static engine::Node* addNode(engine::Node* parent, const std::string& layout, void* userData);
    // The controllers load has created; the framework keeps their creation references.
    static size_t getControllerCount();

    // ---- scenes (layouts loaded by path)
    engine::Scene* runScene(const std::string& layout);
    engine::Scene* replaceScene(const std::string& layout, const std::string& transition, float duration);
    engine::Scene* pushScene(const std::string& layout, const std::string& transition, float duration);
    // The named transition around the scene, or the scene itself for any other name.
    engine::Scene* getTransitionScene(const std::string& transition, float duration, engine::Scene* scene);

    // ---- dialogs
    void enableDialogMode(engine::Node* node, engine::Rect rect, bool closeOnOutsideTouch);

    // ---- string tables
    void loadResource(const std::string& name, const std::string& layout);
    std::string getResource(const std::string& name, const std::string& key);
    int getResourceInt(const std::string& name, const std::string& key);

    // ---- sound; stored volumes run 0..100
    void setEffectsVolume(int volume);
    int getEffectsVolume();
    void setMusicVolume(int volume);
    int getMusicVolume();
    void playEffect(const std::string& path, bool loop);
    void playMusic(const std::string& path, bool loop);
    void stopMusic();

    std::string m_host;
    std::string m_webSocketHost;
    int m_musicId = -1;
    std::map<std::string, CCEReader*> m_resources;

    // ---- network members and operations are declared below this line (see CCEDirectorNetwork.cpp)

  private:
    CCEDirector();
};

}  // namespace cce

// The hall's game picker: one button per game module of the service; a choice switches the app to
// that game (its code, search paths, sprite sheets and string table) and opens its zone list.
#pragma once
#include <rapidjson/document.h>

#include <string>

#include "engine/Ref.h"
#include "framework/cce/CCEComponent.h"

namespace engine {
class Node;
}

// A game module of the service; owned by its button.
class GameModule : public engine::Ref {
  public:
    int id = 0;
    std::string title;
    std::string code;
};

class DashboardController : public cce::CCEController {
    CCE_DECLARE_CLASS(DashboardController)
  public:
    struct GameInfo {
        const char* code;
        const char* imagePrefix;
        const char* resourceDirectory;
        const char* stringTable;
        const char* nextLayout;
    };
    // The known game's entry, or null.
    static const GameInfo* gameInfo(const std::string& code);
    // The code whose resources were loaded last in this process ("" at start).
    static const std::string& loadedGameCode();
    // Forgets it, as a new process would (tests).
    static void forgetLoadedGame();

    void onEnter() override;
    void onExit() override;
    void showGameList();
    void onLaunchGame(int id, std::string code);
    // The switch; the next layout, or "" (nothing switched) for a code that is not a known game.
    std::string loadGameResource(int id, std::string code);

  private:
    void onModules(int status, rapidjson::Document& doc);
    engine::Node* m_waitLayer = nullptr;
};

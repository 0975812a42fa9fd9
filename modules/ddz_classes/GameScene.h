// The Doudizhu table scene: loading layer while connecting, then the table layer of the zone's
// variant; one room event per frame is taken from the queue and dispatched.
#pragma once

#include <string>

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "engine/Scene.h"
#include "modules/ddz_classes/protocol/RoomMessage.pb.h"

class BaseGameLayer;
class GameEvent;

// Handles the "appddz" launch command by replacing the running scene with a table scene.
class DDZGameLauncher : public fn::Function {
  public:
    std::string invoke(std::string argument) override;
};

class GameScene : public engine::Layer {
  public:
    static GameScene* create();
    // The way to get a usable scene: create() alone leaves zone, room id and address at their
    // defaults.
    static engine::Scene* scene(Zone* zone, int roomId, std::string address);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void initLayer();
    // Knows codes 113 and 114; another code finishes the loading progress but adds no table.
    void enterLayer(int code);
    void slideEndCallback(engine::Node* layer);
    void hallCallback(engine::Node* node, void* data);

    void onConnected();
    void onConnectNone();
    void onConnectFailed();
    // Deliberately without effect: losing the master connection does not end the room session.
    void onMasterDisconnected() {}
    void onRemoveLoading();
    void onRoomEnter(const protocol::REnterResult& result);
    void onRoomFull();
    void onRoomError();
    void onRoomLowscore();
    void onRoomTableFull();
    void onRoomHighscore();

    void onPlayerEnter(const protocol::RPlayerJoin& m);
    void onBeginGame(const protocol::RBeginCardResult& m);
    void onPlayerLeave(const protocol::RPlayerLeave& m);
    void onRobResult(const protocol::RRobActionResult& m);
    void onRobEndResult(const protocol::RRobEndResult& m);
    void onCardActionResult(const protocol::RCardActionResult& m);
    void onCardEndResult(const protocol::RCardEndResult& m);
    void onReconnectResult(const protocol::RReconnectResult& m);
    void onRobotNotify(const protocol::RRobotNotify& m);
    void onDuboResult(const protocol::RDuboResult& m);
    void onDoubleResult(const protocol::RDoubleResult& m);
    void onDizhuchupai(const protocol::RDizhuChupai& m);
    void onGameMessage(const protocol::RGameMessage& m);

    // During a slide this is still the outgoing layer, while getTableLayer() already returns the
    // incoming table.
    engine::Node* getCurrentLayer() const { return current_; }
    BaseGameLayer* getTableLayer() const { return table_; }
    bool isSliding() const { return sliding_; }
    int getRoomId() const { return roomId_; }
    const std::string& getAddress() const { return address_; }

  private:
    void dispatch(GameEvent* event);
    void dispatchRoom(const protocol::RMessageWrapper& m);
    BaseGameLayer* currentTable() const;
    void removeTableLoading();
    void showMessage(const std::string& key, bool backToHall);
    // The connection this scene closed itself after a refusal: its close report is quiet.
    void quitAfterRefusal();

    // Not owned: the node lives through its parent's child list. It points to the loading layer
    // first and to the table once the slide has ended.
    engine::Node* current_ = nullptr;
    bool sliding_ = false;
    // Stays -1 until scene() stores the requested room.
    int roomId_ = -1;
    // Passed unchanged to whichever table is created.
    int matchId_ = 0;
    // Also not owned. It is set when the table is created and reset to null on entering the scene.
    BaseGameLayer* table_ = nullptr;
    Zone* zone_ = nullptr;
    std::string address_;
    // True from a refusal until the next connection attempt or success.
    bool closedByUs_ = false;
    // Once true it stays true, so a scene object can go back to the zone list a single time.
    bool leaving_ = false;
};

#include "modules/star/STARDataInformation.h"

#include "app/CCEManager.h"
#include "app/ConfirmController.h"
#include "app/GameService.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "framework/cce/CCEDirector.h"

STARDataInformation* STARDataInformation::getInstance() {
    static STARDataInformation* s = new STARDataInformation();
    return s;
}

void STARDataInformation::initData() {
    zoneNumber_ = 800;
    ratio_ = 1;
    bottomNote_ = 1000;
    totalScore_ = 0;
}

void STARDataInformation::saveScore(int64_t value) {
    const int64_t score = value + engine::UserDefault::getInstance()->getInt64ForKey("daojufen", 0);
    cce::HttpFields fields;
    if (value > 0)
        fields["name"] = "挑战成功";
    else if (value < 0)
        fields["name"] = "挑战失败";
    fields["score"] = std::to_string(score);
    cce::CCEDirector::getInstance()->httpPostGetJson(
        gameservice::kScore, fields,
        [](int status, rapidjson::Document& doc) {
            if (status != 200) return;
            engine::log("result %d", status);
            // a balance of 0 is real; a reply without a score leaves the coins
            if (CCEManager::getInstance()->readScore(doc))
                engine::NotificationCenter::getInstance()->postNotification("refreshData");
        },
        this);
}

namespace star {

engine::Scene* loadGameScene(Zone* zone) {
    engine::Ref* root = cce::CCEDirector::load(nullptr, "layout/game.cce", zone);
    if (auto* scene = dynamic_cast<engine::Scene*>(root)) return scene;
    auto* node = dynamic_cast<engine::Node*>(root);
    if (!node) return nullptr;
    // The root is a plain node, so a new scene wraps it and takes the zone as user data, which the
    // board's onEnter reads from its parent.
    engine::Scene* scene = engine::Scene::create();
    scene->setUserData(zone);
    scene->addChild(node);
    return scene;
}

void backToZoneList() {
    cce::CCEDirector::getInstance()->replaceScene("layout/zone.cce", "", 0.5f);
}

void confirmBack(engine::Node* over, const std::string& text, bool postRefresh) {
    engine::Node* root = ConfirmController::confirm(over, text, [postRefresh](engine::Ref*) {
        if (postRefresh) engine::NotificationCenter::getInstance()->postNotification("refreshData");
        engine::Director::getInstance()->resume();
        STARDataInformation* info = STARDataInformation::getInstance();
        info->saveScore(-info->getbottomNote());
        engine::UserDefault::getInstance()->setIntegerForKey("onGaming", 0);
        backToZoneList();
    });
    if (!root) return;
    if (auto* c = dynamic_cast<ConfirmController*>(root->getComponent("ConfirmController")))
        c->cancelCallback = [](engine::Ref*) { engine::Director::getInstance()->resume(); };
}

}  // namespace star

/*
 * Takes the host from the "config" bus function, hands it to the director and asks for the current
 * user to decide which scene comes next. Status 200 fills the user data and opens the hall;
 * another status opens the login screen. The request is registered under the controller, so
 * leaving the screen cancels it.
 */
#include "lobby/LoadingController.h"

#include "app/CCEManager.h"
#include "app/FunctionFactory.h"
#include "app/GameService.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "framework/cce/CCEDirector.h"

CCE_IMPLEMENT_CLASS(LoadingController)

void LoadingController::onEnter() {
    cce::CCEController::onEnter();
    auto* director = cce::CCEDirector::getInstance();
    std::string host = fn::FunctionFactory::getInstance()->invoke("config", "get HOST");
    if (host.empty()) {
        engine::log("No Host!");
        engine::Director::getInstance()->end();
    } else {
        engine::log("Host %s", host.c_str());
    }
    // Host and timeouts are in place before startLoading sends the request.
    director->m_host = host;
    engine::HttpClient::getInstance()->setTimeoutForConnect(20);
    engine::HttpClient::getInstance()->setTimeoutForRead(20);
    startLoading();
    // stays for the rest of the process: a 403 anywhere ends at the login screen
    director->setHttpStatusCallback(gameservice::kStatusForbidden, [](int) {
        cce::CCEDirector::getInstance()->replaceScene("layout/login.cce", "", 0.5f);
    });
}

void LoadingController::onExit() {
    // A reply arriving after the screen has gone would otherwise still replace the scene.
    cce::CCEDirector::getInstance()->cancelHttpRequest(this);
    cce::CCEController::onExit();
}

void LoadingController::startLoading() {
    cce::CCEDirector::getInstance()->httpGetJson(
        gameservice::kUser,
        [](int status, rapidjson::Document& doc) {
            engine::log("result %d", status);
            auto* director = cce::CCEDirector::getInstance();
            if (status == gameservice::kStatusOk) {
                // Read before the scene change, so the hall starts with its user data filled.
                CCEManager::getInstance()->readUser(doc);
                director->replaceScene("layout/main.cce", "", 0.5f);
            } else {
                director->replaceScene("layout/login.cce", "", 0.5f);
            }
        },
        this, false);
}

#include "host/DesktopWorld.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "host/InProcessJavaSide.h"

namespace host {

DesktopWorld::DesktopWorld(DesktopWorldOptions options) {
    tools::ServiceOptions o;
    o.stateFile = options.stateFile;
    o.smsCode = options.smsCode;
    service_ = std::make_unique<tools::ServiceStandIn>(o);
}

DesktopWorld::~DesktopWorld() {
    stop();
}

void DesktopWorld::start() {
    service_->start();
    engine::logTag("host", "game service stand-in at %s", service_->baseUrl().c_str());
}

void DesktopWorld::stop() {
    service_->stop();
}

std::string DesktopWorld::serviceUrl() const {
    return service_->baseUrl();
}

void DesktopWorld::installStore(InProcessJavaSide& javaSide) {
    JavaSideConfig config = javaSide.config();
    config.payPresent = true;
    javaSide.setConfig(config);
    InProcessJavaSide* java = &javaSide;
    javaSide.setService("desktoppay", [java](const std::string& order) {
        // the store answers later, as a phone's store does
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [java, order] { java->callNative("iap_callback", "paysuccess " + order + " desktop:" + order); });
        return std::string();
    });
}

}  // namespace host

/*
 * Invokes the service at once on the main thread; from another thread it queues the call with
 * copies of both strings, as the caller's may be gone by then.
 */
#include "modules/ddz_classes/protocol/PlatformService.h"

#include "app/FunctionFactory.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"

void invokePlatformService(const std::string& name, const std::string& argument) {
    if (engine::isMainThread()) {
        fn::FunctionFactory::getInstance()->invoke(name, argument);
        return;
    }
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [name, argument] { fn::FunctionFactory::getInstance()->invoke(name, argument); });
}

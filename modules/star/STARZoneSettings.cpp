// The star zone cell writes this game's settings before it launches it.
#include "lobby/ZoneItemControllers.h"
#include "modules/star/STARDataInformation.h"

namespace {
const bool s_hooked = [] {
    STARZoneItemController::s_writeSettings = [](int target, int ratio, int stake) {
        auto* info = STARDataInformation::getInstance();
        info->setZoneNumber(target);
        info->setratio(ratio);
        info->setbottomNote(stake);
    };
    return true;
}();
}  // namespace

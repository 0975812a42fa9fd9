// The fishing zone cell moves its button with this module's random numbers.
#include "lobby/ZoneItemControllers.h"
#include "modules/fishing/FISHGameUtils.h"

namespace {
const bool s_hooked = [] {
    FISHZoneItemController::s_random = [](int low, int high) {
        return FISHGameUtils::getRandomInt(low, high);
    };
    return true;
}();
}  // namespace

/*
 * Builds the service's request paths and login fields, and does coin arithmetic that stops at the
 * limits of int64_t. The host and the channel are asked from the function bus on each call, so a
 * changed setting counts from the next request.
 */
#include "app/GameService.h"

#include <cstdio>

#include "app/FunctionFactory.h"
#include "engine/Application.h"

#ifndef GH_APP_VERSION
#define GH_APP_VERSION "1.0.0"
#endif

namespace gameservice {

std::string host() {
    return fn::FunctionFactory::getInstance()->invoke("config", "get HOST");
}

namespace {
std::string withId(const char* format, int id) {
    // The longest format here, the rewards path, needs at most 35 characters plus 11 for the id,
    // so nothing is cut off.
    char buf[96];
    std::snprintf(buf, sizeof buf, format, id);
    return buf;
}
}  // namespace

std::string zonesPath(const std::string& moduleId) {
    return std::string(kZones) + moduleId;
}

std::string activityPath(int activityId) {
    return withId("/rest/GameService/activity/%d", activityId);
}

std::string activityRewardsPath(int activityId) {
    return withId(kActivityRewards, activityId);
}

std::string roomPath(int roomId) {
    return withId("/rest/GameService/room/%d", roomId);
}

std::string loginRefusalMessage(int status) {
    switch (status) {
        case 422:
            return "msg15";
        case 431:
            return "msg16";
        case 433:
            return "msg17";
        default:
            return "";
    }
}

std::string appVersion() {
    return GH_APP_VERSION;
}

void addLoginFields(std::map<std::string, std::string>& fields) {
    fields["channel"] = fn::FunctionFactory::getInstance()->invoke("platform", "channel");
    fields["platform"] = "2";
    fields["version"] = appVersion();
    engine::Application* app = engine::Application::getInstance();
    // Without an application object the field is still sent, but empty.
    fields["language"] = app ? app->getCurrentLanguageCode() : std::string();
}

bool isGameCode(const std::string& code) {
    return code == "ddz" || code == "dzpk" || code == "fishing" || code == "glowdrop" || code == "mj";
}

int64_t addCoins(int64_t coins, int64_t amount) {
    int64_t sum;
    if (!__builtin_add_overflow(coins, amount, &sum)) return sum;
    // A sum can only overflow when both signs agree, so the sign of the amount tells the
    // direction: INT64_MAX - 5 plus 10 gives INT64_MAX.
    return amount > 0 ? INT64_MAX : INT64_MIN;
}

int64_t multiplyCoins(int64_t a, int64_t b) {
    int64_t product;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    // A zero factor never overflows, so comparing signs is enough: INT64_MIN times -1 gives
    // INT64_MAX.
    return (a < 0) == (b < 0) ? INT64_MAX : INT64_MIN;
}

}  // namespace gameservice

// The game service's REST interface as every caller shares it: the endpoint paths, the reply
// codes the screens react to, the fields every login sends and the known game codes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace gameservice {

// Base address: the "config" value "HOST"; paths are appended to it unchanged.
std::string host();

// User service.
constexpr const char* kUser = "/rest/UserService/user";  // GET the session's user; POST register
constexpr const char* kLogin = "/rest/UserService/login";
constexpr const char* kLoginGuest = "/rest/UserService/login_guest";
constexpr const char* kLoginThird = "/rest/UserService/login_third";
constexpr const char* kLoginMobile = "/rest/UserService/login_mobile";
constexpr const char* kSendVsms = "/rest/UserService/send_vsms";
constexpr const char* kBinder = "/rest/UserService/binder";
constexpr const char* kBinders = "/rest/UserService/binders";
constexpr const char* kUserGender = "/rest/UserService/user/gender";
constexpr const char* kUserRealName = "/rest/UserService/user/realName";
constexpr const char* kLogout = "/rest/UserService/logout";

// Game service.
constexpr const char* kData = "/rest/GameService/data";
constexpr const char* kDataWithRank = "/rest/GameService/data?scoreRank=1";
constexpr const char* kDailyData = "/rest/GameService/dailydata";
constexpr const char* kProducts = "/rest/GameService/products";
constexpr const char* kActivities = "/rest/GameService/activities";
constexpr const char* kModules = "/rest/GameService/modules";
constexpr const char* kZones = "/rest/GameService/zones?appId=";  // followed by the module id
constexpr const char* kZoneAddress = "/rest/GameService/zone_address";
constexpr const char* kPay = "/rest/GameService/pay";
constexpr const char* kPayResult = "/rest/GameService/pay_result";
constexpr const char* kActivity = "/rest/GameService/activity/";  // followed by the activity id
constexpr const char* kActivityRewards = "/rest/GameService/activity/%d/rewards";
constexpr const char* kDayGift = "/rest/GameService/daygift";
constexpr const char* kApplications = "/rest/GameService/applications";
constexpr const char* kScoreRank = "/rest/GameService/score_rank";
constexpr const char* kScores = "/rest/GameService/scores";
constexpr const char* kScore = "/rest/GameService/score";
constexpr const char* kRoom = "/rest/GameService/room";     // POST: create a friend room
constexpr const char* kRoomOf = "/rest/GameService/room/";  // followed by the room id
constexpr const char* kRooms = "/rest/GameService/rooms";

// Mahjong opponents.
constexpr const char* kMatchPlayer = "/rest/GameMJService/matchPlayer";

// The service's page that friend-room invitations link to.
constexpr const char* kInvitationPage = "/mobile/weixin/open.jsp";

std::string zonesPath(const std::string& moduleId);
std::string activityPath(int activityId);
std::string activityRewardsPath(int activityId);
std::string roomPath(int roomId);

// Reply codes.
constexpr int kStatusOk = 200;
constexpr int kStatusForbidden = 403;  // any request: back to "layout/login.cce"
constexpr int kStatusBindingRefused = 426;
// Entry of the "main" string table for a refused account login, phone login or phone binding
// (422 "msg15", 431 "msg16", 433 "msg17"); "" for any other status.
std::string loginRefusalMessage(int status);

// "channel" (the Java side's "platform" "channel"), "platform" "2", "version" and "language"
// (the current language code), added to a login request's fields.
void addLoginFields(std::map<std::string, std::string>& fields);
// The app's version text (a build setting).
std::string appVersion();

// The game codes of the five launchers ("app" + code on the bus). A code from the service that is
// not one of them is refused.
bool isGameCode(const std::string& code);

// Coins plus an amount from outside (a reward, a game's result): held at the limits of the
// type, never overflowing.
int64_t addCoins(int64_t coins, int64_t amount);
// A product of outside figures (a bet times a multiple), held the same way.
int64_t multiplyCoins(int64_t a, int64_t b);

}  // namespace gameservice

/*
 * Sends the player's progress, tracks, coins and phone number as parameter maps, each with the
 * profile's current token. Two calls read a value from the reply: they start from a zero or empty
 * default and fill it only when the Error is ok and the member has the expected type, so a
 * malformed reply never reaches the callback as a wrong value.
 */
#include "game/server/UserService.h"

#include <utility>

#include "game/server/Records.h"
#include "game/state/User.h"
#include "rapidjson/document.h"

namespace game {

namespace {

std::string decimal(int value) {
    return std::to_string(value);
}

}  // namespace

void UserService::sendCharParams(int charId, int stamina, int breath, int speed, int sportingSpirit,
                                 int experience, int level, int skillPoints, TextCallback callback) {
    const Params params{
        {"token", User::i()->getToken()},
        {"character_id", decimal(charId)},
        {"stamina", decimal(stamina)},
        {"breath", decimal(breath)},
        {"speed", decimal(speed)},
        {"sporting_spirit", decimal(sportingSpirit)},
        {"experience", decimal(experience)},
        {"lvl", decimal(level)},
        {"skill_points", decimal(skillPoints)},
    };
    POSTRequest(kURLBaseV1, "user_characters", params,
                [callback = std::move(callback)](const Error& error, const rapidjson::Document&) {
                    if (callback) callback(error, std::string());
                });
}

void UserService::updateCurrentCharDataOnServer() {
    User& user = *User::i();
    if (user.isGuest()) return;
    // The profile counts characters from zero, so character 0 is sent as 1; the level goes out
    // unchanged.
    sendCharParams(user.getCharId() + 1, user.getEndur(true), user.getBreath(true), user.getSpeed(true),
                   sportingSpiritFromMorale(user.getMoral()), user.getXp(), user.getLevel(), user.getSp(),
                   nullptr);
}

void UserService::attachTrackToUser(int trackIndex) {
    const User& user = *User::i();
    if (user.isGuest()) return;
    POSTRequest(kURLBaseV1, "user_tracks",
                {{"token", user.getToken()}, {"track_id", decimal(trackIndex + 1)}}, nullptr);
}

void UserService::addUserCoins(int delta, CoinsCallback callback) {
    const User& user = *User::i();
    if (user.isGuest()) return;
    // A negative delta needs no special care: '-' is not escaped, so -50 goes out as coins=-50.
    GETRequest(kURLBaseV1, "users/coins", {{"token", user.getToken()}, {"coins", decimal(delta)}},
               [callback = std::move(callback)](const Error& error, const rapidjson::Document& document) {
                   int coins = 0;
                   if (error.ok()) {
                       // FindMember needs an object, which parseResponse ensures whenever it
                       // reports no error; hence the ok() test first.
                       auto it = document.FindMember("coins");
                       // 12.5, "12" or a number beyond int fails IsInt and leaves 0. So 0 can mean
                       // an error, an unusable member or a real zero; the Error tells only the
                       // first apart.
                       if (it != document.MemberEnd() && it->value.IsInt()) coins = it->value.GetInt();
                   }
                   if (callback) callback(error, coins);
               });
}

void UserService::sendPhone(const std::string& phone, TextCallback callback) {
    GETRequest(kURLBaseV2, "users/phone", {{"token", User::i()->getToken()}, {"phone", phone}},
               [callback = std::move(callback)](const Error& error, const rapidjson::Document& document) {
                   std::string info;
                   if (error.ok()) {
                       auto it = document.FindMember("info");
                       // GetString points into the document, which is gone after the callback;
                       // info holds its own copy.
                       if (it != document.MemberEnd() && it->value.IsString()) info = it->value.GetString();
                   }
                   if (callback) callback(error, info);
               });
}

}  // namespace game

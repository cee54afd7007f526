#pragma once
// The publisher's two web services beside the account service, as both ends see them: the
// anti-addiction reports (a form POST, answered with how much play time is left) and the
// content-safety check of a name or a text (a raw JSON POST). Their paths are in Endpoints.h.
//
// Both are signed with constants that the game and the service share: the report constant (32
// characters) closes the MD5 tokens of the two reports, the safety suffix (9 characters) closes
// the MD5 signature of a check. They are settings, never logged.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/json/Json.h"
#include "engine/json/Record.h"

namespace protocol {

struct PublisherServiceSettings {
    static constexpr std::string_view kDefaultReportKey = "4e07439e882733e4811242f8829b4f0a";
    static constexpr std::string_view kDefaultSafetySuffix = "eg956kpez";
    static constexpr std::size_t kReportKeyLength = 32;
    static constexpr std::size_t kSafetySuffixLength = 9;

    std::string reportKey = std::string(kDefaultReportKey);
    std::string safetySuffix = std::string(kDefaultSafetySuffix);

    template <class M>
    static void Map(M& m) {
        m.Field("reportKey", &PublisherServiceSettings::reportKey);
        m.Field("safetySuffix", &PublisherServiceSettings::safetySuffix);
    }
};

inline constexpr std::string_view kReportCompany = "corvane";

// The login report's form fields, in the order the game sends them (all texts). "age" is the
// SDK answer's, "isFast" "1" for a guest, "gid" the player's id in decimal.
struct WallowLoginReport {
    std::string idCard, game, age, isFast, gid, notifyUrl, company, token;

    template <class M>
    static void Map(M& m) {
        m.Field("idCard", &WallowLoginReport::idCard).Field("game", &WallowLoginReport::game);
        m.Field("age", &WallowLoginReport::age).Field("isFast", &WallowLoginReport::isFast);
        m.Field("gid", &WallowLoginReport::gid).Field("notifyUrl", &WallowLoginReport::notifyUrl);
        m.Field("company", &WallowLoginReport::company).Field("token", &WallowLoginReport::token);
    }
};

struct WallowLogoutReport {
    std::string idCard, game, gid, company, token;

    template <class M>
    static void Map(M& m) {
        m.Field("idCard", &WallowLogoutReport::idCard).Field("game", &WallowLogoutReport::game);
        m.Field("gid", &WallowLogoutReport::gid).Field("company", &WallowLogoutReport::company);
        m.Field("token", &WallowLogoutReport::token);
    }
};

// Lower-case hex MD5 of age + game + idCard + isFast + the report constant.
std::string WallowLoginToken(const WallowLoginReport& report, std::string_view reportKey);
// Lower-case hex MD5 of game + idCard + the report constant.
std::string WallowLogoutToken(const WallowLogoutReport& report, std::string_view reportKey);

// The content-safety request (a raw JSON body, keys in this order).
struct SafetyCheckRequest {
    std::string channelId;
    std::string game;
    std::string sid;  // the player's id in decimal
    std::string imei;
    std::string zone = "1";
    int os = 3;  // 1 Android, 2 iPhone, 3 elsewhere
    std::string nickName;
    std::string gid;  // the player's id in decimal
    std::string gameLevel = "1";
    std::string server;  // the scene label
    std::string content;  // the text checked
    std::string ip;
    int isYd = 2;
    int isReturnWord = 0;
    int isReplace = 1;
    std::string sign;

    template <class M>
    static void Map(M& m) {
        m.Field("channelId", &SafetyCheckRequest::channelId).Field("game", &SafetyCheckRequest::game);
        m.Field("sid", &SafetyCheckRequest::sid).Field("imei", &SafetyCheckRequest::imei);
        m.Field("zone", &SafetyCheckRequest::zone).Field("os", &SafetyCheckRequest::os);
        m.Field("nickName", &SafetyCheckRequest::nickName).Field("gid", &SafetyCheckRequest::gid);
        m.Field("gameLevel", &SafetyCheckRequest::gameLevel).Field("server", &SafetyCheckRequest::server);
        m.Field("content", &SafetyCheckRequest::content).Field("ip", &SafetyCheckRequest::ip);
        m.Field("isYd", &SafetyCheckRequest::isYd).Field("isReturnWord", &SafetyCheckRequest::isReturnWord);
        m.Field("isReplace", &SafetyCheckRequest::isReplace).Field("sign", &SafetyCheckRequest::sign);
    }
};

// Lower-case hex MD5 of game + sid + the safety suffix.
std::string SafetySign(std::string_view game, std::string_view sid, std::string_view safetySuffix);

// The answers. Both services answer HTTP 200 with JSON: "status" 0 when the request was taken,
// with "data"; any other "status" with a "message".
//   login report:  {"status": 0, "data": {"usableTime": seconds of play left today}}
//   logout report: {"status": 0, "data": {}}
//   safety check:  {"status": 0, "data": {"code": "1" passed | "2" rejected}}
namespace safety {
inline constexpr std::string_view kPassed = "1";
inline constexpr std::string_view kRejected = "2";
}  // namespace safety
namespace service_status {
inline constexpr int kTaken = 0;
inline constexpr int kBadRequest = 1;  // a field missing or of another game
inline constexpr int kBadSignature = 2;
}  // namespace service_status

}  // namespace protocol

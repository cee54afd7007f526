#pragma once
// The bodies of the requests and the replies that have a fixed shape, as records: the field
// names are the JSON keys, in the order the client writes them. Reading a request is strict (a
// value of the wrong kind refuses the whole body); a missing key keeps the field's default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Json.h"
#include "engine/json/Record.h"
#include "engine/json/RecordShape.h"

namespace protocol {

// The age groups of a publisher account.
namespace age {
inline constexpr std::string_view kGuest = "guest";
inline constexpr std::string_view kMinor = "minor";
inline constexpr std::string_view kAdult = "adult";
bool IsKnown(std::string_view group);
// The "age" a sign-in answer gives for a group (what the anti-addiction login report hands on):
// "0" for a guest, whose age nobody checked; a minor "16", an adult "18" (the stand-ins know
// the group, not the birthday).
std::string_view YearsOf(std::string_view group);
}  // namespace age

// What the desktop SDK sends to the publisher sign-in (a raw JSON body): the account it signs in
// (ignored for a guest), the age group it asks for (a named account keeps the group it was made
// with), the install channel, the game, and the install's device id.
struct PublisherSignInRequest {
    std::string account;
    std::string ageGroup;
    std::string channel;
    std::string game;
    std::string device;

    template <class M>
    static void Map(M& m) {
        m.Field("account", &PublisherSignInRequest::account).Field("ageGroup", &PublisherSignInRequest::ageGroup);
        m.Field("channel", &PublisherSignInRequest::channel).Field("game", &PublisherSignInRequest::game);
        m.Field("device", &PublisherSignInRequest::device);
    }
};

// The publisher's sign-in answer, as the SDK hands it to the game: every value a text; "status"
// "1" signed in, "0" refused with "memo" saying why.
struct PublisherSignInAnswer {
    static constexpr std::string_view kSignedIn = "1";
    static constexpr std::string_view kRefused = "0";

    std::string status = std::string(kRefused);
    std::string adult;      // "1" adult, "0" not
    std::string age;        // the player's age in years as text ("0" a guest)
    std::string bind;       // "1" a named account, "0" a guest's
    std::string channelNo;
    std::string game;
    std::string isGuest;    // "1" or "0"
    std::string memo;
    std::string registTime;  // "yyyy-MM-dd HH:mm:ss"
    std::string token;       // what the game's login hands on as its "token"
    std::string userId;

    template <class M>
    static void Map(M& m) {
        m.Field("status", &PublisherSignInAnswer::status).Field("adult", &PublisherSignInAnswer::adult);
        m.Field("age", &PublisherSignInAnswer::age);
        m.Field("bind", &PublisherSignInAnswer::bind).Field("channelNo", &PublisherSignInAnswer::channelNo);
        m.Field("game", &PublisherSignInAnswer::game).Field("isGuest", &PublisherSignInAnswer::isGuest);
        m.Field("memo", &PublisherSignInAnswer::memo).Field("registTime", &PublisherSignInAnswer::registTime);
        m.Field("token", &PublisherSignInAnswer::token).Field("userId", &PublisherSignInAnswer::userId);
    }

    static PublisherSignInAnswer Refusal(std::string memo);
    bool signedIn() const { return status == kSignedIn; }
    // A refusal is written as {"status": "0", "memo": …} alone, as the SDK writes one.
    engine::Json ToJson() const;
};

// The guest account of an install: made from its device id the way the SDK's device accounts are,
// so the same install always signs in as the same guest.
std::string GuestAccountId(std::string_view deviceId);

// The "user/login" body (the publisher account's login).
struct LoginRequest {
    std::optional<std::string> uid;  // the device's last player id as decimal text; none on a new device
    std::string userId;              // the publisher account
    std::string game;
    std::string channelNo;
    std::string token;               // the publisher sign-in token
    std::string media, osVer, terminInfo, ip, imei, mac, oaid, new_version, new_caid, last_version, last_caid;
    std::string ios;                 // "1" on iPhone, "0" elsewhere

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &LoginRequest::uid).Field("userId", &LoginRequest::userId).Field("game", &LoginRequest::game);
        m.Field("channelNo", &LoginRequest::channelNo).Field("token", &LoginRequest::token);
        m.Field("media", &LoginRequest::media).Field("osVer", &LoginRequest::osVer);
        m.Field("terminInfo", &LoginRequest::terminInfo).Field("ip", &LoginRequest::ip);
        m.Field("imei", &LoginRequest::imei).Field("mac", &LoginRequest::mac).Field("oaid", &LoginRequest::oaid);
        m.Field("new_version", &LoginRequest::new_version).Field("new_caid", &LoginRequest::new_caid);
        m.Field("last_version", &LoginRequest::last_version).Field("last_caid", &LoginRequest::last_caid);
        m.Field("ios", &LoginRequest::ios);
    }

    // The key "uid" is left out, not null, while the device knows no player.
    engine::Json ToJson() const;
};

// The "user/loginfn" body (the device account's login).
struct DeviceLoginRequest {
    std::string code;  // the account's user id
    std::string oaid, media, osVer, terminInfo, ip, imei, mac;
    std::string platform;  // the running platform's number as decimal text: "11" Android, "8" iPhone

    template <class M>
    static void Map(M& m) {
        m.Field("code", &DeviceLoginRequest::code).Field("oaid", &DeviceLoginRequest::oaid);
        m.Field("media", &DeviceLoginRequest::media).Field("osVer", &DeviceLoginRequest::osVer);
        m.Field("terminInfo", &DeviceLoginRequest::terminInfo).Field("ip", &DeviceLoginRequest::ip);
        m.Field("imei", &DeviceLoginRequest::imei).Field("mac", &DeviceLoginRequest::mac);
        m.Field("platform", &DeviceLoginRequest::platform);
    }
};

// The "player/logout" body.
struct LogoutRequest {
    int uid = -1;
    std::string osVer, terminInfo;
    std::string code;  // the publisher account
    std::string channelNo;
    std::string ip, imei, mac, oaid;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &LogoutRequest::uid).Field("osVer", &LogoutRequest::osVer);
        m.Field("terminInfo", &LogoutRequest::terminInfo).Field("code", &LogoutRequest::code);
        m.Field("channelNo", &LogoutRequest::channelNo).Field("ip", &LogoutRequest::ip);
        m.Field("imei", &LogoutRequest::imei).Field("mac", &LogoutRequest::mac).Field("oaid", &LogoutRequest::oaid);
    }
};

// The "player/init" body.
struct PlayerInitRequest {
    int uid = -1;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &PlayerInitRequest::uid);
    }
};

// The "player/channel" body: the player's id alone, as "player/init" has it.
using ChannelRequest = PlayerInitRequest;

// The "setting/version" reply, always under the fixed request key.
struct VersionReply {
    bool success = true;
    int version = 0;  // the client version the server expects

    template <class M>
    static void Map(M& m) {
        m.Field("success", &VersionReply::success).Field("version", &VersionReply::version);
    }
};

// A player id as a body carries it: an integer, or its decimal text.
std::optional<std::int64_t> PlayerIdOf(const engine::Json& value);
// Any 64-bit integer written so (the publisher's services write their numbers either way).
std::optional<std::int64_t> IntegerOf(const engine::Json& value);

// A body read strictly into a record: nullopt with `why` naming the first value of the wrong kind
// when it is not an object or a mapped value has the wrong kind.
template <engine::MappedRecord R>
std::optional<R> ReadStrict(const engine::Json& body, std::string& why) {
    if (!body.is_object()) {
        why = std::string("the body is a JSON ") + body.type_name() + ", not an object";
        return std::nullopt;
    }
    if (!engine::CheckRecordShape<R>(body, why)) return std::nullopt;
    R record;
    engine::FromJson(body, record, "protocol.ReadStrict");
    return record;
}

}  // namespace protocol

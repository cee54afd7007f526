// How a login reply of the game server and the publisher SDK's sign-in answer reach the player
// record.
#include <fmt/format.h>

#include "data/DataMgr.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/LoginReply.h"
#include "data/UserData.h"
#include "protocol/ObjectStore.h"
#include "engine/json/JsonNumber.h"
#include "engine/json/JsonText.h"
#include "engine/json/RecordShape.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/text/NumberText.h"
#include "engine/text/Split.h"
#include "framework/config/BundleVersion.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/util/UtilCipher.h"
#include "protocol/ObjectStore.h"

namespace game {
namespace {

using engine::Json;

// Empty pieces are left out, so "A1--A3" split at '-' gives A1 and A3, and an empty text gives an
// empty list. The pieces are copied into strings, so the result does not depend on the text
// staying alive.
std::vector<std::string> SplitNonEmpty(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (std::string_view piece : engine::SplitText(text, separator))
        if (!piece.empty()) pieces.emplace_back(piece);
    return pieces;
}

// Empty pieces are kept here, unlike in SplitNonEmpty: "1", "" and "2" joined with '-' give
// "1--2". The position of a piece in the joined text therefore still tells which entry it came
// from.
std::string Join(const std::vector<std::string>& pieces, char separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += separator;
        out += pieces[i];
    }
    return out;
}

// Only the letters A to F are changed, so "3AF" becomes "3af" and anything that is not a hex digit
// passes through as it was.
std::string LowerHex(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The SDK's sign-in answer, read whole.
struct SignInAnswer {
    // These three read as empty text when the answer lacks them. The optional members below stay
    // unset instead, so that SetLoginData can tell "not sent" from a sent value.
    std::string game, userId, token;
    std::optional<std::string> channelNo, isGuest;
    std::optional<int> adult;
    std::optional<DevInfo> devInfo;
};

// An absent or null key gives nothing without being an error, so a caller must look at `why` to
// tell a gap from a bad value. Whole numbers are taken as their decimal text, which makes 12 and
// "12" read alike. Any other kind, such as a bool or a fraction, fills `why`, and the first reason
// found is the one kept.
std::optional<std::string> AnswerText(const Json& answer, std::string_view key, std::string& why) {
    auto it = answer.find(key);
    if (it == answer.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer() || it->is_number_unsigned()) return it->dump();
    if (why.empty()) why = fmt::format("\"{}\" is not a text", key);
    return std::nullopt;
}

// All or nothing: reading goes on after a bad field, and `why` decides at the end whether the
// collected answer is handed out or dropped.
std::optional<SignInAnswer> ReadAnswer(const Json& answer, const Json& deviceInfo) {
    std::string why;
    SignInAnswer out;
    if (!answer.is_object()) {
        why = fmt::format("the answer is a JSON {}, not an object", answer.type_name());
    } else {
        out.game = AnswerText(answer, "game", why).value_or("");
        out.userId = AnswerText(answer, "userId", why).value_or("");
        out.token = AnswerText(answer, "token", why).value_or("");
        out.channelNo = AnswerText(answer, "channelNo", why);
        out.isGuest = AnswerText(answer, "isGuest", why);
        // Going through AnswerText first lets both 1 and "1" count as the number. A text ParseInt
        // cannot read refuses the whole answer.
        if (auto adult = AnswerText(answer, "adult", why)) {
            out.adult = engine::ParseInt(*adult);
            if (!out.adult && why.empty()) why = "\"adult\" is not an integer";
        }
    }
    // Null device information is allowed and leaves devInfo unset. Anything else has to pass the
    // shape check before it is converted, and a mismatch refuses the sign-in answer along with it.
    if (why.empty() && !deviceInfo.is_null()) {
        if (engine::CheckRecordShape<DevInfo>(deviceInfo, why)) {
            DevInfo info;
            engine::FromJson(deviceInfo, info, "UserData.Corvane.LoginData");
            out.devInfo = std::move(info);
        } else {
            why = "the device information: " + why;
        }
    }
    if (!why.empty()) {
        engine::LogError(fmt::format("[UserData.Corvane.LoginData] the sign-in answer is refused whole: {}", why));
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::string UserData::Corvane::SignKey() { return BundleVersion::Instance().sdkSignKey; }

// A null answer clears only the stored answer and leaves the other fields as they were. Any other
// answer is read completely before the first field is written, so a refused one returns false with
// the record unchanged.
bool UserData::Corvane::SetLoginData(const Json& answer, const Json& deviceInfo) {
    UserData& user = UserData::Get();
    if (answer.is_null()) {
        user._loginData = nullptr;
        return true;
    }
    auto read = ReadAnswer(answer, deviceInfo);
    if (!read) return false;
    // The answer carries the sign-in token, so it passes through the Redactor before it is logged.
    // The record below stores the answer itself.
    engine::Log("[UserData.Corvane.LoginData] sign-in answer: " + engine::WriteJson(engine::Redactor().Redact(answer)));

    Corvane& corvane = Get();
    user._loginData = answer;
    corvane.gameCode = std::move(read->game);
    corvane.sid = std::move(read->userId);
    corvane.token = std::move(read->token);
    user.code = corvane.sid;
    // The channel has to be settled first: the media comparison, the account and the signature
    // below all use it. An answer without one keeps the channel already held.
    if (read->channelNo) user.channelNo = std::move(*read->channelNo);

    GlobalData& global = GlobalData::Get();
    if (read->devInfo) global.devInfo = std::move(*read->devInfo);
    // A media channel that only repeats the install channel is sent as none.
    if (global.devInfo.media == user.channelNo) global.devInfo.media.clear();
    // Copied after the clearing above, so the player record and the global device information
    // agree on the media.
    user.media = global.devInfo.media;

    if (read->adult) user.adult = *read->adult;
    // Guest means exactly the text "1", which the number 1 also yields. An answer without the
    // field resets the flag to false, whereas a missing "adult" keeps the earlier value.
    user.isGuest = read->isGuest && *read->isGuest == "1";
    // The channel comes first: channel "7" and user "42" make the account "742".
    corvane.account = user.channelNo + corvane.sid;
    // The order of the parts decides the digest. With game "g", user "42" and channel "7" the
    // hashed text is "g", "42", "742", "7" and then the key, so the channel enters twice, once
    // inside the account.
    corvane.sign = LowerHex(
        Util::GetMD5HashFromString(corvane.gameCode + corvane.sid + corvane.account + user.channelNo + SignKey()));
    return true;
}

// A reply that does not parse returns false before anything is touched. After that, most fields
// change only if the reply carries them.
bool UserData::UpdateData(const Json& reply) {
    auto parsed = LoginReply::Parse(reply, "UserData.UpdateData");
    if (!parsed) return false;
    LoginReply& r = *parsed;
    UserData& user = Get();

    user.lastLoginStatus = user.curLoginStatus;
    user.curLoginStatus = LoginState::success;

    if (r.oss) {
        // The local server's store is reached over plain http on this machine, any other over https.
        std::string url = protocol::StorageBaseUrl(*r.oss);
        // Logged before the move below, after which the text of `url` can no longer be relied on.
        engine::Log("Resources server url: " + url);
        if (auto* globalMgr = GlobalMgr::Instance()) globalMgr->downloadUrl = std::move(url);
    }
    if (r.token) user.myToken = std::move(*r.token);
    if (r.idCard) user.idCard = std::move(*r.idCard);

    // Moves a value over only when the reply has it; otherwise the record keeps what it held.
    auto take = [](auto& from, auto& into) {
        if (from) into = std::move(*from);
    };
    take(r.rename, user.rename);
    take(r.id, user.userId);
    take(r.name, user.userName);
    take(r.ctime, user.createTime);
    take(r.pretime, user.loginTime);
    take(r.head, user.head);
    take(r.small, user.small);
    take(r.pub, user.pub);
    take(r.pass, user.pass);
    take(r.challenge, user.challenge);
    take(r.win, user.win);
    take(r.top, user.top);
    take(r.title, user.userCurTitle);
    take(r.titles, user.userTitles);
    take(r.stamp, user.userCurStamp);
    take(r.stamps, user.userStamps);
    take(r.material, user.userMaterials);
    take(r.frame, user.userFrames);
    take(r.coin, user.curCoin);
    // An id slot left empty ("A1--A3", or no achievements at all) shows nothing.
    user.userCurAchi = SplitNonEmpty(r.achieve, '-');

    // Every content set is open to the player; element 0 says how many of its chapters.
    std::optional<std::string> section, stars;
    // section and stars are set together or not at all, which is what the choice at the end tests.
    // Both get one piece per stage entry in the same order, so sections "3" and "5" become "3-5"
    // with the stars lined up beside them.
    if (r.stage) {
        std::vector<std::string> sections, starPieces;
        user.unlock.clear();
        for (const auto& entry : *r.stage) {
            user.unlock.push_back(entry.openChapters);
            sections.push_back(entry.section);
            starPieces.push_back(entry.stars);
        }
        section = Join(sections, '-');
        stars = Join(starPieces, '-');
    }

    // Comes after the id has been taken from the reply, since the folder is named after it.
    if (auto* files = DataMgr::Instance()) files->SetUserFolder(std::to_string(user.userId));

    // The drawing tables are rebuilt from the template configuration on each login. Clearing them
    // first keeps entries of an earlier login from surviving.
    user.unlockDrawing.clear();
    user.unlockConditions.clear();
    user.typeIdToId.clear();
    user.unlockInfo = std::move(r.templates);
    const Json& templates = GameConfigs::Get().templateConfig;
    if (templates.is_object()) {
        // Counts usable rows only: a skipped row does not use up a position in unlockInfo. With
        // the flags "101" and three usable rows, the first and the third are unlocked.
        std::size_t k = 0;
        for (auto it = templates.begin(); it != templates.end(); ++it) {
            const Json& row = *it;
            if (!row.is_object() || row.empty()) continue;
            const std::string& id = it.key();
            std::string typeId;
            // A typeid that is not text is written out as JSON, so 12 becomes "12". A row without
            // one is filed under the empty text, and a later row with the same typeid replaces the
            // earlier one.
            if (auto typeIt = row.find("typeid"); typeIt != row.end())
                typeId = typeIt->is_string() ? typeIt->get<std::string>() : typeIt->dump();
            user.typeIdToId[typeId] = id;
            UnlockInfo info;
            info.idx = static_cast<int>(k);
            if (auto power = row.find("unlock1"); power != row.end()) {
                // A number no int holds counts as none, as text that is no number does.
                if (power->is_number_integer()) engine::JsonNumberFits(*power, info.power);
                else if (power->is_string()) info.power = engine::ParseInt(power->get<std::string>()).value_or(0);
            }
            if (auto achievement = row.find("unlock2"); achievement != row.end() && achievement->is_string())
                info.achievement = achievement->get<std::string>();
            user.unlockConditions[id] = std::move(info);
            // A row past the end of the flags, or with any character other than '1', stays locked.
            if (k < user.unlockInfo.size() && user.unlockInfo[k] == '1') user.unlockDrawing.push_back(id);
            ++k;
        }
    }

    // A reply without progress must not wipe the progress held: the record only changes hands.
    if (section && stars)
        AnalysisCraftJson(*section, *stars);
    else
        TakeOverSaveRecord();
    // Runs after either branch, so the record is saved even when the reply brought no progress.
    SaveGameData();
    return true;
}

}  // namespace game

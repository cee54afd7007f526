// MenuProxy's achievement half: the checks that the screens run at fixed moments, the upload
// queue of changed records, and the dialog that announces what was completed or unlocked.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/SaveData.h"
#include "data/UserData.h"
#include "engine/log/Log.h"
#include "engine/mvc/Value.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/UtilPopup.h"
#include "framework/startup/UIDialogPage.h"
#include "menu/MenuNames.h"
#include "menu/MenuProxy.h"
#include "net/NetMgr.h"

namespace game {

namespace {

// Log texts are kept apart from the code that picks them: the first goes out when no reply
// arrived, the second is the prefix for a refused reply's dump.
constexpr std::string_view kNoServerLog = "连接服务器失败";
constexpr std::string_view kUploadFailedLog = "同步成就失败：\n";

// The requirement types counted here.
constexpr std::string_view kStarsOfLevels = "2001";     // listed levels with enough stars
constexpr std::string_view kStarsOfChapters = "2002";   // the chapters' levels with enough stars
constexpr std::string_view kFailuresOfLevel = "2003";   // failures of the level played
constexpr std::string_view kDistinctLevels = "2004";    // distinct levels finished in a row
constexpr std::string_view kFailuresOfAll = "2005";     // failures over the chapters' levels

// A table cell written as a number or as text, as text.
std::string TextOf(const engine::Json& value) {
    // Tables may spell the same value as 3 or "3", so both end up as the text "3" and compare
    // equal. A fraction, boolean, null or container gives "", which callers treat as absent.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return {};
}

// A table's or a reply's integer, written as a number or as decimal text.
std::optional<int> IntOf(const engine::Json& value) {
    std::int64_t n = 0;
    if (value.is_number_integer()) {
        // An unsigned number is checked before the conversion below, because one above the signed
        // 64-bit range could turn negative there and then pass the final range test.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return std::nullopt;
        n = value.get<std::int64_t>();
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
        // Rejects an empty text and a lone "-". The cap of 10 digits keeps std::stoll within 64
        // bits, so it cannot throw for overflow.
        if (text.size() == start || text.size() - start > 10) return std::nullopt;
        if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        n = std::stoll(text);
    } else {
        return std::nullopt;
    }
    // Ten digits can still exceed an int: "2147483648" passes the digit checks and is turned down
    // here, while "2147483647" is accepted.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}

// The server writes its flags as text ("true", "False") or as booleans.
std::optional<bool> BoolOf(const engine::Json& value) {
    // Numbers are not accepted as flags: 1 or "1" gives nullopt, and the caller then drops the
    // whole entry.
    if (value.is_boolean()) return value.get<bool>();
    if (!value.is_string()) return std::nullopt;
    std::string text = value.get<std::string>();
    // The cast through unsigned char is required, since std::tolower is undefined for negative
    // char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// Stricter than BoolOf: only a JSON boolean true counts, so the text "true" is a refusal. A true
// result also proves that the reply is an object, which the callers' later value() calls depend
// on.
bool Succeeded(const engine::Json& reply) {
    if (!reply.is_object()) return false;
    auto it = reply.find("success");
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// Maps a level id to its index in the per-stage lists of the save record. A negative index is
// treated like an unknown level, because cast to size_t it would become a huge number.
std::optional<std::size_t> StageOf(int level) {
    const auto& stages = GlobalData::Get().stageIdToId;
    auto it = stages.find(level);
    if (it == stages.end() || it->second < 0) return std::nullopt;
    return static_cast<std::size_t>(it->second);
}

// The lists can be shorter than the stage index, so a stage not stored yet, like an unknown one,
// reads as 0 stars or 0 failures.
int At(const std::vector<int>& list, std::optional<std::size_t> stage) {
    return stage && *stage < list.size() ? list[*stage] : 0;
}

// Every level id of the first chapter and every one but the last (its chapter-complete entry) of
// each later chapter.
std::vector<int> ChapterLevels() {
    std::vector<int> levels;
    const auto& chapters = GameConfigs::Get().mainConfig;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        const auto& ids = chapters[c].configId;
        // With chapters of 10 and 12 ids the result holds 10 + 11 = 21 levels. The empty test
        // keeps size() - 1 from wrapping around for a later chapter without ids.
        const std::size_t count = c == 0 ? ids.size() : (ids.empty() ? 0 : ids.size() - 1);
        levels.insert(levels.end(), ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count));
    }
    return levels;
}

// Raises the record's step to `value`; false (nothing changes) when that is no rise.
bool Raise(AchItem& record, int value) {
    // An equal value is refused too, so callers skip the save and the upload when a repeated check
    // finds nothing new.
    if (value <= record.step) return false;
    record.step = value;
    return true;
}

}  // namespace

// Ids that are no integer are skipped, and an id listed twice counts twice. For stars 3, 1, 2 and
// a `star` of 2 the result is 2. A level without a stage reads as 0 stars, so it counts only when
// `star` is 0 or less.
int MenuProxy::CheckStarNumber(const engine::Json& levels, int star) {
    if (!levels.is_array()) return 0;
    const auto& stars = UserData::Get().curCraftData().subTitleStar;
    int count = 0;
    for (const auto& id : levels)
        if (const auto level = IntOf(id); level && At(stars, StageOf(*level)) >= star) ++count;
    return count;
}

// The usual check: nothing is reset and the dialog opens for whatever was completed.
void MenuProxy::CheckAchievement(std::vector<std::string> ids) { CheckAchievement(false, true, std::move(ids)); }

void MenuProxy::CheckAchievement(bool reset, bool show, std::vector<std::string> ids) {
    const engine::Json& table = GameConfigs::Get().achConfig;
    UserData& user = UserData::Get();
    SaveData& save = user.saveData;
    auto& records = save.achData.userData;
    const GlobalMgr* global = GlobalMgr::Instance();
    // Without a GlobalMgr the check runs as the main set with level 0.
    const int contentSet = global ? global->dlcType : 0;
    const int nowLevel = global ? global->nowLevel : 0;

    for (const std::string& id : ids) {
        // The record must exist beforehand, since the records[id] below would otherwise create a
        // blank one.
        if (!table.is_object() || !table.contains(id) || !records.contains(id)) continue;
        const engine::Json& row = table[id];
        if (!row.is_object()) continue;
        const engine::Json require = row.value("require", engine::Json::object());
        // A requirement that is not an object gives an empty type, which matches none of the
        // counted types and ends in the notification branch. The counted branches can therefore
        // call require.value() without testing again.
        const std::string type = require.is_object() ? TextOf(require.value("type", engine::Json())) : std::string();
        const int dlctype = IntOf(row.value("dlctype", engine::Json(-1))).value_or(-1);
        AchItem& record = records[id];
        // A completed record is final for these checks: it is neither counted, announced again nor
        // reset.
        if (record.iscomplete) continue;
        // A dlctype of -1, also used when the cell is absent or unreadable, makes the achievement
        // count in either content set.
        if (dlctype != -1 && dlctype != contentSet) continue;
        const int star = require.is_object() ? IntOf(require.value("star", engine::Json(0))).value_or(0) : 0;

        if (type == kStarsOfLevels) {
            if (!Raise(record, CheckStarNumber(require.value("item", engine::Json::array()), star))) continue;
            if (record.step == record.total) record.iscomplete = true;
            // Must follow the completion test above, because AppendToServer queues an id for the
            // dialog only if its record is already complete. The same order holds in the other
            // branches.
            AppendToServer(id, true);
        } else if (type == kStarsOfChapters) {
            // Reads the main set's record whichever set is in use, unlike the listed-levels type,
            // which reads the current one.
            const auto& stars = save.craftData.at(0).subTitleStar;
            int count = 0;
            for (int level : ChapterLevels())
                if (At(stars, StageOf(level)) >= star) ++count;
            if (!Raise(record, count)) continue;
            if (record.step == record.total) record.iscomplete = true;
            AppendToServer(id, true);
        } else if (type == kFailuresOfLevel) {
            CraftData& main = save.craftData.at(0);
            const auto stage = StageOf(nowLevel);
            if (!stage) continue;
            // The failure list has to reach this index before the increment below writes to it.
            main.EnsureStageCount(*stage + 1);
            // The failure itself is counted here, as part of the check, so each evaluation of such
            // an id adds one even if the step then does not rise.
            const int failures = ++main.subTitleFiled[*stage];
            if (!Raise(record, failures)) continue;
            if (record.step >= record.total) {
                // The step is capped so that progress never shows beyond the goal: a count of 12
                // against a total of 10 is stored as 10.
                record.step = record.total;
                record.iscomplete = true;
            }
            AppendToServer(id, true);
        } else if (type == kDistinctLevels) {
            if (reset) {
                // Step and lists go back together, because the step rises only for a level missing
                // from the list; an old list would block levels of the new run.
                record.step = 0;
                save.X401.clear();
                save.X402.clear();
                save.X403.clear();
            } else {
                std::vector<int> scratch;
                std::vector<int>& list =
                    id == "X401" ? save.X401 : id == "X402" ? save.X402 : id == "X403" ? save.X403 : scratch;
                // For an id with its own list, finishing levels 7, 8, 7, 9 takes the step through
                // 1, 2, 2, 3: the second 7 is already listed.
                if (std::find(list.begin(), list.end(), nowLevel) == list.end()) {
                    record.step += 1;
                    list.push_back(nowLevel);
                }
                if (record.step == record.total) {
                    // The collected levels are no longer needed, as a complete record is skipped
                    // from now on.
                    list.clear();
                    record.iscomplete = true;
                }
            }
            AppendToServer(id, true);
        } else if (type == kFailuresOfAll) {
            // Sums the failures stored for the set in use and adds none itself: 3, 0 and 2
            // failures give 5.
            const auto& failed = user.curCraftData().subTitleFiled;
            int sum = 0;
            for (int level : ChapterLevels()) sum += At(failed, StageOf(level));
            if (!Raise(record, sum)) continue;
            if (record.step >= record.total) {
                record.step = record.total;
                record.iscomplete = true;
            }
            AppendToServer(id, true);
        } else {
            // The screens that count this type find the record by its aid and advance it there.
            SendNotification(kExecuteAchievementNotification, engine::Value::Record(std::make_shared<AchItem>(record)));
        }
    }
    // Runs once after the loop, so achievements completed in the same check share one dialog.
    if (show) ShowAchDialog();
    // Tests the whole queue and not just this call's ids, so records left by an upload that failed
    // earlier are sent again here.
    if (!UserData::Get().saveData.achData.userAppend.empty()) UploadAchievement();
}

void MenuProxy::AppendToServer(const std::string& id, bool show) {
    AchievementData& data = UserData::Get().saveData.achData;
    // One entry per id is enough, since the upload reads the record's values when it is sent, not
    // when it was queued.
    if (std::find(data.userAppend.begin(), data.userAppend.end(), id) == data.userAppend.end())
        data.userAppend.push_back(id);
    if (show && std::find(showAchSeq.begin(), showAchSeq.end(), id) == showAchSeq.end()) {
        auto record = data.userData.find(id);
        if (record != data.userData.end() && record->second.iscomplete) showAchSeq.push_back(id);
    }
    // Saves even if the id was queued before, because the caller has usually just changed its
    // record; progress and queue then survive a restart before the upload.
    UserData::SaveGameData();
}

void MenuProxy::UploadAchievement() {
    const AchievementData& data = UserData::Get().saveData.achData;
    NetMgr* net = NetMgr::Instance();
    // The reply callback is bound to lifetime_, so without it no request may start.
    if (data.userAppend.empty() || !net || !lifetime_) return;
    engine::Json body = engine::Json::array();
    const int uid = UserData::Get().userId;
    for (const std::string& id : data.userAppend) {
        auto record = data.userData.find(id);
        // A queued id without a record is left out of the request but does not stop the others.
        if (record == data.userData.end()) continue;
        const AchItem& item = record->second;
        body.push_back({{"id", item.id},
                        {"aid", item.aid},
                        {"uid", uid},
                        {"step", item.step},
                        {"total", item.total},
                        {"isfocus", item.isfocus}});
    }
    // The queue is left as it is while the request runs; only a successful reply empties it.
    net->UploadAchievement(body, NetMgr::ReplyCallback(*lifetime_, [this](const engine::Json& reply) {
                               UploadAchievementCallBack(reply);
                           }));
}

void MenuProxy::UploadAchievementCallBack(const engine::Json& reply) {
    if (reply.is_null()) {
        engine::LogWarning(kNoServerLog);
        return;
    }
    if (!Succeeded(reply)) {
        engine::LogWarning(std::string(kUploadFailedLog) + reply.dump());
        return;
    }
    AchievementData& data = UserData::Get().saveData.achData;
    // A success without an "achieves" array changes no record but still counts as delivered, so
    // the queue is emptied below.
    const engine::Json achieves = reply.value("achieves", engine::Json::array());
    if (achieves.is_array())
        for (const auto& entry : achieves) {
            if (!entry.is_object()) continue;
            const std::string aid = TextOf(entry.value("aid", engine::Json()));
            // Records are keyed by the text `aid`; the entry's `id` is a separate number that is
            // merely copied into the record.
            auto record = data.userData.find(aid);
            if (aid.empty() || record == data.userData.end()) continue;
            const auto id = IntOf(entry.value("id", engine::Json()));
            const auto step = IntOf(entry.value("step", engine::Json()));
            const auto total = IntOf(entry.value("total", engine::Json()));
            const auto complete = BoolOf(entry.value("iscomplete", engine::Json()));
            const auto focus = BoolOf(entry.value("isfocus", engine::Json()));
            const auto award = BoolOf(entry.value("isaward", engine::Json()));
            // The time alone may be missing: an absent or null time is stored as "", while any
            // other non-text value rejects the entry.
            const engine::Json time = entry.value("time", engine::Json(""));
            // An entry is taken whole or not at all, so a record never mixes two states.
            if (!id || !step || !total || !complete || !focus || !award || !(time.is_string() || time.is_null())) {
                engine::LogError(fmt::format("[MenuProxy.UploadAchievementCallBack] the record of {} cannot be applied: {}",
                                             aid, entry.dump()));
                continue;
            }
            AchItem& item = record->second;
            item.id = *id;
            item.step = *step;
            item.total = *total;
            item.iscomplete = *complete;
            item.isfocus = *focus;
            item.isaward = *award;
            item.time = time.is_string() ? time.get<std::string>() : std::string();
        }
    data.userAppend.clear();
    UserData::SaveGameData();
}

void MenuProxy::AppendToDialog(std::string msg) { showUnlockSeq.push_back(std::move(msg)); }

void MenuProxy::ShowAchDialog() {
    std::vector<std::string> lines = std::move(showUnlockSeq);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly before new lines
    // can be queued.
    showUnlockSeq.clear();
    // Repeats are compared by finished text, so two achievements that unlock the same template
    // give one line. The ready-made lines already in place keep their order.
    const auto add = [&lines](std::string line) {
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
    };
    const engine::Json& table = GameConfigs::Get().achConfig;
    const engine::Json& templates = GameConfigs::Get().templateConfig;
    for (const std::string& id : showAchSeq) {
        if (!table.is_object() || !table.contains(id) || !table[id].is_object()) continue;
        const engine::Json& row = table[id];
        // An id without an "N", such as "X401", gets one line with its title. The others are
        // announced only through their rewards, so one without a type "3" reward adds nothing.
        if (id.find('N') == std::string::npos) {
            add(Util::Words("G_106") + "\n- " + Util::Words(TextOf(row.value("title", engine::Json()))) + " -");
            continue;
        }
        // An automatically claimed achievement names the templates its rewards unlock.
        const engine::Json rewards = row.value("reward", engine::Json::array());
        if (!rewards.is_array()) continue;
        for (const auto& reward : rewards) {
            if (!reward.is_object() || TextOf(reward.value("type", engine::Json())) != "3") continue;
            const engine::Json positions = reward.value("id", engine::Json::array());
            if (!positions.is_array()) continue;
            for (const auto& position : positions) {
                const std::string key = TextOf(position);
                // A position missing from the template table is passed over and the remaining ones
                // are still announced.
                if (key.empty() || !templates.is_object() || !templates.contains(key) || !templates[key].is_object())
                    continue;
                add(Util::Words("G_107") + "\n- " + Util::Words(TextOf(templates[key].value("typename", engine::Json()))) +
                    " -");
            }
        }
    }
    // Leaves before showAchSeq is cleared, so ids that gave no line stay queued for a later call.
    if (lines.empty()) return;
    UIDialogPage::Open(DialogType::Popup, std::move(lines));
    showAchSeq.clear();
}

void MenuProxy::ShowAchDialogLater(float seconds) {
    if (!lifetime_) return;
    // The delay is tied to lifetime_, so the captured `this` is not used after the proxy's
    // removal. The lines are gathered when the delay ends and include what was queued meanwhile.
    Util::DelayInvoke(*lifetime_, seconds, [this] { ShowAchDialog(); });
}

}  // namespace game

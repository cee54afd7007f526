/*
 * Brings a save record into the shape that code indexing it relies on. Repair works from the
 * outside in, first the number of progress entries, then each entry through EnsureStageCount, so
 * the per-set pass also covers entries just added. Damage is mended in memory only; nothing is
 * written here.
 */
#include "data/SaveData.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace game {

// The longest list counts as well as the request, so no list is ever shortened: lengths 100, 80
// and 120 with count 100 all become 120.
void CraftData::EnsureStageCount(std::size_t count) {
    count = std::max({count, subMapUnlock.size(), subTitleStar.size(), subTitleFiled.size()});
    subMapUnlock.resize(count, 0);
    subTitleStar.resize(count, 0);
    subTitleFiled.resize(count, 0);
}

engine::Json SaveData::DefaultThirdPartyIds() {
    engine::Json ids = engine::Json::object();
    for (const char* platform : {"imei", "apple", "google", "huawei"}) ids[platform] = "";
    return ids;
}

bool SaveData::Repair() {
    bool mended = false;
    auto warn = [&mended](std::string_view what) {
        engine::LogWarning("[SaveData.Repair] " + std::string(what));
        mended = true;
    };
    if (craftData.size() < static_cast<std::size_t>(kContentSetCount)) {
        warn("progress entries missing; new ones added");
        craftData.resize(kContentSetCount);
    }
    if (dlcType < 0 || dlcType >= kContentSetCount) {
        warn("content set " + std::to_string(dlcType) + " does not exist; the main set is current");
        dlcType = 0;
    }
    for (auto& set : craftData) {
        std::size_t before = set.subMapUnlock.size() + set.subTitleStar.size() + set.subTitleFiled.size();
        set.EnsureStageCount(CraftData::kNewStageCount);
        // Lists only grow, so the old total equals three times the new length only if none
        // changed: 100 + 80 + 100 is 280, not 300.
        if (set.subMapUnlock.size() * 3 != before) warn("per-stage lists of unequal or short length padded");
        bool clamped = false;
        for (int& stars : set.subTitleStar) {
            int fixed = std::clamp(stars, 0, 3);
            clamped |= fixed != stars;
            stars = fixed;
        }
        if (clamped) warn("star counts outside 0..3 clamped");
    }
    if (recentChallenge.size() < 3) {
        warn("recent community levels padded to three slots");
        recentChallenge.resize(3, -1);
    }
    bool idsOk = thirdPartyIds.is_object();
    // A single id that is not a text discards the whole object.
    if (idsOk)
        for (const auto& [platform, id] : thirdPartyIds.items()) idsOk = idsOk && id.is_string();
    if (!idsOk) {
        warn("platform ids unreadable; cleared");
        thirdPartyIds = DefaultThirdPartyIds();
    }
    return mended;
}

}  // namespace game

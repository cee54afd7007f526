#include "menu/PopupsProxy.h"

#include <limits>

namespace game {

int PopupsProxy::FirstPassReward() const {
    if (levelData.myGrade > 0) return 0;
    if (!templateJson.is_object()) return 0;
    const auto reward = templateJson.find("reward");
    if (reward == templateJson.end() || !reward->is_array() || reward->size() < 2) return 0;
    const engine::Json& coins = (*reward)[1];
    // A template row is content, yet a reward that is no whole, non-negative count pays nothing.
    if (!coins.is_number_integer()) return 0;
    const auto value = coins.get<std::int64_t>();
    if (value < 0 || value > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(value);
}

}  // namespace game

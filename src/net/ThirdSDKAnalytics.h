#pragma once
// The analytics facade: screens report page changes, level starts and named events here. No
// analytics service is attached in this build, so every hook does nothing; they stay so that one
// can be attached without touching the callers.
#include <map>
#include <string>

namespace game {

class ThirdSDKAnalytics {
public:
    static void StartWithAppKeyAndChannelId(const std::string& /*appKey*/, const std::string& /*channelId*/) {}
    static void SetLogEnabled(bool /*enabled*/) {}
    static void PageBegin(const std::string& /*pageName*/) {}
    static void PageEnd(const std::string& /*pageName*/) {}
    static void StartLevel(const std::string& /*level*/) {}
    static void FinishLevel(const std::string& /*level*/) {}
    static void FailLevel(const std::string& /*level*/) {}
    static void Event(const std::string& /*eventId*/, const std::string& /*label*/) {}
    static void Event(const std::string& /*eventId*/, const std::map<std::string, std::string>& /*attributes*/) {}
};

}  // namespace game

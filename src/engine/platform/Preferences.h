#pragma once
// The preference store: small typed values by key, kept as one JSON file in the user's config
// folder. Every change is written through at once (atomically), so a crash never loses or tears
// it. Each key holds one kind of value; reading it as another kind gives the default.
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace engine {

class Preferences {
public:
    // `folder` holds prefs.json; empty means Paths::ConfigDir().
    explicit Preferences(std::string folder = {});

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    // Non-finite values cannot be stored (JSON has no such numbers) and are refused.
    void SetFloat(std::string_view key, float value);
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes the file now; changes are already written as they happen, so this only reports.
    bool Save();

    const std::string& filePath() const { return path_; }

private:
    void Load();
    bool Write();
    const Json* Find(std::string_view key) const;

    std::string folder_;
    std::string path_;
    Json values_ = Json::object();
};

}  // namespace engine

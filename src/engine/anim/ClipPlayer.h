#pragma once
// The simple clip player: clips by name, one playing at a time, forwards or backwards. A clip
// that does not loop stops at its end (or, backwards, at its start) and leaves its last pose.
// Clips come from the "clips" property (a list of clip JSON, see AnimationClip.h) or AddClip.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Properties.h"

namespace engine {

class ClipPlayer : public Component {
public:
    static constexpr std::string_view kTypeName = "ClipPlayer";

    static void Describe(Properties<ClipPlayer>& p);

    // A clip of the same name is replaced.
    void AddClip(AnimationClip clip);
    const AnimationClip* GetClip(std::string_view name);
    std::vector<std::string> clipNames();  // in the order they were added

    // Plays from the start (or backwards from the end), stopping any other clip; false with a
    // warning when there is no such clip.
    bool Play(std::string_view name);
    bool PlayBackwards(std::string_view name);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name);
    bool isPlaying();
    // The playing position of a clip in seconds; setting it takes effect at the next update.
    float GetTime(std::string_view name);
    void SetTime(std::string_view name, float seconds);
    // Poses the objects at that time of the clip at once, playing or not.
    void Sample(std::string_view name, float seconds);

protected:
    void Awake() override;
    void Update() override;

private:
    struct Entry {
        AnimationClip clip;
        float time = 0;
        float speed = 1;
        bool playing = false;
    };
    void EnsureLoaded();
    Entry* Find(std::string_view name, const char* method);
    bool Start(std::string_view name, bool backwards, const char* method);

    Json clipsData_;
    bool loaded_ = false;
    std::vector<Entry> entries_;
};

}  // namespace engine

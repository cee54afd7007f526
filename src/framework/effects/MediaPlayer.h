#pragma once
// The video player of the logo, as this platform plays it: a video is described by a text asset
// {"length": seconds} (the phone build packs the film itself), and playing it takes that long on
// the unscaled clock. Its listeners hear, in order, that it started, that the first frame is
// ready and that it finished playing; a video that cannot be played reports an error instead.
// Every event is raised from the player's own frame update, never inside Play.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/OwnedEvent.h"

namespace engine {
template <class T>
class Properties;
}

namespace game {

class MediaPlayer : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "MediaPlayer";

    enum class EventType { Started, FirstFrameReady, FinishedPlaying, Error };
    enum ErrorCode { kNoError = 0, kLoadFailed = 1, kDecodeFailed = 2 };
    using Listener = std::function<void(MediaPlayer& player, EventType type, int errorCode)>;

    // "bundle:path" of the video's description.
    std::string videoPath;
    bool autoPlay = true;

    static void Describe(engine::Properties<MediaPlayer>& p);

    // Listeners are dropped, not called, once their owner has died.
    void AddListener(engine::OwnerToken owner, Listener listener);
    void RemoveAllListeners() { listeners_.RemoveAll(); }

    // Starts from the beginning; the outcome is reported through the events.
    void Play();
    void Stop();
    bool isPlaying() const { return state_ == State::Playing; }
    // Seconds played, and the video's length (0 until a video has been opened).
    float time() const { return time_; }
    float length() const { return length_; }

protected:
    void Start() override;
    void Update() override;

private:
    enum class State { Idle, Opening, Playing, Failed };
    void Raise(EventType type, int errorCode = kNoError);

    engine::OwnedEvent<MediaPlayer&, EventType, int> listeners_;
    State state_ = State::Idle;
    int error_ = kNoError;
    float time_ = 0;
    float length_ = 0;
    bool firstFrame_ = false;
};

}  // namespace game

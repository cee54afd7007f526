/*
 * Simulates playback as a small state machine that Update advances. Play only reads the
 * description and sets the state; Update then raises Started on one frame, FirstFrameReady on the
 * next, and FinishedPlaying once the clock reaches the length. A failed Play leaves its code in
 * error_ for the next Update to report. State is changed before each event is raised, so a
 * listener may call Play or Stop from inside it.
 */
#include "framework/effects/MediaPlayer.h"

#include <cmath>

#include "engine/app/AppContext.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Properties.h"
#include "engine/json/JsonNumber.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"

namespace game {

void MediaPlayer::Describe(engine::Properties<MediaPlayer>& p) {
    p.String("videoPath", &MediaPlayer::videoPath).Bool("autoPlay", &MediaPlayer::autoPlay);
}

void MediaPlayer::AddListener(engine::OwnerToken owner, Listener listener) {
    listeners_.Add(std::move(owner), std::move(listener));
}

void MediaPlayer::Start() {
    // A Play called before Start has already left Idle, so it is not restarted here.
    if (autoPlay && state_ == State::Idle) Play();
}

void MediaPlayer::Play() {
    time_ = 0;
    firstFrame_ = false;
    error_ = kNoError;
    length_ = 0;
    state_ = State::Opening;
    auto* context = engine::AppContext::Current();
    auto asset = context && context->bundles().HasAsset(videoPath, engine::TextAsset::kAssetKind)
                     ? context->bundles().LoadAsset<engine::TextAsset>(videoPath)
                     : nullptr;
    if (!asset) {
        engine::LogWarning("[MediaPlayer.Play] no video \"" + videoPath + "\"");
        error_ = kLoadFailed;
        state_ = State::Failed;
        return;
    }
    auto description = engine::ParseJson(asset->text(), videoPath);
    const engine::Json* length = description && description->is_object() && description->contains("length")
                                     ? &(*description)["length"]
                                     : nullptr;
    float seconds = 0;
    // A length of zero is accepted: FirstFrameReady and FinishedPlaying are then raised in the
    // same update.
    if (!length || !engine::JsonNumberFits(*length, seconds) || seconds < 0) {
        engine::LogWarning("[MediaPlayer.Play] video \"" + videoPath + "\" has no valid \"length\"");
        error_ = kDecodeFailed;
        state_ = State::Failed;
        return;
    }
    length_ = seconds;
}

void MediaPlayer::Stop() {
    // Failed is kept, so an error not yet reported still reaches the listeners.
    if (state_ != State::Failed) state_ = State::Idle;
}

void MediaPlayer::Update() {
    switch (state_) {
        case State::Idle:
            return;
        case State::Failed:
            if (error_ != kNoError) {
                const int code = error_;
                // Cleared before the call, so the error is reported once and a listener that calls
                // Play can leave a new one.
                error_ = kNoError;
                Raise(EventType::Error, code);
            }
            return;
        case State::Opening:
            state_ = State::Playing;
            Raise(EventType::Started);
            return;
        case State::Playing:
            if (!firstFrame_) {
                firstFrame_ = true;
                Raise(EventType::FirstFrameReady);
                // The listener may have stopped or restarted the video, and the clock must not
                // advance then.
                if (state_ != State::Playing) return;
            }
            time_ += engine::Time::unscaledDeltaTime();
            if (time_ >= length_) {
                // Caps the overshoot: with a length of 1 and frames of 0.4, the third frame
                // reaches 1.2 and time() reports 1.
                time_ = length_;
                state_ = State::Idle;
                Raise(EventType::FinishedPlaying);
            }
            return;
    }
}

void MediaPlayer::Raise(EventType type, int errorCode) { listeners_.Invoke(*this, type, errorCode); }

}  // namespace game

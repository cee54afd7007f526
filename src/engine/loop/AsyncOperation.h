#pragma once
// A long-running operation stepped by the main loop (scene loads, bundle loads, downloads).
// Tasks can co_await it; callers may poll isDone() and progress().
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_; }
    float progress() const { return progress_; }  // 0..1
    // Scene loads stop at 0.9 while this is false and finish once it is set.
    bool allowSceneActivation = true;

    // Called once, on the main thread, when the operation finishes (at once if it already has).
    void OnCompleted(std::function<void(AsyncOperation&)> callback) {
        if (done_) {
            callback(*this);
            return;
        }
        completed_.push_back(std::move(callback));
    }

    // For the operation's driver.
    void SetProgress(float p) { progress_ = p; }
    void Finish() {
        if (done_) return;
        done_ = true;
        progress_ = 1;
        auto callbacks = std::move(completed_);
        completed_.clear();
        for (auto& c : callbacks) c(*this);
    }

private:
    bool done_ = false;
    float progress_ = 0;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine

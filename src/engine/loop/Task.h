#pragma once
// Resumable tasks: C++20 coroutines run by the loop's TaskScheduler.
//
//   Task FadeOut(Ref<CanvasGroup> group) {
//       while (group && group->alpha() > 0) {
//           group->SetAlpha(group->alpha() - Time::deltaTime());
//           co_await NextFrame();
//       }
//   }
//   TaskScheduler::Current()->StartTask(*this, FadeOut(group));
//
// Rules the compiler (g++ 12) needs us to keep: a task is a member or free function taking its
// parameters by value (never a capturing lambda), with at most one co_await per statement, and no
// lambda written inside a co_await expression (g++ 12 destroys such a closure twice), so a
// condition is named first:
//
//   std::function<bool()> loaded = [bundle] { return bundle->isLoaded(); };
//   co_await WaitUntil(std::move(loaded));
//
// A task's first segment runs at once inside StartTask, up to its first co_await. Frames belong to
// the scheduler, never to the Task object once started, and are destroyed only at a safe point
// outside any resume (when the scheduler next runs a pass, or at the end of the frame), so a task
// may stop itself or destroy its own owner and then co_await. A task whose owner died is never
// resumed again. An exception that leaves a task is logged as "[Task] ..." and ends the task; one
// that leaves an awaited sub-task is rethrown in its parent at the co_await.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ScopedCurrent.h"
#include "engine/loop/AsyncOperation.h"
#include "engine/loop/LoopOwner.h"
#include "engine/loop/Time.h"

namespace engine {

class TaskScheduler;
class PlayerLoop;
struct SubTaskAwaiter;
namespace detail {
struct TaskRecord;
}

class [[nodiscard]] Task {
public:
    struct promise_type {
        Task get_return_object() noexcept { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { escaped = std::current_exception(); }

        detail::TaskRecord* record = nullptr;  // set when the scheduler adopts the frame
        std::exception_ptr escaped;            // what left this frame's body
        std::exception_ptr fromChild;          // what left an awaited sub-task, rethrown here
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    // A task nobody started still owns its (never resumed) frame.
    ~Task() {
        if (handle_) handle_.destroy();
    }

    bool valid() const { return static_cast<bool>(handle_); }

    // `co_await Child(...)` runs the child at once and resumes here when it finishes.
    SubTaskAwaiter operator co_await() && noexcept;

private:
    friend class TaskScheduler;
    friend SubTaskAwaiter SubTask(Task task);
    explicit Task(Handle handle) : handle_(handle) {}
    Handle Release() { return std::exchange(handle_, {}); }
    Handle handle_;
};

// Awaiters. Each keeps nothing but its own arguments; what a waiting task needs is stored in its
// record at the scheduler, which decides when to resume it.
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle handle) const;
    void await_resume() const noexcept {}
};

struct EndOfFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle handle) const;
    void await_resume() const noexcept {}
};

struct SecondsAwaiter {
    float seconds;
    bool realtime;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle handle) const;
    void await_resume() const noexcept {}
};

struct PredicateAwaiter {
    std::function<bool()> predicate;
    bool resumeWhen;  // the predicate's value that ends the wait
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle handle);
    void await_resume() const noexcept {}
};

struct OperationAwaiter {
    AsyncOperationPtr operation;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle handle);
    void await_resume() const noexcept {}
};

struct SubTaskAwaiter {
    explicit SubTaskAwaiter(Task::Handle child) : child_(child) {}
    SubTaskAwaiter(SubTaskAwaiter&& other) noexcept
        : child_(std::exchange(other.child_, {})), parent_(std::exchange(other.parent_, {})) {}
    SubTaskAwaiter& operator=(SubTaskAwaiter&&) = delete;
    // A child that was never adopted (its parent was stopped first) was never resumed either.
    ~SubTaskAwaiter() {
        if (child_) child_.destroy();
    }
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle parent);
    void await_resume();

private:
    Task::Handle child_;
    Task::Handle parent_;
};

inline SubTaskAwaiter Task::operator co_await() && noexcept { return SubTaskAwaiter(Release()); }

// Resumes on the next frame, after World::Update (also when awaited between frames: the next Step).
inline NextFrameAwaiter NextFrame() { return {}; }
// Resumes in this frame's end-of-frame pass, after LateUpdate (the next one when already in it).
inline EndOfFrameAwaiter WaitEndOfFrame() { return {}; }
// Resumes on the first frame, not before the next one, at which the scaled (or unscaled) clock
// has moved on by `seconds`. Under timeScale 0 WaitSeconds never ends; WaitSecondsRealtime does.
inline SecondsAwaiter WaitSeconds(float seconds) { return {seconds, false}; }
inline SecondsAwaiter WaitSecondsRealtime(float seconds) { return {seconds, true}; }
// Goes on at once when the condition already holds; otherwise asks again once per frame, after
// World::Update, while the task's owner lives.
inline PredicateAwaiter WaitUntil(std::function<bool()> predicate) { return {std::move(predicate), true}; }
inline PredicateAwaiter WaitWhile(std::function<bool()> predicate) { return {std::move(predicate), false}; }

namespace detail {
template <class F>
inline constexpr bool kIsUnnamedCallable =
    std::is_class_v<std::remove_cvref_t<F>> && !std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>>;
template <class>
inline constexpr bool kAlwaysFalse = false;
}  // namespace detail

// A lambda passed straight in would be a closure inside the co_await expression: refused.
template <class F, std::enable_if_t<detail::kIsUnnamedCallable<F>, int> = 0>
PredicateAwaiter WaitUntil(F&&) {
    static_assert(detail::kAlwaysFalse<F>,
                  "name the condition first (std::function<bool()> c = ...; co_await WaitUntil(std::move(c)))");
    return {};
}
template <class F, std::enable_if_t<detail::kIsUnnamedCallable<F>, int> = 0>
PredicateAwaiter WaitWhile(F&&) {
    static_assert(detail::kAlwaysFalse<F>,
                  "name the condition first (std::function<bool()> c = ...; co_await WaitWhile(std::move(c)))");
    return {};
}
// Goes on at once when the operation is done; otherwise on the first frame pass that finds it done.
// The waiting task keeps the operation alive.
inline OperationAwaiter Await(AsyncOperationPtr operation) { return {std::move(operation)}; }
// Runs the child at once as part of this task (stopping this task stops it too).
inline SubTaskAwaiter SubTask(Task task) { return SubTaskAwaiter(task.Release()); }

// A weak handle to a started task.
class TaskHandle {
public:
    TaskHandle() = default;
    // Never resumed again; its frames go at the scheduler's next safe point.
    void Stop();
    // Started, not finished, not stopped, and its owner was alive when last looked at.
    bool IsRunning() const;

private:
    friend class TaskScheduler;
    explicit TaskHandle(std::weak_ptr<detail::TaskRecord> record) : record_(std::move(record)) {}
    std::weak_ptr<detail::TaskRecord> record_;
};

// One per player loop; runs and owns every task's frames.
class TaskScheduler {
public:
    explicit TaskScheduler(const TimeState& time);
    ~TaskScheduler();  // destroys every frame still held
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // The live loop's scheduler (nullptr without a loop).
    static TaskScheduler* Current();

    // Runs the first segment at once. An empty task or a dead owner logs and returns an empty handle.
    TaskHandle StartTask(LoopOwner owner, Task task);
    // Returns how many were running.
    int StopAllTasks(const LoopOwner& owner);
    void StopAll();

    std::size_t runningCount() const;
    // Frames (a task's own and its sub-tasks') not destroyed yet, stopped ones included.
    std::size_t liveFrameCount() const;

private:
    friend class PlayerLoop;
    friend struct CurrentSlot<TaskScheduler>;
    friend class TaskHandle;
    friend struct NextFrameAwaiter;
    friend struct EndOfFrameAwaiter;
    friend struct SecondsAwaiter;
    friend struct PredicateAwaiter;
    friend struct OperationAwaiter;
    friend struct SubTaskAwaiter;

    static void SetCurrent(TaskScheduler* scheduler);

    // Driven by the player loop, in this order each frame.
    void BeginFrame();
    void ResumeFramePass();       // next frame, seconds, predicates, operations
    void ResumeEndOfFramePass();  // end of frame
    void EndFrame();              // frees what stopped or finished

    void Run(detail::TaskRecord& record);
    void Stop(detail::TaskRecord& record);
    bool Due(detail::TaskRecord& record);
    void Collect(bool force = false);
    std::int64_t NextFrameTarget() const;
    std::int64_t EndOfFrameTarget() const;

    const TimeState& time_;
    std::vector<std::shared_ptr<detail::TaskRecord>> records_;  // in start order
    std::vector<Task::Handle> finishedChildren_;
    std::vector<std::shared_ptr<detail::TaskRecord>> dead_;  // scratch for Collect
    int depth_ = 0;  // > 0 while a task or a pass is on the stack: no frame may go then
    bool inFrame_ = false;
    bool inEndOfFramePass_ = false;
    bool dirty_ = false;
};

// Shorthands for the current loop's scheduler (log an error without one).
TaskHandle StartTask(LoopOwner owner, Task task);
int StopAllTasks(const LoopOwner& owner);

}  // namespace engine

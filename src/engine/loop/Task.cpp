#include "engine/loop/Task.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/log/Log.h"

namespace engine {

namespace detail {

enum class WaitKind : std::uint8_t {
    None,  // running, or not started
    Run,   // a sub-task was just pushed: run it before returning to the caller
    Frame,
    Seconds,
    SecondsRealtime,
    Predicate,
    Operation,
    EndOfFrame,
};

enum class TaskState : std::uint8_t { Running, Finished, Stopped };

struct TaskRecord {
    TaskRecord(TaskScheduler* s, LoopOwner o) : scheduler(s), owner(std::move(o)) {}

    TaskScheduler* scheduler;
    LoopOwner owner;
    Task::Handle root;
    std::vector<Task::Handle> children;  // awaited sub-tasks, innermost last
    TaskState state = TaskState::Running;
    WaitKind wait = WaitKind::None;
    bool resumeWhen = true;
    std::int64_t frame = 0;  // the earliest frame whose pass may resume it
    double deadline = 0;
    std::function<bool()> predicate;
    AsyncOperationPtr operation;

    Task::Handle Leaf() const { return children.empty() ? root : children.back(); }
};

}  // namespace detail

using detail::TaskRecord;
using detail::TaskState;
using detail::WaitKind;

namespace {

TaskScheduler* currentScheduler = nullptr;

// Frame times are sums of floats; a wait of exactly the stepped time must not miss by rounding.
constexpr double kTimeEpsilon = 1e-6;

std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

TaskRecord& RecordOf(Task::Handle handle) {
    assert(handle.promise().record && "a task awaited before its scheduler adopted it");
    return *handle.promise().record;
}

}  // namespace

// Awaiters ------------------------------------------------------------------------------------------
// Each returns true to stay suspended. A stopped task stays suspended at any await (the scheduler
// never resumes it again), even one that would otherwise go on at once.

bool NextFrameAwaiter::await_suspend(Task::Handle handle) const {
    TaskRecord& r = RecordOf(handle);
    if (r.state != TaskState::Running) return true;
    r.wait = WaitKind::Frame;
    r.frame = r.scheduler->NextFrameTarget();
    return true;
}

bool EndOfFrameAwaiter::await_suspend(Task::Handle handle) const {
    TaskRecord& r = RecordOf(handle);
    if (r.state != TaskState::Running) return true;
    r.wait = WaitKind::EndOfFrame;
    r.frame = r.scheduler->EndOfFrameTarget();
    return true;
}

bool SecondsAwaiter::await_suspend(Task::Handle handle) const {
    TaskRecord& r = RecordOf(handle);
    if (r.state != TaskState::Running) return true;
    const TimeState& time = r.scheduler->time_;
    const double wait = seconds > 0 ? seconds : 0.0;  // also NaN
    r.wait = realtime ? WaitKind::SecondsRealtime : WaitKind::Seconds;
    r.frame = r.scheduler->NextFrameTarget();
    r.deadline = (realtime ? time.unscaledTime : time.time) + wait;
    return true;
}

bool PredicateAwaiter::await_suspend(Task::Handle handle) {
    TaskRecord& r = RecordOf(handle);
    if (r.state != TaskState::Running) return true;
    if (!predicate) {
        LogError("[Task.WaitUntil] empty predicate; not waiting");
        return false;
    }
    // A throw here is rethrown in the task at its co_await, like any other exception of its body.
    const bool value = predicate();
    if (r.state != TaskState::Running) return true;
    if (value == resumeWhen) return false;
    r.wait = WaitKind::Predicate;
    r.frame = r.scheduler->NextFrameTarget();
    r.resumeWhen = resumeWhen;
    r.predicate = std::move(predicate);
    return true;
}

bool OperationAwaiter::await_suspend(Task::Handle handle) {
    TaskRecord& r = RecordOf(handle);
    if (r.state != TaskState::Running) return true;
    if (!operation) {
        LogError("[Task.Await] null operation; not waiting");
        return false;
    }
    if (operation->isDone()) return false;
    r.wait = WaitKind::Operation;
    r.frame = r.scheduler->NextFrameTarget();
    r.operation = std::move(operation);
    return true;
}

bool SubTaskAwaiter::await_suspend(Task::Handle parent) {
    TaskRecord& r = RecordOf(parent);
    if (r.state != TaskState::Running) return true;
    if (!child_) {
        LogError("[Task.SubTask] awaited an empty task; going on");
        return false;
    }
    parent_ = parent;
    Task::Handle child = std::exchange(child_, {});
    child.promise().record = &r;
    r.children.push_back(child);
    r.wait = WaitKind::Run;
    return true;
}

void SubTaskAwaiter::await_resume() {
    if (parent_ && parent_.promise().fromChild) std::rethrow_exception(std::exchange(parent_.promise().fromChild, nullptr));
}

// Handle --------------------------------------------------------------------------------------------

void TaskHandle::Stop() {
    auto r = record_.lock();
    if (r && r->state == TaskState::Running) r->scheduler->Stop(*r);
}

bool TaskHandle::IsRunning() const {
    auto r = record_.lock();
    return r && r->state == TaskState::Running && r->owner.alive();
}

// Scheduler -----------------------------------------------------------------------------------------

TaskScheduler::TaskScheduler(const TimeState& time) : time_(time) {}

TaskScheduler::~TaskScheduler() {
    assert(depth_ == 0 && "a task scheduler destroyed from inside one of its tasks");
    if (currentScheduler == this) currentScheduler = nullptr;
    // Destroying a frame may run code that starts or stops tasks; go round until nothing is left.
    while (!records_.empty() || !finishedChildren_.empty()) {
        StopAll();
        Collect(true);
    }
}

TaskScheduler* TaskScheduler::Current() { return currentScheduler; }
void TaskScheduler::SetCurrent(TaskScheduler* scheduler) { currentScheduler = scheduler; }

TaskHandle TaskScheduler::StartTask(LoopOwner owner, Task task) {
    if (!task.valid()) {
        LogError("[TaskScheduler.StartTask] empty task; nothing started");
        return {};
    }
    if (!owner.alive()) {
        LogWarning("[TaskScheduler.StartTask] the owner is dead; the task is dropped");
        return {};
    }
    auto record = std::make_shared<TaskRecord>(this, std::move(owner));
    record->root = task.Release();
    record->root.promise().record = record.get();
    records_.push_back(record);
    Run(*record);
    return TaskHandle(record);
}

int TaskScheduler::StopAllTasks(const LoopOwner& owner) {
    int stopped = 0;
    for (auto& r : records_) {
        if (r->state == TaskState::Running && r->owner.SameAs(owner)) {
            Stop(*r);
            ++stopped;
        }
    }
    return stopped;
}

void TaskScheduler::StopAll() {
    for (auto& r : records_)
        if (r->state == TaskState::Running) Stop(*r);
}

std::size_t TaskScheduler::runningCount() const {
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [](const auto& r) {
        return r->state == TaskState::Running && r->owner.alive();
    }));
}

std::size_t TaskScheduler::liveFrameCount() const {
    std::size_t count = finishedChildren_.size();
    for (const auto& r : records_) count += (r->root ? 1 : 0) + r->children.size();
    return count;
}

std::int64_t TaskScheduler::NextFrameTarget() const { return time_.frameCount + (inFrame_ ? 1 : 0); }

std::int64_t TaskScheduler::EndOfFrameTarget() const {
    // Between frames the upcoming frame's pass is next; inside the pass, the following frame's.
    // Awaited after this frame's pass has run, the target is already behind and the next pass takes it.
    return time_.frameCount + (inEndOfFramePass_ ? 1 : 0);
}

void TaskScheduler::BeginFrame() { inFrame_ = true; }

void TaskScheduler::EndFrame() {
    inFrame_ = false;
    Collect();
}

// The trampoline: resumes the innermost frame, and when a sub-task finishes goes on with its parent
// in the same call, until the task waits, finishes or is stopped.
void TaskScheduler::Run(TaskRecord& r) {
    ++depth_;
    for (;;) {
        Task::Handle leaf = r.Leaf();
        r.wait = WaitKind::None;
        leaf.resume();
        if (leaf.done()) {
            std::exception_ptr escaped = std::exchange(leaf.promise().escaped, nullptr);
            if (r.children.empty()) {
                if (escaped) LogError("[Task] uncaught exception ended the task: " + Describe(escaped));
                if (r.state == TaskState::Running) r.state = TaskState::Finished;
                dirty_ = true;
                break;
            }
            r.children.pop_back();
            finishedChildren_.push_back(leaf);
            dirty_ = true;
            r.Leaf().promise().fromChild = escaped;
        } else if (r.wait != WaitKind::Run) {
            if (r.state == TaskState::Running && !r.owner.alive()) Stop(r);
            break;
        }
        if (r.state != TaskState::Running) break;
        if (!r.owner.alive()) {
            Stop(r);
            break;
        }
    }
    --depth_;
}

void TaskScheduler::Stop(TaskRecord& r) {
    // Only marked here: the frame may be on the stack right now (a task stopping itself).
    r.state = TaskState::Stopped;
    dirty_ = true;
}

bool TaskScheduler::Due(TaskRecord& r) {
    if (time_.frameCount < r.frame) return false;
    switch (r.wait) {
        case WaitKind::Frame:
            return true;
        case WaitKind::Seconds:
            return time_.time + kTimeEpsilon >= r.deadline;
        case WaitKind::SecondsRealtime:
            return time_.unscaledTime + kTimeEpsilon >= r.deadline;
        case WaitKind::Operation:
            return r.operation->isDone();
        case WaitKind::Predicate:
            try {
                return r.predicate() == r.resumeWhen;
            } catch (...) {
                LogError("[Task] a wait condition threw; the task ends: " + Describe(std::current_exception()));
                Stop(r);
                return false;
            }
        case WaitKind::None:
        case WaitKind::Run:
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

void TaskScheduler::ResumeFramePass() {
    Collect();
    ++depth_;
    // Tasks started during the pass wait at least for the next frame; the snapshot skips them.
    const std::size_t count = records_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TaskRecord* r = records_[i].get();
        if (r->state != TaskState::Running) continue;
        if (!r->owner.alive()) {
            Stop(*r);
            continue;
        }
        if (!Due(*r) || r->state != TaskState::Running) continue;
        r->predicate = nullptr;
        r->operation.reset();
        Run(*r);
    }
    --depth_;
}

void TaskScheduler::ResumeEndOfFramePass() {
    Collect();
    ++depth_;
    inEndOfFramePass_ = true;
    const std::size_t count = records_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TaskRecord* r = records_[i].get();
        if (r->state != TaskState::Running || r->wait != WaitKind::EndOfFrame) continue;
        if (!r->owner.alive()) {
            Stop(*r);
            continue;
        }
        if (time_.frameCount >= r->frame) Run(*r);
    }
    inEndOfFramePass_ = false;
    --depth_;
}

void TaskScheduler::Collect(bool force) {
    if (depth_ > 0 || (!dirty_ && !force)) return;
    dirty_ = false;
    dead_.clear();
    std::erase_if(records_, [this](std::shared_ptr<TaskRecord>& r) {
        if (r->state == TaskState::Running) return false;
        dead_.push_back(std::move(r));
        return true;
    });
    auto children = std::move(finishedChildren_);
    finishedChildren_.clear();
    // Frame destructors run user code (locals' destructors); guard against a nested collect.
    ++depth_;
    for (auto& r : dead_) {
        for (auto it = r->children.rbegin(); it != r->children.rend(); ++it) it->destroy();
        r->children.clear();
        if (r->root) r->root.destroy();
        r->root = {};
        r->predicate = nullptr;
        r->operation.reset();
    }
    for (auto& child : children) child.destroy();
    --depth_;
    dead_.clear();
}

// Shorthands ----------------------------------------------------------------------------------------

TaskHandle StartTask(LoopOwner owner, Task task) {
    if (!currentScheduler) {
        LogError("[StartTask] no player loop is running; the task is dropped");
        return {};
    }
    return currentScheduler->StartTask(std::move(owner), std::move(task));
}

int StopAllTasks(const LoopOwner& owner) {
    if (!currentScheduler) return 0;
    return currentScheduler->StopAllTasks(owner);
}

}  // namespace engine

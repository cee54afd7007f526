#pragma once
// Making an object the "current" one of its class for a scope, and putting back what was current
// before. Owners of current objects (the app context, the player loop, test fixtures) hold one
// guard per object they install instead of saving and restoring by hand. A guard puts back what
// was current when it began, whatever was set in between.
//
// Guards of one class form a stack. The usual case is last in, first out; a guard that ends out
// of order hands what it would have restored to the guard above it, so that no guard ever puts
// back an object whose own guard has already ended.
#include <cassert>

namespace engine {

// How ScopedCurrent reads and writes T's current object: T::Current() and T::SetCurrent(T*) unless
// a class's header specialises this (for a slot read through another name, or one without a
// public setter).
template <class T>
struct CurrentSlot {
    static T* Get() { return T::Current(); }
    static void Set(T* value) { T::SetCurrent(value); }
};

template <class T>
class ScopedCurrent {
public:
    explicit ScopedCurrent(T* value) : value_(value), previous_(CurrentSlot<T>::Get()), below_(top_) {
        if (below_) below_->above_ = this;
        top_ = this;
        CurrentSlot<T>::Set(value);
    }
    ~ScopedCurrent() { Restore(); }
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    // Ends the guard now rather than at the end of its scope, for owners that must stop being
    // current before they tear down what they installed. Later calls do nothing.
    void Restore() {
        if (ended_) return;
        ended_ = true;
        if (above_) {
            above_->previous_ = previous_;
            above_->below_ = below_;
        } else {
            assert(top_ == this);
            top_ = below_;
            CurrentSlot<T>::Set(previous_);
        }
        if (below_) below_->above_ = above_;
    }

    T* get() const { return value_; }

private:
    inline static ScopedCurrent* top_ = nullptr;
    T* value_;
    T* previous_;
    ScopedCurrent* below_;
    ScopedCurrent* above_ = nullptr;
    bool ended_ = false;
};

}  // namespace engine

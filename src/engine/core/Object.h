#pragma once
// Object identity and lifetime. Every engine object carries a shared life state; `Ref<T>` is the
// weak handle the rest of the program keeps. Destroying an object marks it dead at once (every
// Ref reads false from then on); its memory is freed later, at a safe point chosen by its owner.
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

namespace detail {
struct LifeState {
    bool alive = true;
};
}  // namespace detail

class Object {
public:
    Object() : life_(std::make_shared<detail::LifeState>()), instanceId_(NextId()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool IsAlive() const { return life_->alive; }
    std::uint64_t InstanceId() const { return instanceId_; }

    // The token callbacks are tied to: a manager keeps the weak side and drops the callback once
    // the token expires or reads dead.
    const std::shared_ptr<detail::LifeState>& lifeState() const { return life_; }

protected:
    // Marks the object dead; called once by the owner's destroy path before OnDestroy runs.
    void MarkDead() { life_->alive = false; }

private:
    static std::uint64_t NextId() {
        static std::uint64_t next = 1;
        return next++;
    }
    std::shared_ptr<detail::LifeState> life_;
    std::string name_;
    std::uint64_t instanceId_;
};

// A weak handle to an Object (or a class derived from it). `if (ref)` says the object still lives.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object) {
        if (object) life_ = static_cast<const Object*>(object)->lifeState();
    }
    Ref(T& object) : Ref(&object) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : life_(other.life_), ptr_(other.ptr_) {}

    explicit operator bool() const { return ptr_ && life_ && life_->alive; }
    bool IsAlive() const { return static_cast<bool>(*this); }
    T* get() const { return *this ? ptr_ : nullptr; }
    T* operator->() const {
        assert(*this && "dereferenced a dead Ref");
        return ptr_;
    }
    T& operator*() const {
        assert(*this && "dereferenced a dead Ref");
        return *ptr_;
    }
    // Identity comparison: two refs to the same object compare equal even after it died.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(ptr_) == static_cast<const void*>(other.ptr_) &&
               (ptr_ == nullptr || life_ == other.life_);
    }
    bool operator==(std::nullptr_t) const { return !*this; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    // The raw pointer even when dead (identity only; never dereference it).
    const void* identity() const { return ptr_; }

private:
    template <class U>
    friend class Ref;
    template <class To, class From>
    friend Ref<To> RefCast(const Ref<From>& from);
    std::shared_ptr<detail::LifeState> life_;
    T* ptr_ = nullptr;
};

// Checked down-cast: an empty Ref when the object is dead or of another type.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
    if (!from) return {};
    To* to = dynamic_cast<To*>(from.get());
    return to ? Ref<To>(to) : Ref<To>();
}

// A weak owner token for stored callbacks: cheap to copy, answers whether the owner lives.
class OwnerToken {
public:
    OwnerToken() = default;
    OwnerToken(const Object& owner) : life_(owner.lifeState()) {}
    template <class T>
    OwnerToken(const Ref<T>& owner) {
        if (owner) life_ = static_cast<const Object*>(owner.get())->lifeState();
    }
    bool alive() const {
        auto l = life_.lock();
        return l && l->alive;
    }
    bool empty() const { return life_.expired() && !alive(); }

private:
    std::weak_ptr<detail::LifeState> life_;
};

}  // namespace engine

#pragma once
// State that a module keeps per owner rather than per process: the renderer's and the UI's lists
// of enabled components per world, the asset layer's readers per registry. One object of each
// type, made on first use and destroyed with the owner (after a world's objects). The module
// defines the type; the owner only holds it, so core needs to know nothing of the modules above.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
std::size_t NextStateSlot();
// A number per type, the same for every owner; only the numbering is shared, never the state.
template <class T>
std::size_t StateSlot() {
    static const std::size_t slot = NextStateSlot();
    return slot;
}
}  // namespace detail

class StateSlots {
public:
    template <class T>
    T& Get() {
        const std::size_t i = detail::StateSlot<T>();
        if (i < slots_.size() && slots_[i]) return *static_cast<T*>(slots_[i].get());
        // Made before it is placed: T's constructor may ask for other states.
        auto made = std::make_shared<T>();
        T& state = *made;
        if (i >= slots_.size()) slots_.resize(i + 1);
        slots_[i] = std::move(made);
        return state;
    }
    // Null while the state has not been made.
    template <class T>
    T* Find() const {
        const std::size_t i = detail::StateSlot<T>();
        return i < slots_.size() ? static_cast<T*>(slots_[i].get()) : nullptr;
    }

private:
    std::vector<std::shared_ptr<void>> slots_;
};

}  // namespace engine

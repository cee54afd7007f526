#pragma once
// A pool of reusable items made by a factory. Items are handed out in turn over the free ones:
// the search starts after the item examined last, so a released item is not taken again at once
// while other free items follow it (a fresh pool of two or more hands out its second item
// first). Every item ever made stays in the pool; when none is free, one more is made.
//
// Pooled scene objects are held as Ref: one that died meanwhile (its scene went) is never handed
// out again, the pool makes a new one instead.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Object.h"
#include "engine/log/Log.h"

namespace game {

template <class T>
struct PoolItemTraits {
    static constexpr bool kIsRef = false;
    using Hash = std::hash<T>;
    static bool Usable(const T&) { return true; }
    static std::string Text(const T& item) {
        if constexpr (fmt::is_formattable<T>::value)
            return fmt::format("{}", item);
        else
            return {};
    }
};

template <class U>
struct PoolItemTraits<engine::Ref<U>> {
    static constexpr bool kIsRef = true;
    using Object = U;
    struct Hash {
        std::size_t operator()(const engine::Ref<U>& ref) const { return std::hash<const void*>()(ref.identity()); }
    };
    static bool Usable(const engine::Ref<U>& ref) { return static_cast<bool>(ref); }
    static std::string Text(const engine::Ref<U>& ref) { return ref ? ref->name() : std::string(); }
};

template <class T>
class ObjectPoolContainer {
public:
    explicit ObjectPoolContainer(T item) : item(std::move(item)) {}
    const T& Item() const { return item; }
    bool Used() const { return used; }
    void Consume() { used = true; }
    void Release() { used = false; }

private:
    T item;
    bool used = false;
};

template <class T>
class ObjectPool {
public:
    using Container = ObjectPoolContainer<T>;

    ObjectPool(std::function<T()> factoryFunc, int initialSize) : factoryFunc(std::move(factoryFunc)) {
        if (initialSize > 0) {
            list.reserve(static_cast<std::size_t>(initialSize));
            lookup.reserve(static_cast<std::size_t>(initialSize));
        }
        Warm(initialSize);
    }

    // Makes `capacity` more items.
    void Warm(int capacity) {
        for (int i = 0; i < capacity; ++i) CreateConatiner();
    }

    Container& CreateConatiner() {
        list.push_back(std::make_unique<Container>(factoryFunc()));
        return *list.back();
    }

    T GetItem() {
        Container* free = nullptr;
        for (std::size_t n = 0; n < list.size(); ++n) {
            ++lastIndex;
            if (lastIndex > list.size() - 1) lastIndex = 0;
            Container& c = *list[lastIndex];
            if (!c.Used() && PoolItemTraits<T>::Usable(c.Item())) {
                free = &c;
                break;
            }
        }
        if (!free) free = &CreateConatiner();
        free->Consume();
        lookup[free->Item()] = free;
        return free->Item();
    }

    // False (with a warning) when the item is not one handed out by this pool.
    bool ReleaseItem(const T& item) {
        auto it = lookup.find(item);
        if (it == lookup.end()) {
            engine::LogWarning("This object pool does not contain the item provided: " + PoolItemTraits<T>::Text(item));
            return false;
        }
        it->second->Release();
        lookup.erase(it);
        return true;
    }

    // The untyped form: an object of another class is refused with an error line.
    template <class U = T>
        requires PoolItemTraits<U>::kIsRef && (!std::is_same_v<U, engine::Ref<engine::Object>>)
    bool ReleaseItem(const engine::Ref<engine::Object>& object) {
        if (!object) return ReleaseItem(U());
        U item = engine::RefCast<typename PoolItemTraits<U>::Object>(object);
        if (!item) {
            engine::LogError(
                fmt::format("[ObjectPool.ReleaseItem] \"{}\" is not an item of this pool's type", object->name()));
            return false;
        }
        return ReleaseItem(item);
    }

    // Every item made.
    int Count() const { return static_cast<int>(list.size()); }
    // Items handed out and not released yet.
    int CountUsedItems() const { return static_cast<int>(lookup.size()); }
    const std::vector<std::unique_ptr<Container>>& items() const { return list; }

private:
    std::vector<std::unique_ptr<Container>> list;
    std::unordered_map<T, Container*, typename PoolItemTraits<T>::Hash> lookup;
    std::function<T()> factoryFunc;
    std::size_t lastIndex = 0;
};

}  // namespace game

#pragma once
// A map from text keys to values that keeps its entries in the order they were first inserted,
// as a JSON object read by the never-throwing parser keeps its keys. Records whose files and
// walks must come out in table order (not key order) hold one; the record mapping reads and
// writes it like a std::map<std::string, T>. Look-ups are linear: it is meant for tables of at
// most a few hundred entries.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class OrderedMap {
public:
    using key_type = std::string;
    using mapped_type = T;
    using value_type = std::pair<std::string, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

    iterator find(std::string_view key) {
        return std::find_if(items_.begin(), items_.end(), [&](const value_type& e) { return e.first == key; });
    }
    const_iterator find(std::string_view key) const {
        return std::find_if(items_.begin(), items_.end(), [&](const value_type& e) { return e.first == key; });
    }
    bool contains(std::string_view key) const { return find(key) != end(); }

    // The entry of the key; a new one (default value) goes at the end.
    T& operator[](std::string_view key) {
        auto it = find(key);
        if (it != end()) return it->second;
        return items_.emplace_back(std::string(key), T{}).second;
    }
    // Adds at the end unless the key is there already (which keeps its place and value).
    std::pair<iterator, bool> emplace(std::string key, T value) {
        auto it = find(key);
        if (it != end()) return {it, false};
        items_.emplace_back(std::move(key), std::move(value));
        return {std::prev(items_.end()), true};
    }
    std::size_t erase(std::string_view key) {
        auto it = find(key);
        if (it == end()) return 0;
        items_.erase(it);
        return 1;
    }

    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<value_type> items_;
};

}  // namespace engine

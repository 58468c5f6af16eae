#pragma once

// A map of at most N entries in a fixed array, searched from the front: for
// a handful of keys on the audio path, where it never allocates. Entries are
// in no particular order.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace kelmara::container {

template <typename Key, typename Value, std::size_t N> class static_linear_unordered_map {
  public:
    using value_type = std::pair<Key, Value>;

    static_linear_unordered_map() = default;

    /// The pairs sorted by key, one pair kept per key (the first given),
    /// as many keys as fit.
    static_linear_unordered_map(std::initializer_list<value_type> pairs)
    {
        for (const value_type &p : pairs)
            if (!find(p.first))
                insert(p.first, p.second);
        removeDuplicatedKeys();
    }

    /// The entry of key, or nullptr.
    value_type *find(const Key &key) noexcept
    {
        for (std::uint64_t i = 0; i < count; ++i)
            if (entries[i].first == key)
                return &entries[i];
        return nullptr;
    }

    const value_type *find(const Key &key) const noexcept
    {
        for (std::uint64_t i = 0; i < count; ++i)
            if (entries[i].first == key)
                return &entries[i];
        return nullptr;
    }

    /// Appends the pair; nullptr when the map is full. The key must be absent.
    value_type *insert(const Key &key, const Value &value) noexcept
    {
        if (count == N)
            return nullptr;
        entries[count] = {key, value};
        return &entries[count++];
    }

    /// Removes the entry that find gave: the last entry takes its place.
    void erase(value_type *entry) noexcept
    {
        *entry = entries[count - 1];
        --count;
    }

    void clear() noexcept { count = 0; }

    std::uint64_t size() const noexcept { return count; }
    bool full() const noexcept { return count == N; }

    const value_type *begin() const noexcept { return entries.data(); }
    const value_type *end() const noexcept { return entries.data() + count; }

  private:
    // Sorts the entries by key and keeps the first of each key.
    void removeDuplicatedKeys()
    {
        const auto byKey = [](const value_type &a, const value_type &b) { return a.first < b.first; };
        std::stable_sort(entries.begin(), entries.begin() + count, byKey);
        const auto last = std::unique(entries.begin(), entries.begin() + count,
                                      [](const value_type &a, const value_type &b) { return a.first == b.first; });
        count = static_cast<std::uint64_t>(last - entries.begin());
    }

    std::array<value_type, N> entries{};
    std::uint64_t count = 0;
};

} // namespace kelmara::container

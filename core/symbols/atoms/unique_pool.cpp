#include "core/symbols/atoms/unique_pool.h"

#include <cstdint>

size_t unique_pool::slot_of(const t_symbol *s) const
{
    // Multiplicative hashing: the high bits of the product mix every bit
    // of the address, so neighbouring records spread over the table.
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (members_.size() - 1);
}

void unique_pool::grow()
{
    // Powers of two, so that ring and table positions are masks. Both are
    // made before either is kept: a failed allocation leaves the pool as
    // it was.
    size_t capacity = order_.empty() ? 64 : order_.size() * 2;
    std::vector<t_symbol *> order(capacity, nullptr);
    std::vector<t_symbol *> members(capacity * 2, nullptr);
    for (size_t i = 0; i < count_; ++i)
        order[i] = order_[(head_ + i) & (order_.size() - 1)];
    order_.swap(order);
    members_.swap(members);
    head_ = 0;
    for (size_t i = 0; i < count_; ++i) {
        size_t j = slot_of(order_[i]);
        while (members_[j])
            j = (j + 1) & (members_.size() - 1);
        members_[j] = order_[i];
    }
}

bool unique_pool::put(t_symbol *s)
{
    if (count_ == order_.size())
        grow();
    size_t mask = members_.size() - 1;
    size_t j = slot_of(s);
    for (; members_[j]; j = (j + 1) & mask)
        if (members_[j] == s)
            return false;
    members_[j] = s;
    order_[(head_ + count_) & (order_.size() - 1)] = s;
    ++count_;
    return true;
}

// Backward-shift deletion: later members of the probe run move up so that
// every lookup still finds them without tombstones.
void unique_pool::forget(const t_symbol *s)
{
    size_t mask = members_.size() - 1;
    size_t j = slot_of(s);
    while (members_[j] != s)
        j = (j + 1) & mask;
    for (size_t k = (j + 1) & mask; members_[k]; k = (k + 1) & mask) {
        size_t home = slot_of(members_[k]);
        // Moves into the hole when its home is not in (j, k] cyclically.
        bool between = j < k ? (home > j && home <= k) : (home > j || home <= k);
        if (!between) {
            members_[j] = members_[k];
            j = k;
        }
    }
    members_[j] = nullptr;
}

t_symbol *unique_pool::take_oldest()
{
    if (!count_)
        return nullptr;
    t_symbol *s = order_[head_];
    head_ = (head_ + 1) & (order_.size() - 1);
    --count_;
    forget(s);
    return s;
}

// Released unique names waiting to be handed out again: first released,
// first reused, each at most once. The caller serialises access.
#pragma once

#include "zov/symbol.h"

#include <cstddef>
#include <vector>

class unique_pool {
public:
    // False when s is pooled already.
    bool put(t_symbol *s);
    // The oldest name, taken out of the pool; null when empty.
    t_symbol *take_oldest();
    size_t size() const { return count_; }

private:
    size_t slot_of(const t_symbol *s) const;
    void grow();
    void forget(const t_symbol *s);

    // Release order, a ring from head_.
    std::vector<t_symbol *> order_;
    size_t head_ = 0;
    size_t count_ = 0;
    // Membership, linear probing over a power-of-two table kept at most
    // half full, so that a release costs a few probes and no allocation
    // once the pool has reached its working size.
    std::vector<t_symbol *> members_;
};

/*
 * Keeps names in a vector for their order and in a map for their positions, and repairs the map
 * only when an index is asked for. Insertions and removals lower first_stale; halyx_order_getindex
 * renumbers from there and sets it back to count. Both containers must hold the same names, and
 * count their number.
 */
#include "halyx_order.h"

#include "hlx_log.h"

#include <algorithm>

static void order_log(const halyx_order *x, const char *title)
{
    if (HLXError_GetLogLevel() < 3)
        return;
    HLXError_Log(3, "%s", title);
    for (t_symbol *name : x->members)
        HLXError_Log(3, "%s: %ld\n", name->s_name, x->position.at(name));
}

static void order_mark_stale(halyx_order *x, long position)
{
    // Positions are 1-based, so a change at position 2 leaves one valid position. The minimum
    // keeps an earlier mark.
    x->first_stale = std::min(x->first_stale, position - 1);
}

halyx_order *halyx_order_new()
{
    return new halyx_order;
}

void halyx_order_free(halyx_order *x)
{
    delete x;
}

void halyx_order_append(halyx_order *x, t_symbol *name)
{
    order_log(x, "Before append:\n");
    if (!halyx_order_contains(x, name)) {
        x->position[name] = x->count + 1;
        x->members.push_back(name);
        // The new last position is right in any case, but the valid range may grow only if it had
        // no gap before it.
        if (x->first_stale == x->count)
            ++x->first_stale;
        ++x->count;
    }
    order_log(x, "After append:\n");
}

void halyx_order_insert_under(halyx_order *x, t_symbol *name, t_symbol *before)
{
    order_log(x, "Before insert:\n");
    auto other = x->position.find(before);
    if (!halyx_order_contains(x, name) && other != x->position.end()) {
        long at = other->second;
        auto where = std::find(x->members.begin(), x->members.end(), before);
        x->members.insert(where, name);
        // `before` and those after it keep their old numbers for now, so two names can share a
        // position.
        x->position[name] = at;
        ++x->count;
        order_mark_stale(x, at);
    }
    order_log(x, "After insert:\n");
}

void halyx_order_remove(halyx_order *x, t_symbol *name)
{
    order_log(x, "Before remove\n");
    auto found = x->position.find(name);
    if (found != x->position.end()) {
        order_mark_stale(x, found->second);
        x->position.erase(found);
        x->members.erase(std::find(x->members.begin(), x->members.end(), name));
        --x->count;
    }
    order_log(x, "After remove\n");
}

long halyx_order_getindex(halyx_order *x, t_symbol *name)
{
    if (!x)
        return -1;
    order_log(x, "Before getindex\n");
    long index = -1;
    auto found = x->position.find(name);
    if (found != x->position.end()) {
        index = found->second - 1;
        // Take A, B, C with X inserted before B: first_stale is 1. A has index 0 and is answered
        // directly; C still reads 2, so the list is renumbered and the answer is 3.
        if (index >= x->first_stale && x->first_stale < x->count) {
            for (size_t i = (size_t)std::max(x->first_stale - 1, 0L); i < x->members.size(); ++i)
                x->position[x->members[i]] = (long)i + 1;
            x->first_stale = x->count;
            index = x->position[name] - 1;
        }
    }
    order_log(x, "After getindex\n");
    return index;
}

bool halyx_order_contains(const halyx_order *x, t_symbol *name)
{
    return x && x->position.count(name) != 0;
}

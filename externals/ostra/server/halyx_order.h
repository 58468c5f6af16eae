// The per-patcher order list behind the `zorder` parameter: mirrored boxes
// in front-to-back order, numbered lazily so an insertion renumbers only
// when an index is asked for.
#pragma once

#include "zov/symbol.h"

#include <unordered_map>
#include <vector>

struct halyx_order {
    long count = 0;
    long first_stale = 0; // positions up to here are valid
    std::unordered_map<t_symbol *, long> position; // 1-based
    std::vector<t_symbol *> members;
};

halyx_order *halyx_order_new();
void halyx_order_free(halyx_order *x);
void halyx_order_append(halyx_order *x, t_symbol *name);
// Inserts `name` just before `before`; nothing when `name` is present or `before` is absent.
void halyx_order_insert_under(halyx_order *x, t_symbol *name, t_symbol *before);
void halyx_order_remove(halyx_order *x, t_symbol *name);
// The 0-based index of `name`, -1 when absent or without a list.
long halyx_order_getindex(halyx_order *x, t_symbol *name);
bool halyx_order_contains(const halyx_order *x, t_symbol *name);

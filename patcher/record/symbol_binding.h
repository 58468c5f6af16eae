// A global symbol's binding held for one scope: nested creations restore
// what was bound before them on every path out.
#pragma once

#include "zov/symbol.h"

class symbol_binding {
public:
    symbol_binding(t_symbol *s, void *value) : s_(s), previous_(s->s_thing) { s_->s_thing = value; }
    ~symbol_binding() { s_->s_thing = previous_; }
    symbol_binding(const symbol_binding &) = delete;
    symbol_binding &operator=(const symbol_binding &) = delete;

private:
    t_symbol *s_;
    void *previous_;
};

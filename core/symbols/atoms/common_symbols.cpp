/*
 * Expands one table of names several times under different macros, giving an array of ready symbol
 * records, build-time checks and the global symbol variables. The init functions then fill those
 * variables: symbols_init takes addresses inside the predefined array, while the others look their
 * names up with gensym or gensym_tr. The common-symbols table is allocated once, kept in
 * s_common_symbols_table and handed out through _common_symbols. A variable is null until its init
 * function has run.
 */
#include "core/symbols/atoms/common_symbols.h"

#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <string_view>

namespace {

// These names and the records of s_predefined_symbols come from the same table entries in the same
// order, so an index found here is valid there.
constexpr std::string_view k_static_names[] = {
#define ZOV_STATIC_SYMBOL(text) std::string_view(text),
#include "core/symbols/atoms/common_symbols_table.inc"
};
constexpr size_t k_static_count = sizeof k_static_names / sizeof k_static_names[0];

// A name missing from the predefined array fails the build.
consteval size_t static_index(std::string_view name)
{
    for (size_t i = 0; i < k_static_count; ++i)
        if (k_static_names[i] == name)
            return i;
    // A throw cannot be part of a constant expression, so reaching it stops the compiler.
    throw "not a predefined symbol";
}

// Adding or removing a predefined name means changing this number too.
static_assert(k_static_count == 536);
static_assert(static_index("") == k_static_count - 1, "the empty name ends the array");

// The header's field layout must match the slot numbers of the names.
#define ZOV_COMMON_SYMBOL(slot, field, text)                                     \
    static_assert(offsetof(t_common_symbols_table, s_##field) == (slot) * sizeof(void *));
#include "core/symbols/atoms/common_symbols_table.inc"

t_common_symbols_table *s_common_symbols_table;

}

// Each record starts with its name and a null second field, and needs no code to run before use.
symbol s_predefined_symbols[] = {
#define ZOV_STATIC_SYMBOL(text) {text, nullptr},
#include "core/symbols/atoms/common_symbols_table.inc"
};
const size_t s_predefined_symbol_count = k_static_count;

extern "C" {

t_common_symbols_table *_common_symbols;

t_symbol *ps_int;
t_symbol *ps_float;
t_symbol *ps_symbol;
t_symbol *ps_list;
t_symbol *ps_anything;
t_symbol *ps_bang;
t_symbol *ps_set;
t_symbol *ps_in1;
t_symbol *ps_in2;
t_symbol *ps_ft1;
t_symbol *ps_ft2;
t_symbol *ps_assist;
t_symbol *ps_click;
t_symbol *ps_dblclick;
t_symbol *ps_enable;
t_symbol *ps_update;
t_symbol *ps_monitor;
t_symbol *ps_;

#define ZOV_PATCHER_SYMBOL(var, text) t_symbol *var;
#define ZOV_KERNEL_SYMBOL(var, text) t_symbol *var;
#define ZOV_KERNEL_SYMBOL_TR(var, text) t_symbol *var;
#include "core/symbols/atoms/common_symbols_table.inc"

t_symbol *ps_All;

// The indexes are worked out by the compiler, so this only stores addresses and can neither
// allocate nor fail.
void symbols_init(void)
{
    ps_int = &s_predefined_symbols[static_index("int")];
    ps_float = &s_predefined_symbols[static_index("float")];
    ps_symbol = &s_predefined_symbols[static_index("symbol")];
    ps_list = &s_predefined_symbols[static_index("list")];
    ps_anything = &s_predefined_symbols[static_index("anything")];
    ps_bang = &s_predefined_symbols[static_index("bang")];
    ps_set = &s_predefined_symbols[static_index("set")];
    ps_in1 = &s_predefined_symbols[static_index("in1")];
    ps_in2 = &s_predefined_symbols[static_index("in2")];
    ps_ft1 = &s_predefined_symbols[static_index("ft1")];
    ps_ft2 = &s_predefined_symbols[static_index("ft2")];
    ps_assist = &s_predefined_symbols[static_index("assist")];
    ps_click = &s_predefined_symbols[static_index("click")];
    ps_dblclick = &s_predefined_symbols[static_index("dblclick")];
    ps_enable = &s_predefined_symbols[static_index("enable")];
    ps_update = &s_predefined_symbols[static_index("update")];
    ps_monitor = &s_predefined_symbols[static_index("monitor")];
    ps_ = &s_predefined_symbols[static_index("")];
}

void common_symbols_init_internal(void)
{
    if (s_common_symbols_table)
        return;
    auto *table = static_cast<t_common_symbols_table *>(sysmem_newptr(sizeof(t_common_symbols_table)));
    // The static pointer stays null after a failed allocation, so a later call tries again.
    if (!table)
        return;
    s_common_symbols_table = table;
    table->version = 500;
#define ZOV_COMMON_SYMBOL(slot, field, text) table->s_##field = gensym(text);
#include "core/symbols/atoms/common_symbols_table.inc"
}

t_common_symbols_table *common_symbols_gettable(void)
{
    common_symbols_init_internal();
    return s_common_symbols_table;
}

void common_symbols_init(void)
{
    // Stores null when the table could not be allocated; calling again after that can still set
    // it.
    _common_symbols = common_symbols_gettable();
}

void jpatcher_syms_init(void)
{
#define ZOV_PATCHER_SYMBOL(var, text) var = gensym(text);
#define ZOV_PATCHER_SYMBOL_PREDEFINED(var, text) var = gensym(text);
#include "core/symbols/atoms/common_symbols_table.inc"
}

// The translated names follow the translation table installed when this runs;
// without one a name stands for itself.
void jpatcher_kernel_syms_init(void)
{
    jpatcher_syms_init();
#define ZOV_KERNEL_SYMBOL(var, text) var = gensym(text);
#define ZOV_KERNEL_SYMBOL_TR(var, text) var = gensym_tr(text);
#include "core/symbols/atoms/common_symbols_table.inc"

    // The space, the three bytes of the triangle and the terminator leave 27 bytes for the
    // translated word; snprintf cuts what does not fit.
    char all[32];
    t_symbol *s = gensym_tr("All");
    // Falls back to the plain word when the translation gives no symbol.
    std::snprintf(all, sizeof all, "%s \xE2\x96\xBE", s ? s->s_name : "All");
    ps_All = gensym(all);
}

}
